// The failover model over a real redundancy manager cabled by veth to a partner unit, each unit a
// program in a network namespace of its own (needs root): the model shows the partner appear and
// a failover requested through its action swap the two processors. The units run on real time, so
// every wait is only a bound against a hang.
#include "RedundancyNamespaces.h"

#include <gtest/gtest.h>

using namespace redundancy_test;

namespace {

constexpr int WaitMs = 60000;

// The last model line of the node, without its time stamp.
QString lastModel(NamespaceProcess &node)
{
    node.poll();
    for (auto line = node.lines().rbegin(); line != node.lines().rend(); ++line)
        if (body(line->text).startsWith("model "))
            return body(line->text);
    return QString();
}

// Polls both processes until the node's model line is the expected one; false on time-out.
bool waitForModel(NamespaceProcess &node, RedundancyNode &partner, const QString &expected)
{
    const qint64 until = harnessMs() + WaitMs;
    while (lastModel(node) != expected) {
        if (harnessMs() >= until)
            return false;
        node.poll(10);
        partner.process.poll(0);
    }
    return true;
}

} // namespace

TEST(FailoverModelPair, ShowsThePartnerAndARequestedFailover)
{
    const QString reason = namespacesUnavailableReason();
    if (!reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();

    NamespaceProcess node(
        QStringLiteral(FAILOVER_MODEL_NODE_PROGRAM),
        {QStringLiteral("--serial"), QStringLiteral("U1AAAA01"), QStringLiteral("--role"), QStringLiteral("primary")});
    ASSERT_GE(node.waitForPrefix("ready", 10000), 0) << node.transcript().toStdString();
    RedundancyNode backup("U1BBBB02", "backup");
    ASSERT_TRUE(backup.ready);
    ASSERT_TRUE(connectVeth(node, "nerin0.tAp", backup.process, "nerin0.tAp"));
    const int from = node.lineCount();
    node.send("open");
    const int opened = node.waitForPrefix("opened", 5000, from);
    ASSERT_GE(opened, 0);
    EXPECT_EQ(node.lines()[size_t(opened)].text, "opened 1");
    ASSERT_TRUE(backup.open(1));
    node.send("start");
    backup.start();

    // The primary takes control; the partner stands by, named as it calls itself.
    const QString primaryActive = "model 9=Unit U1BBBB02 (U1BBBB02) 10=3 11=0 12=3 13=0 14=2 15=0 16=3 17=0 on";
    ASSERT_TRUE(waitForModel(node, backup, primaryActive)) << lastModel(node).toStdString() << "\n"
                                                           << node.transcript().toStdString() << "----\n"
                                                           << backup.process.transcript().toStdString();

    // The failover action hands control to the backup.
    node.send("failover");
    const QString backupActive = "model 9=Unit U1BBBB02 (U1BBBB02) 10=2 11=0 12=3 13=0 14=3 15=0 16=3 17=0 on";
    EXPECT_TRUE(waitForModel(node, backup, backupActive)) << lastModel(node).toStdString() << "\n"
                                                          << node.transcript().toStdString() << "----\n"
                                                          << backup.process.transcript().toStdString();
    EXPECT_GE(backup.waitForActive(true, WaitMs), 0) << backup.process.transcript().toStdString();
    node.send("quit");
    backup.process.send("quit");
}
