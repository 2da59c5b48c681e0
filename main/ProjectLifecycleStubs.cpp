// Stand-ins for the project activation and the auto-save switch, until the archive watches and
// the auto-save are joined with the application object.
#include "main/ManagementApp.h"

void ManagementApp::removeArchiveWatches() { }

void ManagementApp::setAutoSaveEnabled(bool enabled)
{
    m_autoSave = enabled;
}
