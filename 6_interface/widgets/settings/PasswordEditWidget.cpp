#include "widgets/settings/PasswordEditWidget.h"

#include "zentavo_session_data/ProcessorProperties.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int CaptionWidth = 120;

QByteArray passwordDigest(const QString &password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5);
}

bool storedPasswordSet()
{
    const ProcessorProperties *properties = ProcessorProperties::instance();
    return properties && properties->data().hasPassword;
}

} // namespace

PasswordEditWidget::PasswordEditWidget(QWidget *parent, WaitClock &clock)
    : TranslatableWidget(parent),
      m_clock(clock),
      m_passwordEdit(new QLineEdit(this)),
      m_backButton(new QPushButton(this)),
      m_nextButton(new QPushButton(this)),
      m_retryTimer(clock)
{
    m_captionFont = font();
    m_captionFont.setPixelSize(14);
    m_captionFont.setWeight(QFont::Bold);
    retranslate();

    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    connect(m_passwordEdit, &QLineEdit::textChanged, this, &PasswordEditWidget::inputChanged);
    connect(m_passwordEdit, &QLineEdit::returnPressed, this, &PasswordEditWidget::forwardAction);
    m_passwordEdit->installEventFilter(this);
    connect(m_backButton, &QPushButton::clicked, this, &PasswordEditWidget::backAction);
    connect(m_nextButton, &QPushButton::clicked, this, &PasswordEditWidget::forwardAction);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, m_captionHeight + 20, 0, 0);
    layout->addWidget(m_passwordEdit, 0, 1, 1, 2);
    layout->addWidget(m_backButton, 1, 1);
    layout->addWidget(m_nextButton, 1, 2);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(4, 1);

    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &ClockTimer::timeout, this, &PasswordEditWidget::retryDue);

    if (ProcessorProperties *properties = ProcessorProperties::instance())
        connect(properties, &ProcessorProperties::changed, this, [this] { setStep(Overview); });
    setStep(Overview);
}

PasswordEditWidget::~PasswordEditWidget() = default;

int PasswordEditWidget::retryDelayLeftMs() const
{
    const uint64_t now = m_clock.nowMs();
    return now >= m_retryAtMs ? 0 : int(m_retryAtMs - now);
}

void PasswordEditWidget::setStep(Step step)
{
    m_step = step;
    switch (step) {
    case Overview:
    case NewPasswordSet:
    case PasswordCleared:
        m_passwordSet = storedPasswordSet();
        m_clearMode = false;
        m_inputValid = true;
        m_newPassword.clear();
        {
            const QSignalBlocker blocker(m_passwordEdit);
            m_passwordEdit->clear();
        }
        m_passwordEdit->hide();
        m_backButton->setText(tr("Clear"));
        m_backButton->setVisible(m_passwordSet);
        m_backButton->setEnabled(m_passwordSet);
        m_nextButton->setText(m_passwordSet ? tr("Change") : tr("Set"));
        m_nextButton->setEnabled(true);
        break;
    case EnterCurrentPassword:
    case EnterNewPassword: {
        const QSignalBlocker blocker(m_passwordEdit);
        m_passwordEdit->clear();
    }
        m_passwordEdit->show();
        m_passwordEdit->setFocus(Qt::OtherFocusReason);
        m_backButton->setText(tr("Cancel"));
        m_backButton->setEnabled(true);
        m_backButton->show();
        m_nextButton->setText(step == EnterCurrentPassword && m_clearMode ? tr("Clear") : tr("Next"));
        m_inputValid = false;
        updateNextButton();
        break;
    case ConfirmNewPassword: {
        const QSignalBlocker blocker(m_passwordEdit);
        m_passwordEdit->clear();
    }
        m_passwordEdit->setFocus(Qt::OtherFocusReason);
        m_backButton->setText(tr("Back"));
        m_nextButton->setText(tr("Save"));
        m_inputValid = false;
        updateNextButton();
        break;
    }
    update();
}

void PasswordEditWidget::updateNextButton()
{
    if (m_step == EnterCurrentPassword)
        m_nextButton->setEnabled(m_inputValid && retryDelayLeftMs() == 0);
    else if (m_step == EnterNewPassword || m_step == ConfirmNewPassword)
        m_nextButton->setEnabled(m_inputValid);
}

void PasswordEditWidget::retryDue()
{
    // A timer of the system clock may fire a little before the wait has passed on the page's clock
    // (a coarse one by up to 5 %): the rest is waited for, or Next would stay disabled.
    const int leftMs = retryDelayLeftMs();
    if (leftMs > 0) {
        m_retryTimer.setInterval(leftMs);
        m_retryTimer.start();
        return;
    }
    updateNextButton();
}

void PasswordEditWidget::inputChanged(const QString &text)
{
    switch (m_step) {
    case EnterCurrentPassword:
        // Only whether there is something to check: the check itself runs when asked for.
        m_inputValid = !text.isEmpty();
        break;
    case EnterNewPassword:
        m_newPassword = text;
        m_inputValid = !text.isEmpty();
        break;
    case ConfirmNewPassword:
        m_inputValid = text == m_newPassword;
        break;
    default:
        return;
    }
    updateNextButton();
}

