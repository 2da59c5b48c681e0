// The session archive: its creation and deletion as database 65000, and its replication through
// the processor comms' message conduit to a client's replica in a peer program (a process holds
// one archive), which pulls it, follows its commits and may change only the settings array.

#include "SessionArchiveTestSupport.h"

#include "session_archive/SessionAccessors.h"

#include "processor_comms/CommMessageConduit.h"
#include "processor_comms/tests/CommsTestSupport.h"

#include "archive/ArchiveException.h"
#include "comm/Replication.h"
#include "comm/Synchro.h"
#include "testing/LogCapture.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace session_archive_test;

// Follows one archive from creation to destruction, then creates another beside a project
// database. The UUID is new when none is given and is kept when one is, which is what lets a
// client's replica take on the unit's UUID.
TEST(SessionArchiveTest, IsDatabase65000WithANewUuidAndNeverTheCurrentDatabase)
{
    QUuid first;
    {
        const SessionArchive archive;
        EXPECT_EQ(archive.databaseId(), 65000u);
        first = archive.uuid();
        EXPECT_FALSE(first.isNull());
        EXPECT_EQ(Archive::currentDatabaseId(), Archive::INVALID_ID);
        EXPECT_EQ(Archive::arrayCapacity(2, ArchiveId), 65535u);
        EXPECT_EQ(Archive::arrayCapacity(1, ArchiveId), 1u);
        EXPECT_EQ(Archive::arrayCapacity(3, ArchiveId), 1u);
        // A try block instead of EXPECT_THROW, since the error's code has to be checked too; 2 is
        // what a second archive in the same process gives.
        try {
            const SessionArchive second;
            ADD_FAILURE() << "a second archive was created";
        } catch (const Archive::archive_exception &error) {
            EXPECT_EQ(error.code(), 2);
        }
        EXPECT_EQ(archive.uuid(), first) << "the failed creation left the first alone";
    }
    EXPECT_FALSE(Archive::findArray(1, ArchiveId));

    // After a project database, that one stays current.
    Archive::DatabaseSettings settings;
    settings.name = QStringLiteral("project");
    const Archive::DatabaseId project =
        Archive::createDatabase(settings, {{1, 0x80000000u, QStringLiteral("a"), 4}, {Archive::INVALID_ID, 0, {}, 0}});
    {
        const SessionArchive again(QUuid("{5e550000-0000-4000-8000-000000000001}"));
        EXPECT_NE(again.uuid(), first);
        EXPECT_EQ(again.uuid(), QUuid("{5e550000-0000-4000-8000-000000000001}"));
        EXPECT_EQ(Archive::currentDatabaseId(), project);
    }
    // No object owns the project database, so it is destroyed by hand, and the current id is put
    // back because the tests of this process share it.
    Archive::destroyDatabase(project);
    Archive::setCurrentDatabaseId(Archive::INVALID_ID);
}

TEST(SessionArchiveTest, ArrayCapacitiesBoundTheObjects)
{
    const SessionArchive archive;
    // Array 1 holds one object. The second add throws inside its own edit transaction, which ends
    // without a commit, so the count stays at 1.
    addObject(SessionArchive::Detail::fixtureLibraryArray, std::make_unique<SessionFixtureLibraryData>());
    EXPECT_THROW(addObject(SessionArchive::Detail::fixtureLibraryArray, std::make_unique<SessionFixtureLibraryData>()),
                 Archive::archive_exception);
    EXPECT_EQ(Archive::objectCount(SessionArchive::Detail::fixtureLibraryArray, ArchiveId), 1u);
}

