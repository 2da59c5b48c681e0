// Test main for non-GUI tests: a QCoreApplication exists for the whole run, so tests may use
// event loops, timers and QSignalSpy.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
