// Two processes on 127.0.0.1: this test's replica and the peer program's (replication_peer),
// replicated over the TCP conduit, every message crossing the wire as framed packets.

#include "ReplicaContent.h"

#include "comm/NetController.h"
#include "comm/Replication.h"
#include "comm/SyncResult.h"
#include "comm/TcpMessageConduit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace comm_test;

namespace {

constexpr int ProcessTimeoutMs = 20000;

class TcpReplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProbeObject::registerClass();
        databaseId = Archive::createDatabase(replicaSettings(), replicaTable());
        Archive::setDatabaseUuid(uuid, databaseId);
        replication.setStepTimeoutMs(1000);

        const uint16_t port = conduit.listen();
        ASSERT_NE(port, 0);
        peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        peer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/replication_peer"),
                   {QString::number(port), uuid.toString()});
        ASSERT_TRUE(peer.waitForStarted(ProcessTimeoutMs)) << peer.errorString().toStdString();
        ASSERT_TRUE(conduit.acceptPeer(ProcessTimeoutMs));
        replication.registerDatabase(databaseId);
        replication.enable(databaseId, conduit.peerName(), Comm::SynchroCallback());
        replication.setSending(databaseId, true);
        replication.attachConduit(&conduit);
        // The peer reads commands once its replication runs: nothing sent from now on is lost.
        ASSERT_TRUE(command(QStringLiteral("dump")).startsWith(QStringLiteral("state")));
    }

    void TearDown() override
    {
        if (peer.state() == QProcess::Running) {
            peer.write("quit\n");
            if (!peer.waitForFinished(ProcessTimeoutMs))
                peer.kill();
            peer.waitForFinished(ProcessTimeoutMs);
        }
        replication.setSending(databaseId, false);
        replication.disable(databaseId);
        replication.unregisterDatabase(databaseId);
        replication.detachConduit();
        conduit.disconnect();
        Archive::destroyDatabase(databaseId);
        Archive::setCurrentDatabaseId(Archive::INVALID_ID);
    }

    // One command to the peer program and its one-line answer ("" when none comes in time).
    QString command(const QString &line)
    {
        peer.write((line + QLatin1Char('\n')).toUtf8());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ProcessTimeoutMs);
        while (!peer.canReadLine()) {
            if (std::chrono::steady_clock::now() > deadline || !peer.waitForReadyRead(1000)) {
                if (std::chrono::steady_clock::now() > deadline || peer.state() != QProcess::Running)
                    return QString();
            }
        }
        return QString::fromUtf8(peer.readLine()).trimmed();
    }

    QString peerState() { return command(QStringLiteral("dump")).mid(6); }

    // The peer's replica shows the same slots as this one within the time-out.
    ::testing::AssertionResult peerEqualWithin(int timeoutMs = 10000)
    {
        QString theirs;
        const bool equal = waitUntil(
            [&] {
                theirs = peerState();
                return theirs == describeDatabase(databaseId);
            },
            timeoutMs);
        if (equal)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "here: " << describeDatabase(databaseId).toStdString() << "\npeer: " << theirs.toStdString();
    }

    QUuid uuid = QUuid::createUuid();
    Archive::DatabaseId databaseId = Archive::INVALID_ID;
    Comm::TcpMessageConduit conduit;
    Comm::Replication replication;
    QProcess peer;
};

TEST_F(TcpReplicationTest, CommitsArriveEqualBothWays)
{
    const Archive::ObjectId id = addProbe(databaseId, 1);
    // A message of many blocks: a long name.
    edit(databaseId, [&] {
        Archive::ObjectPtr object = Archive::editObject(ContentArray, id, databaseId);
        object.as<ProbeObject>()->name = QString(3000, QLatin1Char('n'));
    });
    EXPECT_TRUE(peerEqualWithin());
    ASSERT_EQ(command(QStringLiteral("add 3 7")), QStringLiteral("ok 0"));
    EXPECT_TRUE(waitUntil([&] { return Archive::objectCount(SmallArray, databaseId) == 1; }, 10000));
    EXPECT_TRUE(peerEqualWithin());
}

TEST_F(TcpReplicationTest, DriftFromEditsOnBothSidesIsHealedBySynchronisation)
{
    const Archive::ObjectId id = addProbe(databaseId, 1);
    ASSERT_TRUE(peerEqualWithin());
    // Neither side sends for a while: both edit.
    replication.setSending(databaseId, false);
    ASSERT_EQ(command(QStringLiteral("sending 0")), QStringLiteral("ok"));
    setProbe(databaseId, id, 2);
    setProbe(databaseId, id, 3);
    addProbe(databaseId, 4, SmallArray);
    ASSERT_EQ(command(QStringLiteral("add 1 5")).left(2), QStringLiteral("ok"));
    replication.setSending(databaseId, true);
    ASSERT_EQ(command(QStringLiteral("sending 1")), QStringLiteral("ok"));
    EXPECT_FALSE(peerEqualWithin(200));

    // Synchronised from the peer's side; then again from here, finding nothing left.
    EXPECT_EQ(command(QStringLiteral("sync 5000")), QStringLiteral("result 0"));
    EXPECT_TRUE(peerEqualWithin());
    EXPECT_EQ(archive_test::valueOf(Archive::getObject(ContentArray, id, databaseId)), 3);
    EXPECT_EQ(replication.synchronise(5000, conduit.peerName(), databaseId), Comm::SyncDone);
    // Commits go on replicating afterwards.
    setProbe(databaseId, id, 6);
    EXPECT_TRUE(peerEqualWithin());
}

// Commits made while this side does not send are missed by the peer, which then refuses what
// follows while a writer goes on at full speed and fills the link: a synchronisation meanwhile
// ends (its time against its bound is a benchmark, bench/comm/ReplicationBench.cpp), and once the
// writer stops the peer is healed.
TEST_F(TcpReplicationTest, ADriftWhileAWriterCommitsIsHealed)
{
    std::vector<Archive::ObjectId> ids;
    for (qint32 value = 1; value <= 8; ++value)
        ids.push_back(addProbe(databaseId, value));
    ASSERT_TRUE(peerEqualWithin());
    replication.setSending(databaseId, false);
    Writer writer(databaseId, ids);
    // Missed commits first, then more than a hundred sent behind them, however long they take.
    ASSERT_TRUE(waitUntil([&] { return writer.commits() >= 20; }, ProcessTimeoutMs));
    replication.setSending(databaseId, true);
    const int sentFrom = writer.commits();
    ASSERT_TRUE(waitUntil([&] { return writer.commits() >= sentFrom + 100; }, ProcessTimeoutMs));

    const int step2TimeoutMs = 2000;
    const int result = replication.synchronise(step2TimeoutMs, conduit.peerName(), databaseId);
    writer.stop();
    EXPECT_EQ(writer.error(), std::string());
    std::printf("%d commits (%d refused), synchronise %d\n", writer.commits(), writer.refusedCommits(), result);
    // The peer asks for a synchronisation itself; one from here makes sure.
    if (!peerEqualWithin(15000)) {
        EXPECT_EQ(replication.synchronise(step2TimeoutMs, conduit.peerName(), databaseId), Comm::SyncDone);
    }
    EXPECT_TRUE(peerEqualWithin());
}

TEST_F(TcpReplicationTest, SilentPeerIsGivenUp)
{
    replication.setStepTimeoutMs(200);
    ASSERT_EQ(command(QStringLiteral("detach")), QStringLiteral("ok"));
    EXPECT_EQ(replication.synchronise(200, conduit.peerName(), databaseId), Comm::SyncNoAnswer);
}

} // namespace
