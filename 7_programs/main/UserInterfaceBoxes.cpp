/*
 * Passes the engine's message boxes to the installed interface and turns its integer answer back
 * into a QMessageBox button.
 */
#include "main/UserInterfaceBoxes.h"

#include "main/UserInterface.h"

namespace {

UserInterface::BoxKind boxKindOf(MessageBoxes::Kind kind)
{
    switch (kind) {
    case MessageBoxes::Kind::Critical:
        return UserInterface::BoxKind::Critical;
    case MessageBoxes::Kind::Warning:
        return UserInterface::BoxKind::Warning;
    case MessageBoxes::Kind::Information:
        return UserInterface::BoxKind::Information;
    case MessageBoxes::Kind::Question:
        return UserInterface::BoxKind::Question;
    }
    // Reached only by a value outside the four named kinds, which is then shown as information.
    return UserInterface::BoxKind::Information;
}

} // namespace

// The interface's boxes have the main window as their parent.
QMessageBox::StandardButton UserInterfaceBoxes::show(Kind kind, QWidget *, const QString &title, const QString &text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton)
{
    // The interface is looked up for each box, so a newly installed one serves the next box. The
    // int casts match messageBox(), which takes and returns plain button values.
    return QMessageBox::StandardButton(
        UserInterface::instance().messageBox(boxKindOf(kind), title, text, int(buttons), int(defaultButton)));
}