// Takes a settings object through an add that is dropped, an add that is committed, two edits and
// a removal. Each transaction has its own scope, because leaving it without a commit discards its
// changes.
TEST(SessionAccessorsTest, TransactionsAddModifyAndCommitTogetherOrNotAtAll)
{
    const SessionArchive archive;
    DatabaseWrapper::ArchiveInterface::WriteAccessor<SessionNotificationsSettings> accessor;
    using Transaction = DatabaseWrapper::SessionTransaction<SessionNotificationsSettings>;
    const auto addRecipient = [](const Archive::ObjectId &, SessionNotificationsSettings &object) {
        object.settings.emailSettings.push_back({QStringLiteral("s"), QStringLiteral("a@b.c"), {}});
    };

    Archive::ObjectId id = Archive::INVALID_OBJECT;
    {
        auto transaction = accessor.beginTransaction();
        id = transaction->add(SessionNotificationsSettings());
        EXPECT_EQ(transaction->modify(id, addRecipient), Transaction::Modified) << "the pending object is edited";
        EXPECT_EQ(transaction->modify(id + 1, addRecipient), Transaction::NotFound);
        // Dropped without a commit.
    }
    EXPECT_EQ(Archive::objectCount(SessionArchive::Detail::notificationSettingsArray, ArchiveId), 0u);

    {
        auto transaction = accessor.beginTransaction();
        // This object starts without recipients: the edit of the first one was discarded with its
        // transaction.
        id = transaction->add(SessionNotificationsSettings());
        transaction->commit();
        transaction->commit(); // once only
    }
    {
        auto transaction = accessor.beginTransaction();
        Bitvector ids(4);
        ids.set(id);
        EXPECT_EQ(transaction->modifyAll(ids, addRecipient), Transaction::Modified);
        // Bit 3 names an object that does not exist, while the bit of id stays set. The call
        // reports NotFound, yet the object that does exist is edited, which makes two recipients
        // in the end, one from each call.
        ids.set(3);
        EXPECT_EQ(transaction->modifyAll(ids, addRecipient), Transaction::NotFound);
        transaction->commit();
    }
    const auto *stored = Archive::getObject(SessionArchive::Detail::notificationSettingsArray, id, ArchiveId)
                             .as<SessionNotificationsSettings>();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->settings.emailSettings.size(), 2u);
    {
        auto transaction = accessor.beginTransaction();
        transaction->remove(id);
        EXPECT_EQ(transaction->modify(id, addRecipient), Transaction::NotFound) << "removed in this transaction";
        transaction->commit();
    }
    EXPECT_EQ(Archive::objectCount(SessionArchive::Detail::notificationSettingsArray, ArchiveId), 0u);
}

TEST(SessionAccessorsTest, RemovingAnAbsentIdDoesNothing)
{
    const SessionArchive archive;
    DatabaseWrapper::ArchiveInterface::WriteAccessor<SessionNotificationEventData> accessor;
    Archive::ObjectId kept = Archive::INVALID_OBJECT;
    {
        auto transaction = accessor.beginTransaction();
        kept = transaction->add(SessionNotificationEventData());
        transaction->commit();
    }
    // Three kinds of absent id: just past the stored object, the last index of an array of 65535,
    // and the invalid id. Each gets its own transaction, so the commit after each removal is
    // checked as well.
    for (const Archive::ObjectId absent : {kept + 1, Archive::ObjectId(65534), Archive::INVALID_OBJECT}) {
        auto transaction = accessor.beginTransaction();
        EXPECT_NO_THROW(transaction->remove(absent)) << absent;
        EXPECT_NO_THROW(transaction->commit()) << absent;
    }
    EXPECT_EQ(Archive::objectCount(SessionArchive::Detail::notificationEventsArray, ArchiveId), 1u);
}

TEST(SessionAccessorsTest, IdsAreTheCommittedObjectsIn65535Bits)
{
    const SessionArchive archive;
    DatabaseWrapper::ArchiveInterface::WriteAccessor<SessionNotificationEventData> writer;
    const DatabaseWrapper::ArchiveInterface::ReadAccessor<SessionNotificationEventData> reader;

    Bitvector ids = reader.ids();
    // The vector is as long as the array's capacity, however few objects are stored, so each
    // stored object's id is a valid bit index.
    EXPECT_EQ(ids.size(), 65535u);
    EXPECT_EQ(ids.count(), 0u);

    std::vector<Archive::ObjectId> added;
    {
        auto transaction = writer.beginTransaction();
        for (int i = 0; i < 3; ++i)
            added.push_back(transaction->add(SessionNotificationEventData()));
        EXPECT_EQ(reader.ids().count(), 0u) << "pending additions are not committed objects";
        transaction->commit();
    }
    {
        auto transaction = writer.beginTransaction();
        transaction->remove(added[1]);
        transaction->commit();
    }
    ids = reader.ids();
    EXPECT_EQ(ids.size(), 65535u);
    EXPECT_EQ(ids.count(), 2u);
    EXPECT_TRUE(ids.test(added[0]));
    EXPECT_FALSE(ids.test(added[1]));
    EXPECT_TRUE(ids.test(added[2]));
}

