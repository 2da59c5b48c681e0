// Test main for non-GUI tests: a QCoreApplication exists for the whole run, so tests may use
// event loops, timers and QSignalSpy. A signal that ends the program is named with its case.
#include "testing/FatalSignals.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::reportFatalSignals();
    return RUN_ALL_TESTS();
}
