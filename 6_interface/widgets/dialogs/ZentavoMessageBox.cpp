/*
 * Builds a modal box whose answer is the exit code of an event loop local to exec(). Text, picture
 * and buttons are set first; exec() then shows the box and waits while m_loop points at that loop.
 * A button click, Escape and the auto-close timer all end in m_loop->exit(), after which exec()
 * hides the box and returns the code. The static helpers run such a box on the stack, and
 * ZentavoMessageBoxes passes its requests to question().
 */
#include "widgets/dialogs/ZentavoMessageBox.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "widgets/style/ZentavoStyle.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// An empty text hides the label, so that it takes no room in the layout.
void showWhenSet(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace

ZentavoMessageBox::ZentavoMessageBox(QWidget *parent, WaitClock &clock)
    : ZentavoDialog(parent),
      m_iconLabel(new QLabel(this)),
      m_textLabel(new QLabel(this)),
      m_informativeLabel(new QLabel(this)),
      m_buttons(new QDialogButtonBox(this)),
      m_autoCloseTimer(clock)
{
    setOption(HighlightOnShow, true);
    setWindowModality(Qt::WindowModal);
    for (QLabel *label : {m_iconLabel, m_textLabel, m_informativeLabel}) {
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        label->hide();
    }
    m_iconLabel->setObjectName(QStringLiteral("messageIcon"));
    m_textLabel->setObjectName(QStringLiteral("messageText"));
    m_textLabel->setProperty("label_style", int(ZentavoStyle::BoldText));
    ZentavoStyle::applyTextStyle(m_textLabel, ZentavoStyle::BoldText);
    m_textLabel->setWordWrap(true);
    m_informativeLabel->setObjectName(QStringLiteral("messageInformativeText"));
    m_informativeLabel->setWordWrap(true);
    m_buttons->setObjectName(QStringLiteral("messageButtons"));
    connect(m_buttons, &QDialogButtonBox::clicked, this, [this](QAbstractButton *button) { buttonClicked(button); });
    m_autoCloseTimer.setSingleShot(true);
    m_autoCloseTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_autoCloseTimer, &ClockTimer::timeout, this, [this] { autoCloseTimedOut(); });

    auto *texts = new QVBoxLayout;
    texts->addWidget(m_textLabel);
    texts->addWidget(m_informativeLabel);
    texts->addStretch(1);
    texts->addWidget(m_buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_iconLabel, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
}

ZentavoMessageBox::~ZentavoMessageBox() = default;

void ZentavoMessageBox::setIconPixmap(const QPixmap &pixmap)
{
    m_iconLabel->setPixmap(pixmap);
    m_iconLabel->setVisible(!pixmap.isNull());
}

void ZentavoMessageBox::setText(const QString &text)
{
    showWhenSet(m_textLabel, text);
}

void ZentavoMessageBox::setInformativeText(const QString &text)
{
    showWhenSet(m_informativeLabel, text);
}

// The position in m_addedButtons is the code exec() returns, so the order of calls matters: the
// first button added here gives 0, the second 1. Standard buttons are not recorded there and do
// not shift the count.
QPushButton *ZentavoMessageBox::addButton(const QString &text, QDialogButtonBox::ButtonRole role)
{
    QPushButton *button = m_buttons->addButton(text, role);
    m_addedButtons.push_back(button);
    m_noButtonsYet = false;
    return button;
}

QPushButton *ZentavoMessageBox::addStandardButton(QDialogButtonBox::StandardButton button)
{
    QPushButton *push = m_buttons->addButton(button);
    if (push)
        m_noButtonsYet = false;
    return push;
}

void ZentavoMessageBox::setAutoCloseTimeout(int ms)
{
    m_autoCloseTimer.setInterval(ms);
    m_autoCloseTimer.start();
}

void ZentavoMessageBox::autoCloseTimedOut()
{
    m_autoCloseTimer.stop();
    reject();
}

QSize ZentavoMessageBox::sizeHint() const
{
    // No height of its own: the layout's minimum (with the title band) decides it.
    return QSize(int(dpiScaled(400)), 0).expandedTo(minimumSizeHint());
}

void ZentavoMessageBox::keyPressEvent(QKeyEvent *event)
{
    // Escape is taken before the base class sees it, so it ends the loop with Cancel and leaves no
    // clicked button.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    ZentavoDialog::keyPressEvent(event);
}

void ZentavoMessageBox::showEvent(QShowEvent *event)
{
    // Done before the base class handles the show, so a box given no button still has one to close
    // it. Adding it clears m_noButtonsYet, and a later show adds no second one.
    if (m_noButtonsYet) {
        addStandardButton(QDialogButtonBox::Ok);
        // The layout was set before the button came: lay it out again and make room for it.
        layout()->activate();
        resize(size().expandedTo(sizeHint()));
    }
    ZentavoDialog::showEvent(event);
}

void ZentavoMessageBox::buttonClicked(QAbstractButton *button)
{
    if (!m_loop)
        return;
    // standardButton() gives NoButton for a button made with addButton(), and its index in
    // m_addedButtons then becomes the code; -1 stands for a button in neither set.
    int code = int(m_buttons->standardButton(button));
    if (code == QDialogButtonBox::NoButton) {
        const auto added = std::find(m_addedButtons.begin(), m_addedButtons.end(), button);
        code = added != m_addedButtons.end() ? int(added - m_addedButtons.begin()) : -1;
    }
    m_clickedButton = button;
    m_loop->exit(code);
}

int ZentavoMessageBox::exec()
{
    // The answer of this run only: a button of an earlier run is no answer to an Escape now.
    m_clickedButton = nullptr;
    show();
    QEventLoop loop;
    // Clicks and rejections count from here on; before this line both handlers find no loop and
    // return.
    m_loop = &loop;
    const int result = loop.exec();
    // The loop lives in this stack frame, so the pointer must be cleared before returning, or a
    // later click or time-out would reach a dead object.
    m_loop = nullptr;
    hide();
    return result;
}

// m_clickedButton is left alone, and exec() has cleared it, so a caller can tell this Cancel from
// a click on a Cancel button.
void ZentavoMessageBox::reject()
{
    if (m_loop)
        m_loop->exit(int(QDialogButtonBox::Cancel));
}

void ZentavoMessageBox::critical(QWidget *parent, const QString &title, const QString &text)
{
    ZentavoMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.exec();
}

void ZentavoMessageBox::warning(QWidget *parent, const QString &title, const QString &text)
{
    critical(parent, title, text);
}

void ZentavoMessageBox::information(QWidget *parent, const QString &title, const QString &text)
{
    critical(parent, title, text);
}

QDialogButtonBox::StandardButton ZentavoMessageBox::question(QWidget *parent, const QString &title, const QString &text,
                                                             QDialogButtonBox::StandardButtons buttons,
                                                             QDialogButtonBox::StandardButton defaultButton)
{
    ZentavoMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    QPushButton *chosen = nullptr;
    // Standard buttons are single bits, so doubling the bit visits each from Ok to LastButton. An
    // empty set adds none here and gets its Ok in showEvent().
    for (uint bit = QDialogButtonBox::Ok; bit <= QDialogButtonBox::LastButton; bit <<= 1) {
        const auto button = QDialogButtonBox::StandardButton(bit);
        if (!buttons.testFlag(button))
            continue;
        QPushButton *push = box.addStandardButton(button);
        // The given default wins wherever it comes in the order: with Ok and Cancel and Cancel as
        // default, Ok is taken first for its accept role and Cancel then replaces it. Yes has a
        // role of its own, so Yes and No without a default leave none chosen.
        if (button == defaultButton)
            chosen = push;
        else if (!chosen && box.m_buttons->buttonRole(push) == QDialogButtonBox::AcceptRole)
            chosen = push;
    }
    if (chosen) {
        chosen->setDefault(true);
        chosen->setFocus(Qt::OtherFocusReason);
    }
    return QDialogButtonBox::StandardButton(box.exec());
}

QMessageBox::StandardButton ZentavoMessageBoxes::show(Kind, QWidget *parent, const QString &title, const QString &text,
                                                      QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton defaultButton)
{
    // QMessageBox and QDialogButtonBox share the standard buttons' values.
    return QMessageBox::StandardButton(
        ZentavoMessageBox::question(parent, title, text, QDialogButtonBox::StandardButtons(int(buttons)),
                                    QDialogButtonBox::StandardButton(int(defaultButton))));
}
