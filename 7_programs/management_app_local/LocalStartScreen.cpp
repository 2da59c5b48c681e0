#include "management_app_local/LocalStartScreen.h"

#include "management_app_local/LocalManagementApp.h"

BlankSlateWidget::Application startScreenApplication(LocalManagementApp &app, QAction *settingsAction)
{
    BlankSlateWidget::Application application;
    application.settingsAction = settingsAction;
    application.shutdownAction = ManagementApp::shutdownAction;
    application.rebootAction = LocalManagementApp::rebootAction();
    application.saveLogAction = ManagementApp::saveLogAction;
    // Asked at each platform change: the hardware state is known only after the initialisation.
    application.hardwareInitialised = [&app] { return app.isHardwareInitialised(); };
    return application;
}
