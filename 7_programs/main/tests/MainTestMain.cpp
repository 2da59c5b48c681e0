// The test main: the one application object, offscreen, with its settings in a temporary folder.
#include "main/tests/TestManagementApp.h"
#include "testing/FatalSignals.h"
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
    testing_support::reportFatalSignals();
    testing_support::releaseHeldInputAfterEachCase();
    new TestManagementApp(argc, argv);
#ifdef CORVANE_TEST_TRANSLATION
    Q_INIT_RESOURCE(test_translations);
#endif
    const int result = RUN_ALL_TESTS();
    ManagementApp::destroyInstance();
    return result;
}
