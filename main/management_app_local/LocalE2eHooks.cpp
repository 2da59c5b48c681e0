// Hooks through which the end-to-end tests drive the whole program without a window.
#include "management_app_local/LocalManagementApp.h"

#include "vortan_core/Log.h"

#include <QtGlobal>

void LocalManagementApp::createProjectFromEnvironment()
{
    const QString path = qEnvironmentVariable("CORVANE_E2E_NEW_PROJECT");
    if (path.isEmpty() || currentProject() || hardwareErrorCode() != 0)
        return;
    logMessage(LogPriorities::Info, "Creating project %s", qPrintable(path));
    createProject(path);
}
