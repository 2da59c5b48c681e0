/*
 * Checks identifiers that are created at run time: notification ids must differ from each other,
 * stay fixed during a run and change with the next, and the remote I/O event type must be
 * registered once. To see other runs, the test program starts itself as a child process with an
 * environment variable set and a filter for the one test that prints the ids.
 */
#include "processor_comms/RemoteIoMessageReceivedEvent.h"
#include "property_models/PropertyModelRoles.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The order counts, because the ids are joined in it and runs are compared by the joined text.
const NotificationId *const allIds[] = {
    &OutputModelRole::frameRateOutOfRangeNotificationId,   &OutputModelRole::panelFrameRateNotificationId,
    &OutputModelRole::capacityOverloadNotificationId,      &OutputModelRole::redundancyErrorNotificationId,
    &OutputModelRole::secondRedundancyErrorNotificationId, &ProcessorStatusPropertyModel::fanNotificationId,
    &ProcessorStatusPropertyModel::overtempNotificationId,     &TestPatternModelRole::pixelClockNotificationId,
    &FailoverModelRole::duplicateRoleNotificationId,
};

QString idsOfThisRun()
{
    QStringList ids;
    for (const NotificationId *id : allIds)
        ids << id->toString();
    return ids.join(QLatin1Char(' '));
}

// The ids a fresh run of this program prints.
QString idsOfAnotherRun()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PRINT_NOTIFICATION_IDS"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StaticIdsTest.PrintsTheIdsWhenAsked")});
    // A timeout after 120 seconds or a failed child gives an empty string, which the caller
    // asserts against.
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return QString();
    for (const QByteArray &line : child.readAllStandardOutput().split('\n'))
        if (line.startsWith("ids: "))
            return QString::fromLatin1(line.mid(5));
    return QString();
}

} // namespace

TEST(StaticIdsTest, PrintsTheIdsWhenAsked)
{
    // In a normal run the variable is not set, and the test passes without printing.
    if (qEnvironmentVariableIsSet("PRINT_NOTIFICATION_IDS"))
        printf("ids: %s\n", qPrintable(idsOfThisRun()));
}

TEST(StaticIdsTest, NotificationIdsAreDistinctFixedForTheRunAndNewEachRun)
{
    QSet<QString> distinct;
    for (const NotificationId *id : allIds) {
        EXPECT_FALSE(id->isNull());
        distinct.insert(id->toString());
    }
    EXPECT_EQ(distinct.size(), int(std::size(allIds)));
    const QString first = idsOfAnotherRun();
    const QString second = idsOfAnotherRun();
    // Checked first, since two failed runs would otherwise be compared as if they were ids.
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_NE(first, idsOfThisRun());
}

TEST(StaticIdsTest, TheRemoteIoEventTypeIsAUserTypeOfItsOwn)
{
    const int type = RemoteIoMessageReceivedEvent::eventType();
    EXPECT_GE(type, int(QEvent::User));
    EXPECT_LE(type, int(QEvent::MaxUser));
    // A second call must return the stored type and not register another.
    EXPECT_EQ(RemoteIoMessageReceivedEvent::eventType(), type);
    // A type registered now is another one.
    EXPECT_NE(QEvent::registerEventType(), type);
}
