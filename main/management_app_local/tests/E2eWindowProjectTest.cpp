// The main window of the unit's program driven as an operator drives it, over the simulated unit
// with the show-sized wall.
#include "main/management_app_local/tests/E2eWindowSupport.h"

#include "panel_comms/tests/PanelTestNetwork.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e_window;

TEST(E2eWindowProject, StartPage)
{
    launched();
    grabStep(QStringLiteral("start-page"));
    createProject(QStringLiteral("Show"));
    grabStep(QStringLiteral("project"));
    if (wall()) {
        EXPECT_TRUE(pumpUntil([&] { return Archive::objectCount(PANEL_ARRAY_ID) >= 200; }))
            << Archive::objectCount(PANEL_ARRAY_ID);
    }
    closeProject();
    grabStep(QStringLiteral("closed"));
}

} // namespace
