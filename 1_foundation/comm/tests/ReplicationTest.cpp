// Two replicas of one database in one process, replicated over the in-process conduit pair:
// commits, id changes, the registry's peer check, and the state synchronisation healing lost
// messages and edits made on both sides.

#include "ReplicaTestSupport.h"

#include "comm/ReplicationKey.h"
#include "comm/SyncResult.h"

#include "comm/ReceivedMessage.h"

#include "archive/ObjectElement.h"
#include "testing/Bytes.h"
#include "testing/LogCapture.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <stdexcept>
#include <thread>

using namespace comm_test;
using testing_support::bytes;

namespace {

// A probe whose write fails for a chosen value, registered under its own code.
class FailingProbe : public ProbeObject
{
public:
    static constexpr uint32_t Code = 60101;
    static constexpr qint32 FailingValue = -666;

    FailingProbe() = default;
    explicit FailingProbe(qint32 value) : ProbeObject(value) { }

    void write(OutStream &out) const override
    {
        if (value == FailingValue)
            throw std::runtime_error("probe refuses to write");
        ProbeObject::write(out);
    }
    uint32_t typeId() const override { return Code; }
    std::unique_ptr<Archive::ObjectBase> clone() const override { return std::make_unique<FailingProbe>(*this); }

    static void registerClass()
    {
        static std::once_flag once;
        std::call_once(once, [] {
            Archive::ClassRegistry::instance().registerObjectClass<FailingProbe>(Code, QStringLiteral("FailingProbe"));
        });
    }
};

// Records the kinds of the messages a conduit end sends and lets a test drop chosen ones.
struct SentLog
{
    std::mutex mutex;
    std::vector<QByteArray> messages;
    // Kinds to drop; -1 in the list drops everything.
    std::vector<int64_t> dropKinds;
    std::atomic<int> dropNextCommits{0};

    Comm::LocalMessageConduit::Filter filter()
    {
        return [this](const QByteArray &message) {
            std::lock_guard<std::mutex> guard(mutex);
            messages.push_back(message);
            Comm::LocalMessageConduit::Fate fate;
            const int64_t kind = kindOf(message);
            for (int64_t drop : dropKinds) {
                if (drop == -1 || drop == kind)
                    fate.copies = 0;
            }
            if (kind == Comm::CommitMessage && dropNextCommits.load() > 0) {
                --dropNextCommits;
                fate.copies = 0;
            }
            return fate;
        };
    }
    std::vector<int64_t> kinds()
    {
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<int64_t> result;
        for (const QByteArray &message : messages)
            result.push_back(kindOf(message));
        return result;
    }
    size_t countOf(int64_t kind)
    {
        const std::vector<int64_t> all = kinds();
        return size_t(std::count(all.begin(), all.end(), kind));
    }
    void setDropKinds(std::vector<int64_t> kinds)
    {
        std::lock_guard<std::mutex> guard(mutex);
        dropKinds = std::move(kinds);
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(mutex);
        messages.clear();
    }
};

size_t linesContaining(const testing_support::LogCapture &log, const std::string &part)
{
    size_t count = 0;
    for (const std::string &line : log.lines())
        count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}

class ReplicationTest : public ReplicaPairTest
{
protected:
    void SetUp() override
    {
        FailingProbe::registerClass();
        ReplicaPairTest::SetUp();
        a.conduit.setFilter(sentByA.filter());
        b.conduit.setFilter(sentByB.filter());
    }