// Subscribers are called once per commit, not once per object: two additions in one transaction
// give each subscriber a single call with a count of 2. The order of the calls is part of the
// expectation, since both write to the same list.
TEST(SessionAccessorsTest, TwoSubscribersShareOneTransponderInSubscriptionOrder)
{
    const SessionArchive archive;
    DatabaseWrapper::ArchiveInterface::WriteAccessor<SessionNotificationEventData> writer;
    DatabaseWrapper::ArchiveInterface::ReadAccessor<SessionNotificationEventData> reader;
    std::vector<std::string> calls;
    reader.subscribe([&calls](const Archive::ArrayChange<SessionNotificationEventData> &changes) {
        calls.push_back("first " + std::to_string(changes.added.size()));
    });
    reader.subscribe([&calls](const Archive::ArrayChange<SessionNotificationEventData> &changes) {
        calls.push_back("second " + std::to_string(changes.added.size()));
    });
    {
        auto transaction = writer.beginTransaction();
        transaction->add(SessionNotificationEventData());
        transaction->add(SessionNotificationEventData());
        transaction->commit();
    }
    {
        auto transaction = writer.beginTransaction();
        transaction->add(SessionNotificationEventData());
        // Dropped: no change reaches anyone.
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "second 2"}));
}

// The unit's archive behind the processor comms, and a client's replica in the peer program.
class SessionArchiveReplicationTest : public ::testing::Test
{
protected:
    // The initialisers rely on the order of the members below: delegate exists before comms takes
    // its address, and comms before its conduit is fetched. The delegate learns of comms in the
    // body, because comms does not exist yet when the delegate is made.
    SessionArchiveReplicationTest() : comms(&delegate, quietSettings()), conduit(comms.commMessageConduit())
    {
        delegate.comms = &comms;
    }

    static ProcessorCommsSettings quietSettings()
    {
        ProcessorCommsSettings settings = comms_test::fastSettings();
        settings.heartbeatIntervalMs = 60000; // the peer program sends no heartbeats
        return settings;
    }

    void SetUp() override
    {
        // The timeout belongs to a process-wide instance and one test lowers it to 100 ms, so it
        // is set again before each test.
        Comm::Replication::instance().setStepTimeoutMs(2000);
        archive = std::make_unique<SessionArchive>();
        archive->startSynchronisation();
        Comm::attachMessageConduit(&conduit);
    }

    // Starts the peer program and hands its connection to the comms. Port 0 lets the system pick a
    // free port, which the peer gets on its command line with the unit's UUID. The peer answers
    // commands only after it has connected and attached its conduit, so the closing dump proves
    // that it is ready.
    void connectPeer()
    {
        ASSERT_TRUE(listening.create(true, SocketOption::ReuseAddress));
        ASSERT_TRUE(listening.bind(SocketAddress::fromAddressAndPort(comms_test::Loopback, 0)));
        ASSERT_TRUE(listening.listen(-1));
        peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        peer.start(QStringLiteral(SESSION_ARCHIVE_PEER_PROGRAM),
                   {QString::number(listening.localAddress().port()), archive->uuid().toString()});
        ASSERT_TRUE(peer.waitForStarted(10000));
        ASSERT_EQ(listening.waitReadable(10000), 1);
        SocketAddress from;
        const Socket accepted = listening.accept(&from);
        ASSERT_TRUE(accepted.isValid());
        comms.addConnection(accepted);
        comms.setConnectedPeer(accepted.handle(), false);
        ASSERT_TRUE(command(QStringLiteral("dump")).startsWith(QStringLiteral("state")));
    }

    void TearDown() override
    {
        // The peer is asked to leave while the conduit is still attached, and killed if it does
        // not end within 10 seconds. A peer that was never started is passed over, as in the test
        // without one.
        if (peer.state() == QProcess::Running) {
            peer.write("quit\n");
            if (!peer.waitForFinished(10000))
                peer.kill();
        }
        Comm::detachMessageConduit();
        archive->stopSynchronisation();
        archive.reset();
        comms.stop();
        listening.close();
    }

    QString command(const QString &line)
    {
        peer.write((line + QLatin1Char('\n')).toUtf8());
        // A complete line that is already buffered is taken at once; otherwise each try waits up
        // to 5 ms for more output. After 20 seconds without one, the caller gets what has arrived,
        // possibly nothing.
        comms_test::waitUntil([&] { return peer.canReadLine() || (peer.waitForReadyRead(5) && peer.canReadLine()); },
                              20000);
        return QString::fromUtf8(peer.readLine()).trimmed();
    }

