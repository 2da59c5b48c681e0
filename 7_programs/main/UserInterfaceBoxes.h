#pragma once
// The engine's message boxes shown through the installed UserInterface, so that the program has
// one box seam: the application object installs one for its lifetime, and the headless interface
// records and answers the engine's boxes as it does its own. Main thread only.

#include "appengine/dialogs/MessageBoxes.h"

class UserInterfaceBoxes : public MessageBoxes
{
public:
    QMessageBox::StandardButton show(Kind kind, QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) override;
};