void PasswordEditWidget::backAction()
{
    switch (m_step) {
    case Overview:
    case NewPasswordSet:
        m_clearMode = true;
        setStep(EnterCurrentPassword);
        break;
    case ConfirmNewPassword:
        m_newPassword.clear();
        setStep(EnterNewPassword);
        break;
    case EnterCurrentPassword:
    case EnterNewPassword:
    case PasswordCleared:
        setStep(Overview);
        break;
    }
}

void PasswordEditWidget::checkCurrentPassword()
{
    if (!m_inputValid || retryDelayLeftMs() > 0)
        return;
    const ProcessorProperties *properties = ProcessorProperties::instance();
    if (!properties || !properties->checkAuthDigest(passwordDigest(m_passwordEdit->text()))) {
        // A wrong try: the field empties and the next check waits, longer after each wrong try.
        const int delayMs = std::min(LongestRetryDelayMs, FirstRetryDelayMs << std::min(m_wrongTries, 5));
        ++m_wrongTries;
        m_retryAtMs = m_clock.nowMs() + uint64_t(delayMs);
        {
            const QSignalBlocker blocker(m_passwordEdit);
            m_passwordEdit->clear();
        }
        m_inputValid = false;
        m_retryTimer.setInterval(delayMs);
        m_retryTimer.start();
        updateNextButton();
        return;
    }
    m_wrongTries = 0;
    m_retryAtMs = 0;
    if (m_clearMode) {
        ProcessorProperties::instance()->setAuthDigest(QByteArray());
        setStep(PasswordCleared);
    } else {
        setStep(EnterNewPassword);
    }
}

void PasswordEditWidget::forwardAction()
{
    switch (m_step) {
    case Overview:
    case NewPasswordSet:
    case PasswordCleared:
        setStep(m_passwordSet ? EnterCurrentPassword : EnterNewPassword);
        break;
    case EnterCurrentPassword:
        checkCurrentPassword();
        break;
    case EnterNewPassword:
        if (m_inputValid)
            setStep(ConfirmNewPassword);
        break;
    case ConfirmNewPassword:
        if (m_inputValid) {
            if (ProcessorProperties *properties = ProcessorProperties::instance()) {
                const QByteArray digest = passwordDigest(m_newPassword);
                m_newPassword.clear();
                properties->setAuthDigest(digest);
            }
            setStep(NewPasswordSet);
        }
        break;
    }
}

bool PasswordEditWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_passwordEdit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab) {
        forwardAction();
        return true;
    }
    return TranslatableWidget::eventFilter(watched, event);
}

void PasswordEditWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        setStep(Overview);
    event->accept();
}

void PasswordEditWidget::showEvent(QShowEvent *event)
{
    TranslatableWidget::showEvent(event);
    setStep(Overview);
}

void PasswordEditWidget::retranslate()
{
    m_passwordSetText.setText(tr("There is already a password set"));
    m_noPasswordText.setText(tr("There is no password set"));
    m_newPasswordSetText.setText(tr("New password set"));
    m_passwordClearedText.setText(tr("Password cleared"));
    for (QStaticText *message :
         {&m_passwordSetText, &m_noPasswordText, &m_newPasswordSetText, &m_passwordClearedText}) {
        message->setTextWidth(-1);
        message->prepare(QTransform(), m_captionFont);
    }
    m_currentCaption.setText(tr("Enter the current password"));
    m_newCaption.setText(tr("Enter a new password"));
    m_confirmCaption.setText(tr("Confirm the new password"));
    QTextOption option(Qt::AlignHCenter | Qt::AlignTop);
    option.setWrapMode(QTextOption::WordWrap);
    m_captionHeight = 0;
    for (QStaticText *caption : {&m_currentCaption, &m_newCaption, &m_confirmCaption}) {
        caption->setTextWidth(CaptionWidth);
        caption->setTextOption(option);
        caption->prepare(QTransform(), m_captionFont);
        m_captionHeight = std::max(m_captionHeight, int(caption->size().height()));
    }
    update();
}

void PasswordEditWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(m_captionFont);
    const QColor dim(32, 64, 128);
    const QStaticText *message = nullptr;
    switch (m_step) {
    case Overview:
        message = m_passwordSet ? &m_passwordSetText : &m_noPasswordText;
        break;
    case NewPasswordSet:
        message = &m_newPasswordSetText;
        break;
    case PasswordCleared:
        message = &m_passwordClearedText;
        break;
    default:
        break;
    }
    if (message) {
        painter.setPen(Qt::white);
        const QSizeF size = message->size();
        painter.drawStaticText(int((width() - size.width()) * 0.5), int((m_captionHeight - size.height()) * 0.5),
                               *message);
        return;
    }
    std::vector<std::pair<const QStaticText *, Step>> captions;
    if (m_clearMode) {
        if (m_passwordSet)
            captions.push_back({&m_currentCaption, EnterCurrentPassword});
    } else {
        if (m_passwordSet)
            captions.push_back({&m_currentCaption, EnterCurrentPassword});
        captions.push_back({&m_newCaption, EnterNewPassword});
        captions.push_back({&m_confirmCaption, ConfirmNewPassword});
    }
    int x = (width() - CaptionWidth * int(captions.size())) / 2;
    for (const auto &[caption, captionStep] : captions) {
        painter.setPen(captionStep == m_step ? QColor(Qt::white) : dim);
        painter.drawStaticText(x, 10, *caption);
        x += int(caption->size().width());
    }
}
