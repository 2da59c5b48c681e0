#pragma once
// What the start screen takes of the unit's application object besides its project operations:
// the Shutdown, Reboot and Save Log actions and whether the hardware came up. The main window
// adds its Settings action. Main thread.

#include "widgets/blank_slate/BlankSlateWidget.h"

class LocalManagementApp;

BlankSlateWidget::Application startScreenApplication(LocalManagementApp &app, QAction *settingsAction = nullptr);
