// Test main for widget tests: a QApplication on the offscreen platform; what a case left held of
// the mouse and keyboard is released after it (testing/HeldInput.h); a signal that ends the
// program is named with its case (testing/FatalSignals.h).
#include "testing/FatalSignals.h"
#include "testing/HeldInput.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::reportFatalSignals();
    testing_support::releaseHeldInputAfterEachCase();
    return RUN_ALL_TESTS();
}
