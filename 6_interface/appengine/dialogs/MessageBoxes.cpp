/*
 * Shows message boxes as log lines when no window is wanted, and picks the button a user would be
 * taken to have pressed. critical(), warning(), information() and question() differ only in the
 * kind they hand to show(), which logs the text and returns defaultAnswer(). Callers go through
 * current(), which falls back to the object kept here while none is installed.
 */
#include "appengine/dialogs/MessageBoxes.h"

#include "vortan_core/Log.h"

namespace {

MessageBoxes headlessBoxes;
MessageBoxes *installedBoxes = nullptr;

const char *kindName(MessageBoxes::Kind kind)
{
    switch (kind) {
    case MessageBoxes::Kind::Critical:
        return "Critical";
    case MessageBoxes::Kind::Warning:
        return "Warning";
    case MessageBoxes::Kind::Information:
        return "Information";
    case MessageBoxes::Kind::Question:
        return "Question";
    }
    // Reached only for a value outside the enumerators; without a default case, compilers can warn
    // when a new kind is not handled.
    return "Message";
}

} // namespace

MessageBoxes::~MessageBoxes() = default;

// Returns at once without waiting for anyone; only critical boxes are logged as errors, the other
// kinds as notices.
QMessageBox::StandardButton MessageBoxes::show(Kind kind, QWidget *, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    logMessage(kind == Kind::Critical ? LogPriorities::Error : LogPriorities::Notice, "%s box \"%s\": %s",
               kindName(kind), qPrintable(title), qPrintable(text));
    return defaultAnswer(buttons, defaultButton);
}

// A given default button wins, without a check that it is among the buttons. Otherwise the lowest
// bit set is taken, whatever the order on screen: Yes (0x4000) comes before No (0x10000), so a Yes
// and No question without a default is answered Yes. Callers for whom that matters must pass a
// default. An empty set gives NoButton.
QMessageBox::StandardButton MessageBoxes::defaultAnswer(QMessageBox::StandardButtons buttons,
                                                        QMessageBox::StandardButton defaultButton)
{
    if (defaultButton != QMessageBox::NoButton)
        return defaultButton;
    for (uint bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (buttons & bit)
            return QMessageBox::StandardButton(bit);
    }
    return QMessageBox::NoButton;
}

QMessageBox::StandardButton MessageBoxes::critical(QWidget *parent, const QString &title, const QString &text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    return show(Kind::Critical, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton MessageBoxes::warning(QWidget *parent, const QString &title, const QString &text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    return show(Kind::Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton MessageBoxes::information(QWidget *parent, const QString &title, const QString &text,
                                                      QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton defaultButton)
{
    return show(Kind::Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton MessageBoxes::question(QWidget *parent, const QString &title, const QString &text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    return show(Kind::Question, parent, title, text, buttons, defaultButton);
}

// The reference is never null, so callers need no check.
MessageBoxes &MessageBoxes::current()
{
    return installedBoxes ? *installedBoxes : headlessBoxes;
}

// Null brings back the fallback. The object is not owned and must stay alive while installed.
void MessageBoxes::install(MessageBoxes *boxes)
{
    installedBoxes = boxes;
}
