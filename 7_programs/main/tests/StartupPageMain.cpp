// The test main of the start-up page program: the application object, offscreen, with the
// widget interface installed, its settings in a temporary folder.
#include "main/WidgetUserInterface.h"
#include "main/tests/TestManagementApp.h"
#include "testing/HeldInput.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", qPrintable(config.path()), 1);
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::releaseHeldInputAfterEachCase();
    new TestManagementApp(argc, argv);
    UserInterface::install(std::make_unique<WidgetUserInterface>());
    const int result = RUN_ALL_TESTS();
    UserInterface::install(nullptr);
    ManagementApp::destroyInstance();
    return result;
}