    SentLog sentByA;
    SentLog sentByB;
};

TEST_F(ReplicationTest, CommitsAddModifyAndRemoveArriveEqual)
{
    const Archive::ObjectId first = addProbe(a.databaseId, 10);
    const Archive::ObjectId second = addProbe(a.databaseId, 20);
    setProbe(a.databaseId, first, 11);
    removeProbe(a.databaseId, second);
    const Archive::ObjectId small = addProbe(a.databaseId, 30, SmallArray);
    EXPECT_TRUE(convergeWithin());
    EXPECT_EQ(describeDatabase(b.databaseId), QStringLiteral("1:0=11/@2 3:0=30/@1")) << small;
    // Edits on the replica go back the other way.
    setProbe(b.databaseId, first, 12);
    EXPECT_TRUE(convergeWithin());
    EXPECT_EQ(archive_test::valueOf(Archive::getObject(ContentArray, first, a.databaseId)), 12);
    // An id the peer takes in an open transaction is taken here as well, before its commit.
    {
        Archive::EditTransaction transaction(a.databaseId);
        Archive::ObjectId pending = Archive::INVALID_OBJECT;
        Archive::addObject(ContentArray, pending, Archive::ObjectPtr(archive_test::probe(50)), a.databaseId);
        Archive::Database &replica = Archive::database(b.databaseId);
        EXPECT_TRUE(waitUntil([&] {
            std::lock_guard<RecursiveMutex> lock(replica.editLock());
            return !replica.array(ContentArray).ids().canReserve(pending);
        }));
        transaction.abort();
    }

    // Every applied commit was reported with the ids it changed.
    std::lock_guard<std::mutex> guard(b.eventMutex);
    ASSERT_FALSE(b.events.empty());
    EXPECT_EQ(b.events.front().first, Comm::RemoteEvent::Applied);
    EXPECT_EQ(b.events.front().second, (Comm::ChangeMap{{ContentArray, {first}}}));
}

TEST_F(ReplicationTest, CommitMessageLayout)
{
    addProbe(a.databaseId, 5, ContentArray, 7);
    ASSERT_TRUE(convergeWithin());
    std::vector<QByteArray> messages;
    {
        std::lock_guard<std::mutex> guard(sentByA.mutex);
        messages = sentByA.messages;
    }
    // The id goes out when it is allocated, ahead of the commit that adds its object.
    ASSERT_EQ(sentByA.kinds(), (std::vector<int64_t>{Comm::IdAllocatedMessage, Comm::CommitMessage}));
    EXPECT_BYTES(messages[0].mid(16), bytes({0, 0, 0, 1, /* key */ 0, 1, 0, 7}));
    const QByteArray commit = messages[1];
    EXPECT_EQ(commit.left(16), uuid.toRfc4122());
    EXPECT_BYTES(commit.mid(16, 4), bytes({0, 0, 0, 0}));
    // After the commit time: key, operation "added", sequence 1, the element (code 60100 =
    // EA C4, value 5, null name), the terminator.
    EXPECT_BYTES(commit.mid(24), bytes({0, 1, 0, 7,    2,    0,    0,    0,    1,    0xEA, 0xC4, 0,
                                        0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(ReplicationTest, AbortedAndSilentCommitsSendNothing)
{
    {
        Archive::EditTransaction transaction(a.databaseId);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(ContentArray, id, Archive::ObjectPtr(archive_test::probe(1)), a.databaseId);
        transaction.abort();
    }
    a.replication.setSending(a.databaseId, false);
    addProbe(a.databaseId, 2);
    a.replication.setSending(a.databaseId, true);
    ASSERT_TRUE(idle());
    // The aborted transaction's id went out and came back; no commit was sent.
    EXPECT_EQ(sentByA.kinds(), (std::vector<int64_t>{Comm::IdAllocatedMessage, Comm::IdReleasedMessage}));
    // The next commit is a fresh message, applied whole.
    const Archive::ObjectId third = addProbe(a.databaseId, 3);
    waitUntil([&] { return Archive::objectCount(ContentArray, b.databaseId) == 1; });
    EXPECT_EQ(describeDatabase(b.databaseId), QStringLiteral("1:%1=3/@1").arg(third));
}

TEST_F(ReplicationTest, CommitReceivedWhileNotSendingIsReportedAndNotApplied)
{
    b.replication.setSending(b.databaseId, false);
    addProbe(a.databaseId, 1);
    ASSERT_TRUE(waitUntil([&] { return b.eventCount() == 1; }));
    {
        std::lock_guard<std::mutex> guard(b.eventMutex);
        EXPECT_EQ(b.events[0].first, Comm::RemoteEvent::NotApplied);
        EXPECT_TRUE(b.events[0].second.empty());
    }
    EXPECT_EQ(Archive::objectCount(ContentArray, b.databaseId), 0u);
}

TEST_F(ReplicationTest, MessagesFromAnotherPeerAreRefused)
{
    b.replication.enable(b.databaseId, QStringLiteral("somebody else"), Comm::SynchroCallback());
    b.replication.setSending(b.databaseId, true);
    addProbe(a.databaseId, 1);
    ASSERT_TRUE(idle());
    // Given time to be applied, had it been taken.
    EXPECT_FALSE(waitUntil([&] { return Archive::objectCount(ContentArray, b.databaseId) > 0; }, 200));
}

TEST_F(ReplicationTest, IdsWithoutKeyAreNotFoldedOntoOtherSlots)
{
    addProbe(a.databaseId, 1, ContentArray, 0);
    ASSERT_TRUE(convergeWithin());
    // Object 65536 would have replicated onto object 0.
    addProbe(a.databaseId, 2, ContentArray, 65536);
    addProbe(a.databaseId, 3, ContentArray, 65535);
    ASSERT_TRUE(waitUntil([&] { return Archive::objectCount(ContentArray, b.databaseId) == 2; }));
    EXPECT_EQ(describeDatabase(b.databaseId), QStringLiteral("1:0=1/@1 1:65535=3/@1"));
    // The synchronisation, whose messages carry whole ids, brings it over.
    EXPECT_EQ(synchroniseFromA(), Comm::SyncDone);
    EXPECT_TRUE(convergeWithin());

    uint32_t key = 0;
    EXPECT_TRUE(Comm::ReplicationKey::make(0xFFFF, 0xFFFE, key));
    EXPECT_EQ(key, 0xFFFFFFFEu);
    EXPECT_FALSE(Comm::ReplicationKey::make(0xFFFF, 0xFFFF, key)) << "the list terminator";
    EXPECT_FALSE(Comm::ReplicationKey::make(0x10000, 0, key));
}

TEST_F(ReplicationTest, CommitWhoseObjectFailsToWriteIsDroppedWhole)
{
    edit(a.databaseId, [&] {
        Archive::ObjectId good = Archive::INVALID_OBJECT;
        Archive::addObject(ContentArray, good, Archive::ObjectPtr(archive_test::probe(1)), a.databaseId);
        Archive::ObjectId bad = Archive::INVALID_OBJECT;
        Archive::addObject(ContentArray, bad,
                           Archive::ObjectPtr(std::make_shared<FailingProbe>(FailingProbe::FailingValue)),
                           a.databaseId);
    });
    addProbe(a.databaseId, 2, SmallArray);
    ASSERT_TRUE(waitUntil([&] { return Archive::objectCount(SmallArray, b.databaseId) == 1; }));
    // Nothing of the broken commit was applied; the next one was.
    EXPECT_EQ(describeDatabase(b.databaseId), QStringLiteral("3:0=2/@1"));
    EXPECT_EQ(sentByA.countOf(Comm::CommitMessage), 1u);
}

TEST_F(ReplicationTest, DroppedCommitIsHealedBySynchronisation)
{
    const Archive::ObjectId id = addProbe(a.databaseId, 1);
    ASSERT_TRUE(convergeWithin());
    sentByA.dropNextCommits = 1;
    setProbe(a.databaseId, id, 2);
    // The replica refuses the next commit of that object, as its sequence does not follow, and
    // asks for a state synchronisation, which heals it.
    setProbe(a.databaseId, id, 3);
    addProbe(a.databaseId, 4);
    EXPECT_TRUE(convergeWithin());
    EXPECT_GE(sentByB.countOf(Comm::StateRequest), 1u);
    EXPECT_EQ(archive_test::valueOf(Archive::getObject(ContentArray, id, b.databaseId)), 3);
    EXPECT_EQ(synchroniseFromA(), Comm::SyncDone);
    EXPECT_TRUE(convergeWithin());
}

// A replica out of step refuses commit after commit until a synchronisation gets through: one
// line when the burst starts, one with the count when it ends, and the synchronisations asked
// for meanwhile run one at a time.
TEST_F(ReplicationTest, RefusedCommitsAreLoggedOncePerBurst)
{
    const Archive::ObjectId id = addProbe(a.databaseId, 1);
    ASSERT_TRUE(convergeWithin());
    testing_support::LogCapture log;
    b.replication.setStepTimeoutMs(50);
    sentByB.setDropKinds({Comm::StateRequest});
    sentByA.dropNextCommits = 1;
    setProbe(a.databaseId, id, 2);
    for (qint32 value = 3; value < 53; ++value)
        setProbe(a.databaseId, id, value);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(waitUntil([&] { return sentByB.countOf(Comm::StateRequest) >= 3; }));
    // The synchronisation that heals the replica gets the fixture's step time-out again: 50 ms
    // steps time out on a loaded machine and the replica would never converge.
    b.replication.setStepTimeoutMs(stepTimeoutMs);
    sentByB.setDropKinds({});
    setProbe(a.databaseId, id, 53);
    EXPECT_TRUE(convergeWithin());
    EXPECT_EQ(linesContaining(log, "commits of the peer refused"), 0u) << "the burst lasts until a quiet spell";
    // The first commit taken after a quiet spell ends the burst.
    b.clock.advanceMs(2500);
    setProbe(a.databaseId, id, 54);
    ASSERT_TRUE(waitUntil([&] { return linesContaining(log, "back in step") == 1; })) << log.text();
    EXPECT_EQ(linesContaining(log, "the peer's commit was refused"), 1u) << log.text();
    EXPECT_EQ(linesContaining(log, "Database::handleRemoteEdit"), 0u);
    EXPECT_TRUE(log.contains("commits of the peer refused (first: Archive error 1 (ObjId " + std::to_string(id)))
        << log.text();
    EXPECT_TRUE(convergeWithin());
}

TEST_F(ReplicationTest, EditsOnBothSidesConvergeToTheNewerSlot)
{
    const Archive::ObjectId shared = addProbe(a.databaseId, 1);
    const Archive::ObjectId gone = addProbe(a.databaseId, 2);
    ASSERT_TRUE(convergeWithin());
    sentByA.setDropKinds({-1});
    sentByB.setDropKinds({-1});
    // A changes the shared object twice, B once: A's is newer. B removes one, A adds one, B
    // adds one in the small array.
    setProbe(a.databaseId, shared, 10);
    setProbe(a.databaseId, shared, 11);
    setProbe(b.databaseId, shared, 20);
    removeProbe(b.databaseId, gone);
    addProbe(a.databaseId, 3, ContentArray, 5);
    addProbe(b.databaseId, 4, SmallArray);
    ASSERT_TRUE(idle());
    sentByA.setDropKinds({});
    sentByB.setDropKinds({});

    EXPECT_EQ(synchroniseFromA(), Comm::SyncDone);
    EXPECT_TRUE(convergeWithin());
    EXPECT_EQ(describeDatabase(a.databaseId), QStringLiteral("1:0=11/@3 1:5=3/@1 3:0=4/@1"));
    // A second synchronisation finds nothing to exchange.
    sentByA.clear();
    EXPECT_EQ(synchroniseFromA(), Comm::SyncDone);
    EXPECT_EQ(sentByA.kinds(), (std::vector<int64_t>{Comm::StateRequest, Comm::ObjectExchange, Comm::SyncComplete}));
}

TEST_F(ReplicationTest, StepsBetweenEqualReplicasExchangeNothing)
{
    addProbe(a.databaseId, 1);
    ASSERT_TRUE(convergeWithin());
    Comm::DifferenceMap differences{{99, {}}};
    const QVariant peer(b.conduit.name());
    ASSERT_EQ(a.replication.requestStateDiff(peer, a.databaseId, differences), Comm::SyncDone);
    EXPECT_TRUE(differences.empty());
    EXPECT_EQ(a.replication.exchangeObjects(2000, peer, a.databaseId, differences), Comm::SyncDone);
    EXPECT_EQ(a.replication.completeSync(peer, a.databaseId), Comm::SyncDone);
}

TEST_F(ReplicationTest, StateDifferencesPickTheNewerSide)
{
    const Archive::ObjectId id = addProbe(a.databaseId, 1);
    ASSERT_TRUE(convergeWithin());
    sentByB.setDropKinds({Comm::CommitMessage});
    setProbe(b.databaseId, id, 2);
    setProbe(b.databaseId, id, 3);
    const Archive::ObjectId only = addProbe(b.databaseId, 9, SmallArray);
    ASSERT_TRUE(idle());
    sentByB.setDropKinds({});

    Comm::DifferenceMap differences;
    const QVariant peer(b.conduit.name());
    ASSERT_EQ(a.replication.requestStateDiff(peer, a.databaseId, differences), Comm::SyncDone);
    ASSERT_EQ(differences.size(), 2u);
    ASSERT_EQ(differences[ContentArray].size(), 1u);
    const Comm::SlotDiff &content = differences[ContentArray][0];
    EXPECT_EQ(content.index, id);
    EXPECT_EQ(content.localSequence, 1u);
    EXPECT_EQ(content.remoteSequence, 3u);
    EXPECT_FALSE(content.localNewer);
    ASSERT_EQ(differences[SmallArray].size(), 1u);
    EXPECT_EQ(differences[SmallArray][0].index, only);
    EXPECT_TRUE(differences[SmallArray][0].localEmpty);
    EXPECT_FALSE(differences[SmallArray][0].remoteEmpty);

    // A local change between the steps: the exchange is refused and nothing is sent.
    setProbe(a.databaseId, id, 50);
    EXPECT_EQ(a.replication.exchangeObjects(2000, peer, a.databaseId, differences), Comm::SyncLocalChanged);
    // The whole synchronisation starts again from the first step and succeeds: B's object has
    // sequence 3 against A's 2.
    EXPECT_EQ(synchroniseFromA(), Comm::SyncDone);
    EXPECT_TRUE(convergeWithin());
    EXPECT_EQ(archive_test::valueOf(Archive::getObject(ContentArray, id, a.databaseId)), 3);
}

// A commit here after the exchange request left and before the peer's reply arrived is newer
// than the copy the reply brings: it stands, the step reports the change, and the next round
// carries it to the peer.
TEST_F(ReplicationTest, ACommitMadeWhileTheExchangeReplyTravelsIsKept)
{
    const Archive::ObjectId id = addProbe(a.databaseId, 1);
    ASSERT_TRUE(convergeWithin());
    sentByB.setDropKinds({Comm::CommitMessage});
    setProbe(b.databaseId, id, 2);
    ASSERT_TRUE(idle());
    sentByB.setDropKinds({});

    Comm::DifferenceMap differences;
    const QVariant peer(b.conduit.name());
    ASSERT_EQ(a.replication.requestStateDiff(peer, a.databaseId, differences), Comm::SyncDone);
    ASSERT_EQ(differences[ContentArray].size(), 1u);
    EXPECT_FALSE(differences[ContentArray][0].localNewer);
    // A commits twice to the slot while B's reply, carrying B's older copy, is being sent.
    std::atomic<bool> committed{false};
    b.conduit.setFilter([&](const QByteArray &message) {
        if (kindOf(message) == Comm::ObjectExchangeReply && !committed.exchange(true)) {
            setProbe(a.databaseId, id, 40);
            setProbe(a.databaseId, id, 41);
        }
        return Comm::LocalMessageConduit::Fate();
    });
    EXPECT_EQ(a.replication.exchangeObjects(2000, peer, a.databaseId, differences), Comm::SyncLocalChanged);
    EXPECT_TRUE(committed.load());
    EXPECT_EQ(archive_test::valueOf(Archive::getObject(ContentArray, id, a.databaseId)), 41);

    b.conduit.setFilter(sentByB.filter());
    EXPECT_EQ(synchroniseFromA(), Comm::SyncDone);
    EXPECT_TRUE(convergeWithin());
    EXPECT_EQ(archive_test::valueOf(Archive::getObject(ContentArray, id, b.databaseId)), 41);
}

TEST_F(ReplicationTest, AnsweringSideWhoseSlotWentBackAbandonsTheExchange)
{
    const Archive::ObjectId id = addProbe(a.databaseId, 1);
    const Archive::ObjectId other = addProbe(a.databaseId, 2);
    ASSERT_TRUE(convergeWithin());
    sentByB.setDropKinds({Comm::CommitMessage});
    setProbe(b.databaseId, id, 20);
    setProbe(b.databaseId, id, 21);
    setProbe(b.databaseId, other, 22);
    ASSERT_TRUE(idle());
    sentByB.setDropKinds({});
    Comm::DifferenceMap differences;
    const QVariant peer(b.conduit.name());
    ASSERT_EQ(a.replication.requestStateDiff(peer, a.databaseId, differences), Comm::SyncDone);
    ASSERT_EQ(differences[ContentArray].size(), 2u);
    // B's slot goes back to sequence 2 of the 3 it reported (a stamped edit, as a synchronisation
    // applies one); its other slot stays where it was reported, at the edge.
    auto back = archive_test::probe(9);
    back->setId(id);
    ASSERT_TRUE(Archive::database(b.databaseId)
                    .handleRemoteEdit({{Archive::EditRecord::Modify, ContentArray, id,
                                        Archive::ConstObjectPtr(std::move(back), 2), 0, 99}},
                                      100));
    EXPECT_EQ(a.replication.exchangeObjects(2000, peer, a.databaseId, differences), Comm::SyncRemoteWentBack);
    EXPECT_EQ(describeDatabase(a.databaseId), QStringLiteral("1:0=1/@1 1:1=2/@1")) << "nothing applied";
    // A new synchronisation starts from the state as it is now.
    EXPECT_EQ(synchroniseFromA(), Comm::SyncDone);
    EXPECT_TRUE(convergeWithin());
    EXPECT_EQ(describeDatabase(a.databaseId), QStringLiteral("1:0=9/@2 1:1=22/@2"));
}

TEST_F(ReplicationTest, AnsweringSideHoldsItsCommitsUntilCompletion)
{
    const QVariant peer(b.conduit.name());
    Comm::DifferenceMap differences;
    ASSERT_EQ(a.replication.requestStateDiff(peer, a.databaseId, differences), Comm::SyncDone);
    ASSERT_TRUE(waitUntil([&] { return b.controller()->isHolding(); }));
    addProbe(b.databaseId, 1);
    const Archive::ObjectId id = addProbe(b.databaseId, 2);
    setProbe(b.databaseId, id, 3);
    ASSERT_TRUE(idle());
    EXPECT_EQ(sentByB.countOf(Comm::CommitMessage), 0u) << "parked while the peer synchronises";
    ASSERT_EQ(a.replication.exchangeObjects(2000, peer, a.databaseId, differences), Comm::SyncDone);
    ASSERT_EQ(a.replication.completeSync(peer, a.databaseId), Comm::SyncDone);
    EXPECT_TRUE(convergeWithin());
    EXPECT_FALSE(b.controller()->isHolding());
    // In the order they were made, right after the completion reply.
    const std::vector<int64_t> kinds = sentByB.kinds();
    const auto reply = std::find(kinds.begin(), kinds.end(), int64_t(Comm::SyncCompleteReply));
    ASSERT_NE(reply, kinds.end());
    EXPECT_EQ(std::count(reply, kinds.end(), int64_t(Comm::CommitMessage)), 3);
}

TEST_F(ReplicationTest, SilentPeerIsGivenUpAfterThreeAttempts)
{
    a.replication.setStepTimeoutMs(100);
    sentByA.setDropKinds({-1});
    EXPECT_EQ(synchroniseFromA(), Comm::SyncNoAnswer);
    EXPECT_EQ(sentByA.countOf(Comm::StateRequest), 3u);
    EXPECT_EQ(sentByA.countOf(Comm::ObjectExchange), 0u);
}

TEST_F(ReplicationTest, AbandonedSynchronisationReleasesTheHeldCommits)
{
    b.replication.setHoldLimitMs(1000);
    a.replication.setStepTimeoutMs(300);
    // The peer's state requests arrive, its exchanges and its completion never do.
    sentByA.setDropKinds({Comm::ObjectExchange, Comm::SyncComplete});
    addProbe(a.databaseId, 1, SmallArray);
    sentByA.dropNextCommits = 1;
    addProbe(a.databaseId, 2, SmallArray);
    ASSERT_TRUE(idle());
    EXPECT_EQ(synchroniseFromA(100), Comm::SyncNoAnswer);
    ASSERT_TRUE(b.controller()->isHolding());
    addProbe(b.databaseId, 7);
    // Short of the limit the commit stays held: the loop has looked at the holds once it waits
    // for its next look.
    b.clock.advanceMs(999);
    ASSERT_TRUE(b.clock.waitForWaiter(b.clock.nowMs() + Comm::Replication::HoldCheckIntervalMs));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(b.controller()->isHolding());
    EXPECT_EQ(Archive::objectCount(ContentArray, a.databaseId), 0u);
    // Without a completion the held commit still reaches A once the hold runs out.
    b.clock.advanceMs(1000);
    EXPECT_TRUE(waitUntil([&] { return Archive::objectCount(ContentArray, a.databaseId) == 1; }));
    EXPECT_FALSE(b.controller()->isHolding());
}

// A requester that gives up after B answered its state request tells B so: B sends what it held
// at once, without waiting for its hold limit (B's clock stands still here). A link whose
// requester gave up otherwise stood still for the whole limit, with the replica out of step.
TEST_F(ReplicationTest, AGivenUpSynchronisationEndsThePeersHoldAtOnce)
{
    a.replication.setStepTimeoutMs(300);
    // The state requests arrive, the exchanges never do.
    sentByA.setDropKinds({Comm::ObjectExchange});
    addProbe(a.databaseId, 1, SmallArray);
    sentByA.dropNextCommits = 1;
    addProbe(a.databaseId, 2, SmallArray);
    ASSERT_TRUE(idle());
    EXPECT_EQ(synchroniseFromA(100), Comm::SyncNoAnswer);
    EXPECT_EQ(sentByA.countOf(Comm::SyncComplete), 1u);
    EXPECT_TRUE(waitUntil([&] { return !b.controller()->isHolding(); }));
    addProbe(b.databaseId, 7);
    EXPECT_TRUE(waitUntil([&] { return Archive::objectCount(ContentArray, a.databaseId) == 1; }));
}

// B's small array holds two objects where A's holds three: B must refuse A's third object.
class RefusingReplicaTest : public ReplicationTest
{
protected:
    RefusingReplicaTest() { bSmallCapacity = 2; }
};

TEST_F(RefusingReplicaTest, RefusedObjectsAreReportedNotTakenForSuccess)
{
    sentByA.setDropKinds({Comm::CommitMessage});
    for (qint32 value : {1, 2, 3})
        addProbe(a.databaseId, value, SmallArray);
    ASSERT_TRUE(idle());
    sentByA.setDropKinds({});
    EXPECT_EQ(synchroniseFromA(), Comm::SyncRemoteFailed);
    EXPECT_EQ(Archive::objectCount(SmallArray, b.databaseId), 0u) << "rolled back whole";

    // The other way round A refuses B's objects it cannot hold.
    Comm::DifferenceMap differences;
    sentByB.setDropKinds({Comm::CommitMessage});
    const QVariant peer(a.conduit.name());
    ASSERT_EQ(b.replication.requestStateDiff(peer, b.databaseId, differences), Comm::SyncDone);
    EXPECT_EQ(b.replication.exchangeObjects(2000, peer, b.databaseId, differences), Comm::SyncLocalFailed);
}

TEST_F(RefusingReplicaTest, RefusedCommitIsLoggedAndNotReportedAsApplied)
{
    testing_support::LogCapture log;
    const Archive::ObjectId first = addProbe(a.databaseId, 1, SmallArray);
    const Archive::ObjectId second = addProbe(a.databaseId, 2, SmallArray);
    addProbe(a.databaseId, 3, SmallArray);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(waitUntil([&] { return log.contains("the peer's commit was refused"); }));
    EXPECT_EQ(describeDatabase(b.databaseId), QStringLiteral("3:0=1/@1 3:1=2/@1"));
    // One event per commit the replica took, none for the one it refused.
    std::lock_guard<std::mutex> guard(b.eventMutex);
    ASSERT_EQ(b.events.size(), 2u);
    EXPECT_EQ(b.events[0].first, Comm::RemoteEvent::Applied);
    EXPECT_EQ(b.events[0].second, (Comm::ChangeMap{{SmallArray, {first}}}));
    EXPECT_EQ(b.events[1].first, Comm::RemoteEvent::Applied);
    EXPECT_EQ(b.events[1].second, (Comm::ChangeMap{{SmallArray, {second}}}));
}

TEST_F(ReplicationTest, EditsOfArraysOutsideTheRemoteEditListAreRefused)
{
    testing_support::LogCapture log;
    a.replication.setRemoteEditArrays(a.databaseId, {SmallArray});
    // A's own edits of every array still reach B.
    const Archive::ObjectId content = addProbe(a.databaseId, 1);
    ASSERT_TRUE(convergeWithin());

    setProbe(b.databaseId, content, 9);
    addProbe(b.databaseId, 4, SmallArray);
    ASSERT_TRUE(idle());
    // The applied event is reported after the commit it follows, from the replication's thread.
    ASSERT_TRUE(waitUntil([&] { return Archive::objectCount(SmallArray, a.databaseId) == 1 && a.eventCount() >= 1; }));
    EXPECT_EQ(archive_test::valueOf(Archive::getObject(ContentArray, content, a.databaseId)), 1);
    EXPECT_TRUE(log.contains("the peer's commit of array 1 was refused")) << log.text();
    {
        std::lock_guard<std::mutex> guard(a.eventMutex);
        ASSERT_EQ(a.events.size(), 1u) << "only the small array's commit was applied";
        EXPECT_EQ(a.events[0].second.count(SmallArray), 1u);
    }

    // Synchronising from B offers its newer content object, which A refuses too.
    EXPECT_EQ(b.replication.synchronise(2000, QVariant(a.conduit.name()), b.databaseId), Comm::SyncRemoteFailed);
    EXPECT_EQ(archive_test::valueOf(Archive::getObject(ContentArray, content, a.databaseId)), 1);
    EXPECT_TRUE(log.contains("the peer's object of array 1 was refused")) << log.text();
    // A new object in the content array: its id change and its commit are both refused.
    const Archive::ObjectId added = addProbe(b.databaseId, 5);
    ASSERT_TRUE(idle());
    // Idle conduits do not yet mean that A has handled what it read: wait for its refusal.
    EXPECT_TRUE(waitUntil([&] { return log.contains("the peer's id change of array 1 was refused"); })) << log.text();
    EXPECT_FALSE(Archive::getObject(ContentArray, added, a.databaseId));
}

TEST_F(ReplicationTest, RegistryBuildsControllersOnlyWithAConduit)
{
    b.replication.detachConduit();
    EXPECT_EQ(b.controller(), nullptr);
    b.replication.setSending(b.databaseId, false);
    b.replication.enable(b.databaseId, a.conduit.name(), Comm::SynchroCallback());
    EXPECT_EQ(b.controller(), nullptr);
    // Messages for a stopped endpoint are dropped.
    addProbe(a.databaseId, 1);
    ASSERT_TRUE(idle());
    b.replication.attachConduit(&b.conduit);
    ASSERT_NE(b.controller(), nullptr);
    EXPECT_FALSE(b.controller()->isActive()) << "the stored sending flag";
    EXPECT_EQ(Archive::database(b.databaseId).controller(), b.controller().get());
    b.replication.disable(b.databaseId);
    EXPECT_EQ(b.controller(), nullptr);
    EXPECT_EQ(Archive::database(b.databaseId).controller(), nullptr);
    EXPECT_EQ(b.replication.synchronise(100, a.conduit.name(), b.databaseId), Comm::SyncLocalFailed);
    EXPECT_THROW(b.replication.registerDatabase(4242), Archive::archive_exception);
}

// A message for the pair's database as the peer would send it, built by the given writer.
QByteArray craftedMessage(const QUuid &uuid, const std::function<void(Comm::MessageOutImpl &)> &fields)
{
    Comm::MessageWriter writer;
    Comm::beginMessage(writer, uuid);
    fields(writer.out());
    return Comm::joinedMessage(writer.buffer());
}

void deliverTo(Comm::Replication &replication, const QByteArray &bytes, const QString &peer)
{
    Comm::ReceivedMessage message;
    Comm::loadReceivedData(message, bytes);
    replication.receiveMessage(message, QVariant(peer));
}

TEST_F(ReplicationTest, MalformedMessagesChangeNothing)
{
    const ProbeObject probe(5);
    struct Case
    {
        const char *what;
        std::function<void(Comm::MessageOutImpl &)> fields;
    };
    const Case cases[] = {
        {"record cut after its key",
         [](Comm::MessageOutImpl &out) { out << quint32(0) << quint32(7) << quint32(0x10000); }},
        {"record without terminator",
         [&](Comm::MessageOutImpl &out) {
             out << quint32(0) << quint32(7) << quint32(0x10000) << quint8(2) << quint32(1);
             Archive::writeObjectElement(out, &probe);
         }},
        {"added record holding no object",
         [](Comm::MessageOutImpl &out) {
             out << quint32(0) << quint32(7) << quint32(0x10000) << quint8(2) << quint32(1);
             Archive::writeObjectElement(out, nullptr);
             out << quint32(0xFFFFFFFF);
         }},
        {"unknown type code",
         [](Comm::MessageOutImpl &out) {
             out << quint32(0) << quint32(7) << quint32(0x10001) << quint8(2) << quint32(1) << quint16(60999)
                 << qint32(6);
             out << quint32(0xFFFFFFFF);
         }},
        {"good record then a bad one",
         [&](Comm::MessageOutImpl &out) {
             out << quint32(0) << quint32(7) << quint32(0x10000) << quint8(2) << quint32(1);
             Archive::writeObjectElement(out, &probe);
             out << quint32(0x10001) << quint8(2) << quint32(1) << quint16(60999) << qint32(6);
             out << quint32(0xFFFFFFFF);
         }},
        {"unknown kind", [](Comm::MessageOutImpl &out) { out << quint32(9) << quint32(7); }},
        {"reply nobody waits for",
         [](Comm::MessageOutImpl &out) { out << quint32(4) << quint32(77) << quint32(0xFFFFFFFF); }},
        {"kind without its fields", [](Comm::MessageOutImpl &out) { out << quint16(0); }},
        {"id change without its key", [](Comm::MessageOutImpl &out) { out << quint32(1); }},
    };
    for (const Case &test : cases)
        deliverTo(b.replication, craftedMessage(uuid, test.fields), a.conduit.name());
    // A well-formed commit behind them shows that they were all handled.
    deliverTo(b.replication,
              craftedMessage(uuid,
                             [&](Comm::MessageOutImpl &out) {
                                 out << quint32(0) << quint32(7) << quint32(0x30000) << quint8(2) << quint32(1);
                                 Archive::writeObjectElement(out, &probe);
                                 out << quint32(0xFFFFFFFF);
                             }),
              a.conduit.name());
    ASSERT_TRUE(waitUntil([&] { return b.eventCount() > 0; }));
    EXPECT_EQ(describeDatabase(b.databaseId), QStringLiteral("3:0=5/@1"));
    // The callback heard of the good commit alone: a dropped message reports nothing.
    std::lock_guard<std::mutex> guard(b.eventMutex);
    ASSERT_EQ(b.events.size(), 1u);
    EXPECT_EQ(b.events[0].first, Comm::RemoteEvent::Applied);
    EXPECT_EQ(b.events[0].second, (Comm::ChangeMap{{SmallArray, {0}}}));
}

TEST_F(ReplicationTest, RecordOfAnUnknownOperationIsSkippedAndNotReported)
{
    const ProbeObject probe(5);
    // An unknown operation carries no further field: the record after it is read and applied.
    deliverTo(b.replication,
              craftedMessage(uuid,
                             [&](Comm::MessageOutImpl &out) {
                                 out << quint32(0) << quint32(7) << quint32(0x10005) << quint8(9);
                                 out << quint32(0x30000) << quint8(2) << quint32(1);
                                 Archive::writeObjectElement(out, &probe);
                                 out << quint32(0xFFFFFFFF);
                             }),
              a.conduit.name());
    // A commit of unknown operations alone builds nothing and reports nothing.
    deliverTo(b.replication,
              craftedMessage(uuid,
                             [&](Comm::MessageOutImpl &out) {
                                 out << quint32(0) << quint32(7) << quint32(0x10006) << quint8(0)
                                     << quint32(0xFFFFFFFF);
                             }),
              a.conduit.name());
    // A last commit shows that both before it were handled.
    deliverTo(b.replication,
              craftedMessage(uuid,
                             [&](Comm::MessageOutImpl &out) {
                                 out << quint32(0) << quint32(7) << quint32(0x30001) << quint8(2) << quint32(1);
                                 Archive::writeObjectElement(out, &probe);
                                 out << quint32(0xFFFFFFFF);
                             }),
              a.conduit.name());
    ASSERT_TRUE(waitUntil([&] { return b.eventCount() == 2; }));
    EXPECT_EQ(describeDatabase(b.databaseId), QStringLiteral("3:0=5/@1 3:1=5/@1"));
    EXPECT_FALSE(waitUntil([&] { return b.eventCount() > 2; }, 100));
    std::lock_guard<std::mutex> guard(b.eventMutex);
    EXPECT_EQ(b.events[0].second, (Comm::ChangeMap{{SmallArray, {0}}}));
    EXPECT_EQ(b.events[1].second, (Comm::ChangeMap{{SmallArray, {1}}}));
}

TEST_F(ReplicationTest, FullQueueHoldsTheConduitThreadAndStopHandlesWhatIsQueued)
{
    // B's callback runs on its "CommSynchro" thread: the first commit holds the thread there.
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool open = false;
    std::atomic<int> handled{0};
    b.replication.enable(b.databaseId, a.conduit.name(),
                         [&](uint32_t, const Comm::ChangeMap &, Comm::RemoteEvent, const QVariant &) {
                             std::unique_lock<std::mutex> lock(gateMutex);
                             gateChanged.wait_for(lock, std::chrono::seconds(10), [&] { return open; });
                             ++handled;
                         });
    b.replication.setSending(b.databaseId, true);
    const ProbeObject probe(1);
    auto commitOf = [&](quint32 key) {
        return craftedMessage(uuid, [&](Comm::MessageOutImpl &out) {
            out << quint32(0) << quint32(7) << key << quint8(2) << quint32(1);
            Archive::writeObjectElement(out, &probe);
            out << quint32(0xFFFFFFFF);
        });
    };
    deliverTo(b.replication, commitOf(0x10000), a.conduit.name());
    // Four wait; the fifth blocks its caller until the thread takes one.
    for (quint32 index = 1; index <= 4; ++index)
        deliverTo(b.replication, commitOf(0x10000 + index), a.conduit.name());
    std::atomic<bool> fifthQueued{false};
    std::thread conduitThread([&] {
        deliverTo(b.replication, commitOf(0x10005), a.conduit.name());
        fifthQueued = true;
    });
    EXPECT_FALSE(waitUntil([&] { return fifthQueued.load(); }, 200));
    {
        std::lock_guard<std::mutex> guard(gateMutex);
        open = true;
    }
    gateChanged.notify_all();
    conduitThread.join();
    EXPECT_TRUE(fifthQueued.load());

    // Two messages queued behind a held thread are both handled before the stop returns.
    ASSERT_TRUE(waitUntil([&] { return handled.load() == 6; }));
    {
        std::lock_guard<std::mutex> guard(gateMutex);
        open = false;
    }
    for (quint32 index = 6; index <= 8; ++index)
        deliverTo(b.replication, commitOf(0x10000 + index), a.conduit.name());
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard<std::mutex> guard(gateMutex);
        open = true;
        gateChanged.notify_all();
    });
    b.replication.detachConduit();
    opener.join();
    EXPECT_EQ(handled.load(), 9);
    EXPECT_EQ(Archive::objectCount(ContentArray, b.databaseId), 9u);
}

// The link is cut while A's writer commits and rebuilt while it goes on: the commits B missed
// make it refuse what follows. B logs the refusals once per burst, asks for one synchronisation
// and converges once the writer stops; a synchronisation run meanwhile returns within its bound.
// The writer waits while B holds MaxBacklog messages undelivered, as it would on a real link
// whose buffers are full: the in-process link has no bound, and a writer that outran B on a busy
// machine left it more to drain after the stop than the wait allows.
TEST_F(ReplicationTest, ALinkCutAndRebuiltWhileAWriterCommits)
{
    constexpr size_t MaxBacklog = 2000;
    std::vector<Archive::ObjectId> ids;
    for (qint32 value = 1; value <= 8; ++value)
        ids.push_back(addProbe(a.databaseId, value));
    ASSERT_TRUE(convergeWithin());
    testing_support::LogCapture log;
    Writer writer(a.databaseId, ids, [&] { return b.conduit.pendingCount() < MaxBacklog; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    a.conduit.disconnect();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Comm::LocalMessageConduit::connect(a.conduit, b.conduit);
    // A hundred commits over the rebuilt link, however long they take.
    const int reconnectedAt = writer.commits();
    ASSERT_TRUE(waitUntil([&] { return writer.commits() >= reconnectedAt + 100; }, 20000));

    // Three attempts of three steps, each bounded by its time-out: the time it takes against that
    // bound is a benchmark (bench/comm/ReplicationBench.cpp).
    const auto started = std::chrono::steady_clock::now();
    const int result = synchroniseFromA(stepTimeoutMs);
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    writer.stop();
    const size_t backlog = b.conduit.pendingCount();
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_GT(writer.commits(), 100);
    EXPECT_EQ(writer.error(), std::string());
    EXPECT_TRUE(convergeWithin(15000));
    // No commit the writer saw succeed is lost to the synchronisation: both replicas hold the last.
    for (size_t index = 0; index < ids.size(); ++index) {
        for (Archive::DatabaseId databaseId : {a.databaseId, b.databaseId}) {
            const Archive::ConstObjectPtr probe = Archive::getObject(ContentArray, ids[index], databaseId);
            ASSERT_TRUE(probe);
            EXPECT_EQ(probe.as<ProbeObject>()->value, writer.lastValues()[index]) << "object " << ids[index];
        }
    }
    const auto convergedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stopped).count();
    const size_t refusals = linesContaining(log, "refused");
    EXPECT_LE(refusals, 20u) << log.text().substr(0, 4000);
    std::printf("%d commits (%d refused), synchronise %d in %lld ms, %zu undelivered at the stop, converged in %lld "
                "ms, %zu refusal lines, %zu log lines\n",
                writer.commits(), writer.refusedCommits(), result, static_cast<long long>(tookMs), backlog,
                static_cast<long long>(convergedMs), refusals, log.lines().size());
}

// A send that blocks (a link whose buffers are full) holds the send lock: a step waits for it no
// longer than its time-out, and gives up while the send is still blocked.
TEST_F(ReplicationTest, AStepWaitsForABusySendLockNoLongerThanItsTimeOut)
{
    const Archive::ObjectId id = addProbe(a.databaseId, 1);
    ASSERT_TRUE(convergeWithin());
    std::atomic<bool> sending{false};
    std::atomic<bool> blocking{true};
    std::atomic<bool> released{false};
    std::atomic<bool> sendEnded{false};
    a.conduit.setFilter([&](const QByteArray &message) {
        if (kindOf(message) == Comm::CommitMessage && blocking.load()) {
            sending = true;
            // Blocked until the test lets it go (at most 30 s, against a hang).
            for (int i = 0; i < 3000 && !released.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            sendEnded = true;
        }
        return Comm::LocalMessageConduit::Fate();
    });
    std::thread committer([&] { setProbe(a.databaseId, id, 2); });
    ASSERT_TRUE(waitUntil([&] { return sending.load(); }));
    blocking = false;
    a.replication.setStepTimeoutMs(300);
    Comm::DifferenceMap differences;
    EXPECT_EQ(a.replication.requestStateDiff(QVariant(b.conduit.name()), a.databaseId, differences),
              Comm::SyncNoAnswer);
    EXPECT_FALSE(sendEnded.load()) << "the step waited for the send instead of its time-out";
    released = true;
    committer.join();
    EXPECT_TRUE(convergeWithin());
}

} // namespace
