/*
 * A modal message box that runs a local event loop instead of the one of QDialog. exec() shows the
 * box and publishes its loop in m_loop; buttonClicked and reject end that loop with a result code,
 * and exec() then hides the box and returns the code. Texts and buttons have to be set before
 * exec(), as it blocks until an answer is given. The static helpers do these steps for the common
 * cases.
 */
#include "widgets/dialogs/ZentavoMessageBox.h"

#include "widgets/style/ZentavoStyle.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

ZentavoMessageBox::ZentavoMessageBox(QWidget *parent)
    : ZentavoDialog(parent),
      m_iconLabel(new QLabel(this)),
      m_textLabel(new QLabel(this)),
      m_informativeLabel(new QLabel(this)),
      m_buttons(new QDialogButtonBox(this))
{
    setOption(HighlightOnShow, true);
    // exec() opens the box with show(), so the modality has to be set here for the other windows
    // to be blocked.
    setWindowModality(Qt::ApplicationModal);
    m_iconLabel->setObjectName(QStringLiteral("messageIcon"));
    m_iconLabel->hide();
    m_textLabel->setObjectName(QStringLiteral("messageText"));
    m_textLabel->setProperty("label_style", int(ZentavoStyle::BoldText));
    ZentavoStyle::applyTextStyle(m_textLabel, ZentavoStyle::BoldText);
    m_textLabel->setWordWrap(true);
    m_informativeLabel->setObjectName(QStringLiteral("messageInformativeText"));
    m_informativeLabel->setWordWrap(true);
    m_informativeLabel->hide();
    m_buttons->setObjectName(QStringLiteral("messageButtons"));
    // One connection to the button box serves every button, including those added later.
    connect(m_buttons, &QDialogButtonBox::clicked, this, [this](QAbstractButton *button) { buttonClicked(button); });

    auto *texts = new QVBoxLayout;
    texts->addWidget(m_textLabel);
    texts->addWidget(m_informativeLabel);
    auto *row = new QHBoxLayout;
    row->addWidget(m_iconLabel, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_buttons);
}

ZentavoMessageBox::~ZentavoMessageBox() = default;

void ZentavoMessageBox::setIconPixmap(const QPixmap &pixmap)
{
    m_iconLabel->setPixmap(pixmap);
    // A null pixmap hides the label again, so that it takes no room in the row.
    m_iconLabel->setVisible(!pixmap.isNull());
}

void ZentavoMessageBox::setText(const QString &text)
{
    m_textLabel->setText(text);
}

void ZentavoMessageBox::setInformativeText(const QString &text)
{
    m_informativeLabel->setText(text);
    m_informativeLabel->setVisible(!text.isEmpty());
}

QPushButton *ZentavoMessageBox::addButton(const QString &text, QDialogButtonBox::ButtonRole role)
{
    QPushButton *button = m_buttons->addButton(text, role);
    // The position in this list is the button's result from exec(). Standard buttons are not
    // entered, so they don't shift the indices.
    m_addedButtons.push_back(button);
    return button;
}

QPushButton *ZentavoMessageBox::addStandardButton(QDialogButtonBox::StandardButton button)
{
    return m_buttons->addButton(button);
}

void ZentavoMessageBox::showEvent(QShowEvent *event)
{
    // Without a button only Escape could close the box. The check comes before the base class
    // handles the event, so the OK button is already there.
    if (m_buttons->buttons().isEmpty())
        addStandardButton(QDialogButtonBox::Ok);
    ZentavoDialog::showEvent(event);
}

void ZentavoMessageBox::buttonClicked(QAbstractButton *button)
{
    // Remembered even when no loop is running; only the exit below needs one.
    m_clickedButton = button;
    if (!m_loop)
        return;
    // An added button answers its index, any other its standard code. Standard codes start at 1024
    // (Ok), so small indices can't be mistaken for them.
    const auto added = std::find(m_addedButtons.begin(), m_addedButtons.end(), button);
    if (added != m_addedButtons.end())
        m_loop->exit(int(added - m_addedButtons.begin()));
    else
        m_loop->exit(int(m_buttons->standardButton(button)));
}

int ZentavoMessageBox::exec()
{
    // Cleared so that a box used again doesn't report the button of its last run after Escape.
    m_clickedButton = nullptr;
    show();
    QEventLoop loop;
    m_loop = &loop;
    const int result = loop.exec();
    // The loop lives on this stack frame, so the pointer must be cleared before returning; later
    // clicks then find no loop to end.
    m_loop = nullptr;
    hide();
    return result;
}

void ZentavoMessageBox::reject()
{
    // Only ends the loop; exec() does the hiding. Outside exec() the call does nothing.
    if (m_loop)
        m_loop->exit(int(QDialogButtonBox::Cancel));
}

void ZentavoMessageBox::critical(QWidget *parent, const QString &title, const QString &text)
{
    ZentavoMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.addStandardButton(QDialogButtonBox::Ok);
    box.exec();
}

QDialogButtonBox::StandardButton ZentavoMessageBox::question(QWidget *parent, const QString &title, const QString &text,
                                                             QDialogButtonBox::StandardButtons buttons,
                                                             QDialogButtonBox::StandardButton defaultButton)
{
    ZentavoMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    QPushButton *defaultPush = nullptr;
    QPushButton *firstAccept = nullptr;
    // Each standard button is a single bit, so shifting from Ok to LastButton visits them in the
    // order of their values.
    for (uint bit = QDialogButtonBox::Ok; bit <= QDialogButtonBox::LastButton; bit <<= 1) {
        const auto button = QDialogButtonBox::StandardButton(bit);
        if (!buttons.testFlag(button))
            continue;
        QPushButton *push = box.addStandardButton(button);
        if (button == defaultButton)
            defaultPush = push;
        // Yes has a role of its own, not the accept role, so for Yes and No without a given
        // default no button is made the default here.
        if (!firstAccept && box.m_buttons->buttonRole(push) == QDialogButtonBox::AcceptRole)
            firstAccept = push;
    }
    if (QPushButton *chosen = defaultPush ? defaultPush : firstAccept)
        chosen->setDefault(true);
    // No button was added by text, so the result is a standard code and the cast holds. An empty
    // set gets OK from showEvent.
    return QDialogButtonBox::StandardButton(box.exec());
}