    bool replicaEqualWithin(int timeoutMs = 10000)
    {
        // mid(6) cuts off "state ", five letters and a space. Both sides are taken again on each
        // try, so commits may still be on their way when the wait begins. Two empty archives
        // compare equal, as the answer is then just "state" and nothing is left of it.
        return comms_test::waitUntil([&] { return command(QStringLiteral("dump")).mid(6) == describeArchive(); },
                                     timeoutMs);
    }

    comms_test::RecordingDelegate delegate;
    ProcessorComms comms;
    CommMessageConduit &conduit;
    std::unique_ptr<SessionArchive> archive;
    Socket listening;
    QProcess peer;
};

TEST_F(SessionArchiveReplicationTest, ClientPullsTheArchiveAndFollowsItsCommits)
{
    changeArray(SessionArchive::Detail::fixtureLibraryArray, QStringLiteral("one"));
    changeArray(SessionArchive::Detail::notificationEventsArray, QStringLiteral("boot"));
    changeArray(SessionArchive::Detail::notificationSettingsArray, QStringLiteral("ops"));
    const QString unitState = describeArchive();
    // describeArchive writes one equals sign per object, so 3 means one object in each array.
    ASSERT_EQ(unitState.count(QLatin1Char('=')), 3) << unitState.toStdString();

    connectPeer();
    EXPECT_EQ(command(QStringLiteral("dump")), QStringLiteral("state")) << "the replica starts empty";
    EXPECT_EQ(command(QStringLiteral("pull")), QStringLiteral("result 0"));
    EXPECT_EQ(command(QStringLiteral("dump")).mid(6), unitState);

    // Later commits reach the replica.
    changeArray(SessionArchive::Detail::fixtureLibraryArray, QStringLiteral("two"));
    changeArray(SessionArchive::Detail::notificationEventsArray, QStringLiteral("later"));
    EXPECT_TRUE(replicaEqualWithin()) << describeArchive().toStdString();
}

// The client's commits succeed on its own replica, which is why the peer answers ok even for
// arrays that the unit will refuse. The refusal shows only on the unit, in its log and in its
// unchanged objects.
TEST_F(SessionArchiveReplicationTest, ClientMayChangeOnlyTheSettings)
{
    changeArray(SessionArchive::Detail::fixtureLibraryArray, QStringLiteral("one"));
    changeArray(SessionArchive::Detail::notificationSettingsArray, QStringLiteral("ops"));
    connectPeer();
    ASSERT_EQ(command(QStringLiteral("pull")), QStringLiteral("result 0"));

    testing_support::LogCapture log;
    const QString before = describeArchive();
    EXPECT_EQ(command(QStringLiteral("change 1 forged")), QStringLiteral("ok"));
    EXPECT_EQ(command(QStringLiteral("change 2 forged")), QStringLiteral("ok"));
    // Waiting for the refusal of array 2 covers array 1 as well, since the peer committed that one
    // first.
    ASSERT_TRUE(comms_test::waitUntil([&] { return log.contains("commit of array 2 was refused"); }, 10000))
        << log.text();
    EXPECT_TRUE(log.contains("commit of array 1 was refused")) << log.text();
    EXPECT_EQ(describeArchive(), before);
    EXPECT_EQ(Archive::objectCount(SessionArchive::Detail::notificationEventsArray, ArchiveId), 0u)
        << "no forged event is stored";

    EXPECT_EQ(command(QStringLiteral("change 3 client")), QStringLiteral("ok"));
    ASSERT_TRUE(comms_test::waitUntil(
        [&] {
            const Archive::ConstObjectPtr settings =
                Archive::getObject(SessionArchive::Detail::notificationSettingsArray, 0, ArchiveId);
            const auto *object = settings.as<SessionNotificationsSettings>();
            return object && object->settings.emailSettings.size() == 2;
        },
        10000));
    EXPECT_EQ(Archive::getObject(SessionArchive::Detail::notificationSettingsArray, 0, ArchiveId)
                  .as<SessionNotificationsSettings>()
                  ->settings.emailSettings[1]
                  .address,
              QStringLiteral("client@a.b"));
}

TEST_F(SessionArchiveReplicationTest, PullWithoutAPeerEndsWith3AfterThreeAttempts)
{
    // No peer is connected in this test, so the steps of the pull have nobody to answer them and
    // run into the timeout. It is lowered before the pull starts, to keep the whole well within
    // the 20 seconds.
    Comm::Replication::instance().setStepTimeoutMs(100);
    QFuture<int> pull = archive->pullRemoteData();
    ASSERT_TRUE(comms_test::waitUntil([&] { return pull.isFinished(); }, 20000));
    EXPECT_EQ(pull.result(), 3);
}

} // namespace
