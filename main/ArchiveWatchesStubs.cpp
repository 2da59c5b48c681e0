// Until the configured-fixture change handling joins the application object, its handler takes
// the change and does nothing. Deleted when that handling is merged.
#include "main/ManagementApp.h"

void ManagementApp::onConfiguredFixturesChange(const Archive::ObjectChangeSignal &) { }
