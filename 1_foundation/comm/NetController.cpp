/*
 * Replicates one database with one peer. Local commits and id changes are written into messages,
 * queued in m_outbox and sent under a re-entrant send lock; received ones are read into edit
 * records and applied. To bring two replicas into step, one side runs requestStateDiff,
 * exchangeObjects and completeSync, each building on the one before, and waits for each reply with
 * the send lock held. The other side answers without that lock, and from the state request until
 * the completion parks its own messages in m_held, so that they follow the exchange.
 */
#include "comm/NetController.h"

#include "comm/MessageConduit.h"
#include "comm/MessageKind.h"
#include "comm/ReceivedMessage.h"
#include "comm/Replication.h"
#include "comm/ReplicationCodec.h"
#include "comm/ReplicationKey.h"
#include "comm/SyncResult.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/Array.h"
#include "archive/Database.h"
#include "archive/EditRecord.h"
#include "os/threads/Clock.h"
#include "vortan_core/Check.h"
#include "vortan_core/Log.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace Comm {

namespace {

using namespace ReplicationCodec;

// Gives the commit time under which exchanged objects are applied; each of their records also
// carries its own stamp. Unsigned 32 bits hold the seconds until the year 2106.
uint32_t nowSeconds()
{
    return uint32_t(QDateTime::currentSecsSinceEpoch());
}

// A received object for a slot of the replica: the record the database applies. A null object
// empties the slot (expected sequence one below the one that emptied it on the peer).
Archive::EditRecord recordFor(Archive::ArrayId arrayId, Archive::ObjectId index, bool localHoldsObject,
                              std::unique_ptr<Archive::ObjectBase> object, uint32_t sequence, uint32_t stamp)
{
    Archive::EditRecord record;
    record.arrayId = arrayId;
    record.objectId = index;
    record.stamp = stamp;
    if (object) {
        // The id is set while the object can still be changed; after that it goes into a shared
        // pointer to const owned by the record. Whether the slot is filled here decides between
        // Modify and Add, whatever the peer's slot held before.
        object->setId(index);
        record.kind = localHoldsObject ? Archive::EditRecord::Modify : Archive::EditRecord::Add;
        record.payload =
            Archive::ConstObjectPtr(std::shared_ptr<const Archive::ObjectBase>(std::move(object)), sequence);
    } else {
        record.kind = Archive::EditRecord::Remove;
        // A slot the peer emptied at sequence 8 gives a record that expects 7.
        record.expectedSequence = sequence - 1;
    }
    return record;
}

// The difference found for a slot in the first step, null when the slot had none.
const SlotDiff *findDiff(const DifferenceMap &differences, uint32_t arrayId, uint32_t index)
{
    // The binary search needs each array's differences in ascending index order, which
    // requestStateDiff keeps by adding them as the slots are listed. With entries for slots 3, 7
    // and 9, a search for 5 lands on 7, and the index test turns that into null. The result points
    // into the map and is valid while the map is left unchanged.
    const auto array = differences.find(arrayId);
    if (array == differences.end())
        return nullptr;
    const auto found = std::lower_bound(array->second.begin(), array->second.end(), index,
                                        [](const SlotDiff &diff, uint32_t wanted) { return diff.index < wanted; });
    return found != array->second.end() && found->index == index ? &*found : nullptr;
}

} // namespace

// Takes the permit for the calling thread; m_mutex must be held. The owner may take it again,
// which raises the depth, so two takes need two gives before another thread gets in. This lets a
// hook that runs on the thread of a step, as from the change callback, pass.
bool NetController::SendPermit::takeLocked()
{
    const std::thread::id self = std::this_thread::get_id();
    if (m_depth > 0 && m_owner != self)
        return false;
    m_owner = self;
    ++m_depth;
    return true;
}

bool NetController::SendPermit::tryTake()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return takeLocked();
}

bool NetController::SendPermit::takeWithin(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::thread::id self = std::this_thread::get_id();
    // The predicate lets the owner through at once, so a nested take does not wait for itself.
    // After a time-out takeLocked looks again under the same mutex and decides the result; a
    // negative time-out counts as zero.
    m_free.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                    [&] { return m_depth == 0 || m_owner == self; });
    return takeLocked();
}

void NetController::SendPermit::take()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::thread::id self = std::this_thread::get_id();
    // Waits without a limit, which the destructor needs: it must not go on while another thread is
    // still sending.
    m_free.wait(lock, [&] { return m_depth == 0 || m_owner == self; });
    takeLocked();
}

void NetController::SendPermit::give()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // A give from a thread that does not own the permit changes nothing, so it cannot end
        // another thread's hold.
        if (m_depth == 0 || m_owner != std::this_thread::get_id())
            return;
        if (--m_depth > 0)
            return;
        m_owner = std::thread::id();
    }
    // Woken after the mutex is free, so that the waiters do not run straight into it. The first to
    // get in takes the permit; the others find it taken and wait on.
    m_free.notify_all();
}

// Holds the send lock for a scope; letting go sends what the outbox collected meanwhile.
//
// Every hold is bounded, so that a synchronisation keeps to its time-outs while a writer commits
// at full speed: a step waits for the lock at most its time-out; a hook only tries, and not at
// all while a step waits; each flush sends what the outbox held when it began. What a writer
// adds faster than the link takes it is left to the "CommSynchro" thread (requestFlush) after
// a few rounds, rather than keeping the holder sending for as long as the writer writes.
class NetController::SendLock
{
public:
    // A hook's hold: only when free and no step waits.
    explicit SendLock(NetController &controller) : m_controller(controller)
    {
        // The waiter count is read before the try, so that a stream of hooks does not keep taking
        // the lock ahead of a step. Giving up loses no message: sendOrHold has already put it in
        // the outbox.
        if (m_controller.m_lockWaiters.load() > 0 || !m_controller.m_sendLock.tryTake())
            return;
        m_owned = true;
        m_controller.flushOutbox();
    }
    // A step's or an answer's hold: waits at most timeoutMs, for the lock and for sending what
    // the outbox holds before the step's own message. A backlog that does not go out within that
    // time fails the hold, and the synchro thread sends the rest.
    SendLock(NetController &controller, int timeoutMs) : m_controller(controller)
    {
        // The deadline is set before the wait, so waiting and flushing share one time-out: of 5000
        // ms, 2000 spent waiting leave 3000 for the backlog.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        // Raised before the wait begins: new hooks then stand back, and a hook that is flushing in
        // its destructor stops after the current round.
        ++m_controller.m_lockWaiters;
        m_owned = m_controller.m_sendLock.takeWithin(timeoutMs);
        --m_controller.m_lockWaiters;
        if (m_owned && !m_controller.flushOutbox(deadline)) {
            // The unsent part of the backlog is back in the outbox in its order, so the step can
            // fail without losing it.
            m_controller.m_sendLock.give();
            m_owned = false;
        }
        if (!m_owned)
            m_controller.m_replication.requestFlush();
        m_step = true;
    }
    ~SendLock()
    {
        if (!m_owned)
            return;
        if (m_step) {
            // What the hooks collected while a step held the lock is sent by a waiting step or
            // the synchro thread, so that the step returns within its time-out.
            m_controller.m_sendLock.give();
            if (m_controller.m_lockWaiters.load() == 0)
                m_controller.m_replication.requestFlush();
            return;
        }
        // A hook that found the lock taken left its message in the outbox for us. One that
        // comes after the last flush but before the release finds the lock free again below.
        for (int round = 0;; ++round) {
            // Rounds 0, 1 and 2 make at most three flushes before the rest is handed over. The
            // outbox is looked at after the lock is free: if it were looked at before, a hook
            // could queue its message after the look, fail to get the lock, and leave the message
            // with nobody to send it.
            m_controller.flushOutbox();
            m_controller.m_sendLock.give();
            {
                std::lock_guard<std::mutex> guard(m_controller.m_outboxMutex);
                if (m_controller.m_outbox.empty())
                    return;
            }
            if (round == MaxFlushRounds || m_controller.m_lockWaiters.load() > 0) {
                // A waiting step flushes when it takes the lock; otherwise the synchro thread does.
                if (m_controller.m_lockWaiters.load() == 0)
                    m_controller.m_replication.requestFlush();
                return;
            }
            // A SendLock that took the lock in between flushes the outbox itself, so nothing is
            // left to do here.
            if (!m_controller.m_sendLock.tryTake())
                return;
        }
    }
    SendLock(const SendLock &) = delete;
    SendLock &operator=(const SendLock &) = delete;

    bool owned() const { return m_owned; }

private:
    static constexpr int MaxFlushRounds = 2;
    NetController &m_controller;
    bool m_owned = false;
    bool m_step = false;
};

NetController::NetController(Replication &replication, Archive::DatabaseId databaseId, const QVariant &peer,
                             SynchroCallback callback)
    : m_replication(replication), m_databaseId(databaseId), m_peer(peer), m_callback(std::move(callback))
{
    // Read once and kept, because each message starts with this UUID.
    m_uuid = Archive::database(databaseId).uuid();
}

NetController::~NetController()
{
    // Comes before the send lock is taken: it wakes the waiting steps, which then let go of the
    // lock instead of holding it for the rest of their time-outs.
    shutDown();
    // Waits for a step or a flush that still runs.
    m_sendLock.take();
    {
        std::lock_guard<std::mutex> guard(m_heldMutex);
        m_held.clear();
    }
    m_sendLock.give();
}

void NetController::shutDown()
{
    // Set before the events: a step that wakes tests this flag in sendAndWait and gives up. The
    // mutex keeps the map unchanged while it is walked.
    m_shutDown.store(true);
    std::lock_guard<std::mutex> guard(m_pendingMutex);
    for (auto &pending : m_pendingRxData)
        pending.second->event.set();
}

Archive::Database &NetController::database() const
{
    return Archive::database(m_databaseId);
}

// ---- Commits and ids (committing thread) ----

void NetController::beginCommit(uint32_t commitTime)
{
    // Closed first, so that on an inactive or shut down controller the record hooks and endCommit
    // of this commit do nothing. The records go into m_commitWriter between beginCommit and
    // endCommit without a lock, so only one commit may be open at a time.
    m_commitOpen = false;
    if (!m_active.load() || m_shutDown.load())
        return;
    m_commitOpen = true;
    m_commitBroken = false;
    beginMessage(m_commitWriter, m_uuid);
    writeCommitHead(m_commitWriter.out(), commitTime);
}

void NetController::markCommitBroken(const char *reason, Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    // Only the first reason is logged. Later records are skipped and endCommit throws the message
    // away, since a commit that lacks a record would bring the peer only a part of the change.
    if (!m_commitBroken)
        logMessage(LogPriorities::Error, "Replication of a commit dropped: %s (array %u, object %u)", reason, arrayId,
                   objectId);
    m_commitBroken = true;
}

namespace {

uint32_t keyOf(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    uint32_t key = 0;
    // Array id and object id share one 32-bit key. A pair that does not fit becomes an exception,
    // so that the record writers can make the key in the middle of a call and handle the failure
    // in one place.
    if (!ReplicationKey::make(arrayId, objectId, key))
        throw std::range_error("id without a replication key");
    return key;
}

} // namespace

void NetController::writeObjectRecord(Archive::ArrayId arrayId, const Archive::ConstObjectPtr &object,
                                      RecordOperation operation)
{
    if (!m_commitOpen || m_commitBroken)
        return;
    if (!object) {
        markCommitBroken("changed slot without an object", arrayId, Archive::INVALID_OBJECT);
        return;
    }
    try {
        // The key is made before anything is written, but writing the object can still fail
        // halfway, which is why a failure here breaks the whole commit.
        ReplicationCodec::writeObjectRecord(m_commitWriter.out(), keyOf(arrayId, object->id()), operation,
                                            object.sequence(), object.get());
    } catch (const std::range_error &) {
        // Caught apart because a range_error is a std::exception too, and the handler below would
        // log its text without saying that the key was the trouble.
        markCommitBroken("id too large for a replication key", arrayId, object->id());
    } catch (const std::exception &error) {
        // The record is half written: the message cannot be sent.
        markCommitBroken(error.what(), arrayId, object->id());
    }
}

void NetController::objectModified(Archive::ArrayId arrayId, const Archive::ConstObjectPtr &object)
{
    writeObjectRecord(arrayId, object, RecordModified);
}

void NetController::objectAdded(Archive::ArrayId arrayId, const Archive::ConstObjectPtr &object)
{
    writeObjectRecord(arrayId, object, RecordAdded);
}

void NetController::objectRemoved(Archive::ArrayId arrayId, Archive::ObjectId objectId, uint32_t sequence)
{
    if (!m_commitOpen || m_commitBroken)
        return;
    try {
        // The sequence travels unchanged and becomes expectedSequence of the Remove record in
        // applyRemoteCommit. An exchange carries the emptied slot's own sequence instead, from
        // which recordFor subtracts one.
        writeRemovedRecord(m_commitWriter.out(), keyOf(arrayId, objectId), sequence);
    } catch (const std::range_error &) {
        markCommitBroken("id too large for a replication key", arrayId, objectId);
    }
}

void NetController::endCommit()
{
    if (!m_commitOpen)
        return;
    m_commitOpen = false;
    if (m_commitBroken) {
        resetMessage(m_commitWriter);
        return;
    }
    // Without the end marker the receiver takes the commit for cut short and drops it. A commit
    // without records is sent too, and the receiver ignores it.
    writeEndOfList(m_commitWriter.out());
    sendOrHold(m_commitWriter);
    resetMessage(m_commitWriter);
}

void NetController::abortCommit()
{
    m_commitOpen = false;
    // Nothing was queued yet, so dropping the buffer is enough to keep the aborted commit from the
    // peer.
    resetMessage(m_commitWriter);
}

void NetController::sendIdChange(MessageKind kind, Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    if (!m_active.load() || m_shutDown.load())
        return;
    uint32_t key = 0;
    if (!ReplicationKey::make(arrayId, objectId, key)) {
        logMessage(LogPriorities::Error, "Replication of an id change dropped: id too large (array %u, object %u)",
                   arrayId, objectId);
        return;
    }
    // A writer of its own, because m_commitWriter may hold a half-built commit at this moment. The
    // id change is queued at once and so goes out ahead of that commit.
    MessageWriter writer;
    beginMessage(writer, m_uuid);
    writeIdChange(writer.out(), kind, key);
    sendOrHold(writer);
}

void NetController::idAllocated(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    sendIdChange(IdAllocatedMessage, arrayId, objectId);
}

void NetController::idReleased(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    sendIdChange(IdReleasedMessage, arrayId, objectId);
}

void NetController::sendOrHold(MessageWriter &writer)
{
    // A stream that is no longer open marks a message that failed while it was written; it is
    // dropped here rather than sent cut short.
    if (!writer.out().isOpen()) {
        logMessage(LogPriorities::Error, "Replication message of database %u could not be built", m_databaseId);
        return;
    }
    auto message = std::make_unique<BlockBuffer>();
    // Swapping leaves the writer with the new, empty buffer, so the caller can reuse it while the
    // message waits.
    message->swap(writer.buffer());
    {
        std::lock_guard<std::mutex> guard(m_outboxMutex);
        // Queued before the lock is tried, so that a holder that is just letting go finds the
        // message. The order in the outbox is the order of sending.
        m_outbox.push_back(std::move(message));
    }
    // Whoever holds the send lock sends the outbox when it lets go.
    SendLock lock(*this);
}

// Sends the outbox in order, or moves it to m_held while a synchronisation of the peer holds
// messages back. The caller must hold the send lock, which keeps two flushes from mixing their
// messages and guards m_parkedWriter. Returns false when the deadline passed with messages left;
// without a deadline it goes through all it took.
bool NetController::flushOutbox(std::optional<std::chrono::steady_clock::time_point> deadline)
{
    // A completed synchronisation's held messages go first: they are older than the outbox's.
    releaseHeld(true);
    std::deque<std::unique_ptr<BlockBuffer>> messages;
    {
        std::lock_guard<std::mutex> guard(m_outboxMutex);
        // Swapped out in one go, so that the outbox mutex is free during the sending and
        // committing threads can go on queueing. What they add now belongs to the next flush.
        messages.swap(m_outbox);
    }
    for (auto message = messages.begin(); message != messages.end(); ++message) {
        if (deadline && std::chrono::steady_clock::now() >= *deadline) {
            // What a writer added faster than the link took it waits, in order, before what was
            // added meanwhile.
            std::lock_guard<std::mutex> guard(m_outboxMutex);
            m_outbox.insert(m_outbox.begin(), std::make_move_iterator(message),
                            std::make_move_iterator(messages.end()));
            return false;
        }
        {
            std::lock_guard<std::mutex> guard(m_heldMutex);
            // Asked anew for each message, since a state request may be answered on another thread
            // while this one sends; from then on the rest is parked.
            if (m_holding) {
                m_held.push_back(std::move(*message));
                continue;
            }
        }
        sendParked(std::move(*message));
    }
    return true;
}

void NetController::flushPending()
{
    // Taking the lock and letting it go do the whole work. If the lock is busy nothing is sent
    // here, and the holder sees to the outbox.
    SendLock lock(*this);
}

void NetController::sendParked(std::unique_ptr<BlockBuffer> message)
{
    if (m_shutDown.load())
        return;
    // The conduit wants a writer whose stream is open, so a message is begun just for that. The
    // swap then puts the finished blocks in its place, and the buffer with only the UUID goes away
    // with message.reset().
    beginMessage(m_parkedWriter, m_uuid);
    m_parkedWriter.buffer().swap(*message);
    message.reset();
    sendNow(m_peer, m_parkedWriter);
    resetMessage(m_parkedWriter);
}

bool NetController::sendNow(const QVariant &peer, MessageWriter &writer)
{
    // Takes no lock of its own: steps and parked messages get here with the send lock held, while
    // the answers send without it, so that an answer can go out while a step on this side waits
    // for its own reply.
    MessageConduit *conduit = m_replication.conduit();
    if (!conduit || !m_replication.isRunning() || m_shutDown.load())
        return false;
    return conduit->send(peer, writer);
}

// Ends the hold and sends the parked messages in order. With completed set it acts only after
// answerSyncComplete has asked for the release; otherwise it ends whatever hold is open. The
// caller must hold the send lock, because the sending goes through m_parkedWriter. Returns how
// many messages were taken, zero when there was no hold to end.
size_t NetController::releaseHeld(bool completed)
{
    std::vector<std::unique_ptr<BlockBuffer>> held;
    {
        // Decided under the held lock: a state request that came meanwhile holds anew.
        std::lock_guard<std::mutex> guard(m_heldMutex);
        if (completed ? !m_releaseWanted : !m_holding)
            return 0;
        m_holding = false;
        m_releaseWanted = false;
        // Taken out under the mutex but sent after it is free, so that a slow link does not keep
        // the answer to a state request waiting.
        held.swap(m_held);
    }
    for (auto &message : held)
        sendParked(std::move(message));
    return held.size();
}

bool NetController::isHolding()
{
    std::lock_guard<std::mutex> guard(m_heldMutex);
    // A hold whose release is already asked for does not count: the next flush ends it, and it
    // must not be logged as abandoned.
    return m_holding && !m_releaseWanted;
}

void NetController::releaseAbandonedHold(uint64_t nowMs, uint64_t holdLimitMs)
{
    // Steps and answers hold the send lock only briefly or while they wait for a reply; skip
    // this round rather than wait.
    SendLock lock(*this);
    // Taking the lock has already moved the outbox to m_held, so the release sends both in order.
    // Each state request and exchange restarts the time: with the last one at 100000 and a limit
    // of 60000, the hold ends at the first call from 160000 on.
    if (!lock.owned() || nowMs - m_lastSyncRequestMs.load() < holdLimitMs || !isHolding())
        return;
    const size_t held = releaseHeld(false);
    debugPrintf("Synchronisation of database %u abandoned by the peer: sent %zu held messages\n", m_databaseId, held);
}

void NetController::setRemoteEditArrays(std::optional<std::set<Archive::ArrayId>> arrays)
{
    std::lock_guard<std::mutex> guard(m_remoteEditMutex);
    // Without a set the peer may edit every array; with an empty set it may edit none.
    m_remoteEditArrays = std::move(arrays);
}

bool NetController::acceptsRemoteEdit(Archive::ArrayId arrayId, const char *what) const
{
    {
        // The set is read both by the thread that applies received messages and by the thread of a
        // synchronising step, hence the mutex. It is free again before the refusal is logged.
        std::lock_guard<std::mutex> guard(m_remoteEditMutex);
        if (!m_remoteEditArrays || m_remoteEditArrays->count(arrayId))
            return true;
    }
    logMessage(LogPriorities::Warning, "Replication of database %u: the peer's %s of array %u was refused",
               m_databaseId, what, arrayId);
    return false;
}

void NetController::report(const ChangeMap &changes, RemoteEvent event, const QVariant &peer)
{
    // Runs with the send lock held during an exchange step, and with the edit lock held while an
    // exchange is answered, so a callback must not wait for another thread that needs either.
    if (m_callback)
        m_callback(m_databaseId, changes, event, peer);
}

// ---- Received commits and ids ("CommSynchro" thread) ----

void NetController::applyRemoteCommit(ReceivedMessage &message, const QVariant &peer)
{
    // The callback learns, with an empty change map, that a commit came but was not applied. Id
    // changes on an inactive controller are dropped without a report.
    if (!m_active.load()) {
        report(ChangeMap(), RemoteEvent::NotApplied, peer);
        return;
    }
    std::vector<Archive::EditRecord> records;
    ChangeMap changes;
    uint32_t commitTime = 0;
    // All records are collected before the first is applied, so a message that is cut short or
    // unreadable at its last record leaves the replica untouched.
    try {
        InStream &in = message.in();
        commitTime = readWord(in);
        for (;;) {
            const uint32_t key = readWord(in);
            // Tested before the key is used, because what is read from a stream that has closed
            // need not be a key.
            if (!in.isOpen()) {
                logMessage(LogPriorities::Warning, "Replicated commit of database %u dropped: cut short", m_databaseId);
                return;
            }
            if (key == EndOfList)
                break;
            const Archive::ArrayId arrayId = ReplicationKey::arrayIdOf(key);
            const Archive::ObjectId objectId = ReplicationKey::objectIdOf(key);
            CommitRecord received = readRecordAfterKey(in);
            if (received.operation == RecordModified || received.operation == RecordAdded) {
                if (!received.object)
                    throw std::runtime_error("commit record without an object");
                received.object->setId(objectId);
                Archive::EditRecord record;
                record.kind =
                    received.operation == RecordModified ? Archive::EditRecord::Modify : Archive::EditRecord::Add;
                record.arrayId = arrayId;
                record.objectId = objectId;
                record.payload = Archive::ConstObjectPtr(
                    std::shared_ptr<const Archive::ObjectBase>(std::move(received.object)), received.sequence);
                records.push_back(std::move(record));
                changes[arrayId].insert(objectId);
            } else if (received.operation == RecordRemoved) {
                Archive::EditRecord record;
                record.kind = Archive::EditRecord::Remove;
                record.arrayId = arrayId;
                record.objectId = objectId;
                record.expectedSequence = received.sequence;
                records.push_back(std::move(record));
                changes[arrayId].insert(objectId);
            }
            // Any other operation carries no further field and builds no record.
            if (!in.isOpen()) {
                logMessage(LogPriorities::Warning, "Replicated commit of database %u dropped: cut short", m_databaseId);
                return;
            }
        }
    } catch (const std::exception &error) {
        logMessage(LogPriorities::Warning, "Replicated commit of database %u dropped: %s", m_databaseId, error.what());
        return;
    }
    if (records.empty())
        return;
    // A commit that touches an array the peer may not edit is refused whole.
    for (const Archive::EditRecord &record : records) {
        if (!acceptsRemoteEdit(record.arrayId, "commit"))
            return;
    }
    // A refused commit leaves the replica as it was: nothing was applied, so nothing is reported
    // as applied. The synchronisation heals the difference.
    Archive::Database::RemoteEditRefusal refusal;
    if (!database().handleRemoteEdit(std::move(records), commitTime, &refusal)) {
        noteRefusal(refusal, peer);
        return;
    }
    // An applied commit ends a burst only after the quiet spell. One that succeeds sooner leaves
    // the burst open, so commits that are refused and applied in turn do not log a summary each
    // time.
    const uint64_t nowMs = m_replication.clock().nowMs();
    if (m_refusals.count > 0 && nowMs - m_refusals.lastMs >= RefusalQuietMs)
        endRefusalBurst(true);
    report(changes, RemoteEvent::Applied, peer);
}

void NetController::noteRefusal(const Archive::Database::RemoteEditRefusal &refusal, const QVariant &peer)
{
    const uint64_t nowMs = m_replication.clock().nowMs();
    // A refusal after a quiet spell starts a new burst.
    if (m_refusals.count > 0 && nowMs - m_refusals.lastMs >= RefusalQuietMs)
        endRefusalBurst(false);
    // The first refusal of a burst is logged with its reason. Later ones only count, with one line
    // whenever RefusalReportIntervalMs has passed since the last line.
    if (m_refusals.count++ == 0) {
        m_refusals.firstReason = refusal.reason;
        m_refusals.loggedMs = nowMs;
        logMessage(LogPriorities::Error, "Replication of database %u: the peer's commit was refused (%s)%s",
                   m_databaseId, refusal.reason.c_str(),
                   refusal.outOfStep ? "; asking for a state synchronisation" : "");
    } else if (nowMs - m_refusals.loggedMs >= RefusalReportIntervalMs) {
        m_refusals.loggedMs = nowMs;
        logMessage(LogPriorities::Error,
                   "Replication of database %u: %llu commits of the peer refused so far (first: %s)", m_databaseId,
                   static_cast<unsigned long long>(m_refusals.count), m_refusals.firstReason.c_str());
    }
    // The quiet spell is measured from the latest refusal, so this is set only after the test
    // above has used the old value.
    m_refusals.lastMs = nowMs;
    // One synchronisation repairs every commit refused before it: the replication coalesces the
    // requests of a burst.
    if (refusal.outOfStep)
        m_replication.requestSynchronisation(m_databaseId, peer);
}

void NetController::endRefusalBurst(bool backInStep)
{
    // A single refusal was already logged in full, so a summary is written only from two on.
    // Emptying the record makes the next refusal a first one again.
    if (m_refusals.count > 1)
        logMessage(LogPriorities::Error, "Replication of database %u: %llu commits of the peer refused (first: %s)%s",
                   m_databaseId, static_cast<unsigned long long>(m_refusals.count), m_refusals.firstReason.c_str(),
                   backInStep ? "; back in step" : "");
    m_refusals = RefusalBurst();
}

void NetController::applyRemoteIdChange(bool allocate, ReceivedMessage &message)
{
    if (!m_active.load())
        return;
    try {
        const uint32_t key = readWord(message.in());
        if (!acceptsRemoteEdit(ReplicationKey::arrayIdOf(key), "id change"))
            return;
        database().applyRemoteIdChange(allocate, ReplicationKey::arrayIdOf(key), ReplicationKey::objectIdOf(key));
    } catch (const std::exception &error) {
        logMessage(LogPriorities::Warning, "Replicated id change of database %u dropped: %s", m_databaseId,
                   error.what());
    }
}

// ---- Synchronising side (caller's thread) ----

std::shared_ptr<PendingReply> NetController::enterPendingReply(uint32_t &requestId)
{
    // Must run before the request is sent, so that a fast reply finds its entry. Map and step
    // share the PendingReply, so it outlives the removal of the entry while the step still uses
    // it.
    auto pending = std::make_shared<PendingReply>();
    std::lock_guard<std::mutex> guard(m_pendingMutex);
    requestId = m_nextRequestId.fetch_add(1);
    m_pendingRxData[requestId] = pending;
    return pending;
}

void NetController::removePendingReply(uint32_t requestId)
{
    std::lock_guard<std::mutex> guard(m_pendingMutex);
    const bool erased = m_pendingRxData.erase(requestId) != 0;
    // Each step takes out its own entry once, so a missing entry means that the bookkeeping is
    // broken.
    VORTAN_LOGIC_CHECK(erased);
}

void NetController::deliverReply(ReceivedMessage &message)
{
    try {
        const uint32_t requestId = readWord(message.in());
        std::lock_guard<std::mutex> guard(m_pendingMutex);
        auto found = m_pendingRxData.find(requestId);
        // A reply that comes after its step gave up finds no entry, and a second reply to the same
        // request finds it answered. Both are dropped, so the copy that a step may be reading is
        // not overwritten.
        if (found == m_pendingRxData.end() || found->second->answered)
            return;
        copyReceivedMessageForThread(found->second->reply, message.buffer());
        // Set after the copy and before the event, so that the step finds a complete reply when it
        // wakes.
        found->second->answered = true;
        found->second->event.set();
    } catch (const std::exception &) {
        // A reply without its request id: nobody waits for it.
    }
}

bool NetController::sendAndWait(const QVariant &peer, MessageWriter &request, PendingReply &reply, int timeoutMs)
{
    if (!sendNow(peer, request))
        return false;
    if (!reply.event.wait(timeoutMs))
        return false;
    // The event is also set by shutDown, so waking alone does not prove that a reply came;
    // answered does.
    std::lock_guard<std::mutex> guard(m_pendingMutex);
    return reply.answered && !m_shutDown.load() && m_replication.isRunning();
}

// First step of a synchronisation: sends the checksum of each local array, and the peer lists all
// slots of the arrays whose checksum differs. Arrays with equal checksums are missing from the
// reply and so from differences. Like its answer, this step does not test m_active. SyncNoAnswer
// comes with an empty map.
int NetController::requestStateDiff(const QVariant &peer, DifferenceMap &differences)
{
    differences.clear();
    SendLock lock(*this, m_replication.stepTimeoutMs());
    if (!lock.owned())
        return SyncNoAnswer;
    uint32_t requestId = 0;
    std::shared_ptr<PendingReply> pending = enterPendingReply(requestId);

    Archive::Database &db = database();
    MessageWriter request;
    beginMessage(request, m_uuid);
    writeRequestHead(request.out(), StateRequest, requestId);
    std::vector<std::pair<Archive::ArrayId, uint32_t>> checksums;
    db.arrayChecksums(checksums);
    for (const auto &pair : checksums)
        writeArrayChecksum(request.out(), pair.first, pair.second);
    writeEndOfList(request.out());

    int result = SyncNoAnswer;
    if (sendAndWait(peer, request, *pending, m_replication.stepTimeoutMs())) {
        // Held while the reply is compared, so that the whole comparison sees one local state. A
        // commit made later is noticed in exchangeObjects by its changed sequence.
        std::lock_guard<RecursiveMutex> edit(db.editLock());
        try {
            InStream &in = pending->reply.in();
            for (;;) {
                const uint32_t arrayId = readWord(in);
                if (!in.isOpen())
                    break;
                if (arrayId == EndOfList) {
                    // Only the final end marker makes the step succeed: a reply cut short leaves
                    // SyncNoAnswer, and the differences read so far are thrown away below.
                    result = SyncDone;
                    break;
                }
                std::vector<SlotDiff> &diffs = differences[arrayId];
                const Archive::Array &local = db.array(arrayId);
                size_t nextLocal = 0;
                for (;;) {
                    const uint32_t index = readWord(in);
                    if (index == EndOfList || !in.isOpen())
                        break;
                    const SlotState remote = readSlotStateAfterIndex(in);
                    SlotDiff diff;
                    diff.index = index;
                    diff.remoteSequence = remote.sequence;
                    diff.remoteStamp = remote.stamp;
                    diff.remoteEmpty = remote.empty;
                    const Archive::ConstObjectPtr slot = local.slot(index);
                    diff.localSequence = slot.sequence();
                    diff.localStamp = slot.stamp();
                    diff.localEmpty = !slot;
                    // The higher sequence wins, and the stamp decides only between equal
                    // sequences. Local sequence 5 with stamp 100 against remote 5 with stamp 120
                    // gives localNewer false, so the peer's copy will be fetched. Slots equal in
                    // both are not recorded.
                    if (diff.localSequence != diff.remoteSequence)
                        diff.localNewer = diff.remoteSequence < diff.localSequence;
                    else if (diff.localStamp != diff.remoteStamp)
                        diff.localNewer = diff.remoteStamp < diff.localStamp;
                    else
                        diff.localNewer = false;
                    if (diff.localSequence != diff.remoteSequence || diff.localStamp != diff.remoteStamp)
                        diffs.push_back(diff);
                    // One past the last slot the peer listed. If it sent slots 0 to 9 and the
                    // local array has 12, the loop below looks at 10 and 11: a filled one counts
                    // as newer here and will be sent, an empty one is no difference.
                    nextLocal = size_t(index) + 1;
                }
                if (!in.isOpen())
                    break;
                // Slots the peer's array does not reach yet.
                for (size_t index = nextLocal; index < local.slotCount(); ++index) {
                    const Archive::ConstObjectPtr slot = local.slot(Archive::ObjectId(index));
                    if (!slot)
                        continue;
                    SlotDiff diff;
                    diff.index = uint32_t(index);
                    diff.localSequence = slot.sequence();
                    diff.localStamp = slot.stamp();
                    diff.localEmpty = false;
                    diff.remoteEmpty = true;
                    diff.localNewer = true;
                    diffs.push_back(diff);
                }
            }
        } catch (const std::exception &error) {
            logMessage(LogPriorities::Warning, "State reply of database %u refused: %s", m_databaseId, error.what());
            result = SyncNoAnswer;
        }
        if (result != SyncDone)
            differences.clear();
    }
    if (m_replication.isRunning())
        removePendingReply(requestId);
    return result;
}

// Second step: sends the objects that are newer here and asks for those newer at the peer, in one
// message. Both sides test the sequences again, since either may have committed after the
// comparison. After SyncLocalChanged the differences no longer describe the slots, so another try
// needs a new requestStateDiff.
int NetController::exchangeObjects(int timeoutMs, const QVariant &peer, const DifferenceMap &differences)
{
    if (!m_active.load())
        return SyncNoAnswer;
    SendLock lock(*this, timeoutMs);
    if (!lock.owned())
        return SyncNoAnswer;
    uint32_t requestId = 0;
    std::shared_ptr<PendingReply> pending = enterPendingReply(requestId);
    Archive::Database &db = database();

    MessageWriter request;
    {
        // All objects are written from one local state. The lock ends with this block, before the
        // sending, so that commits here can go on while the step waits; the sequences are tested
        // again when the reply is read.
        std::lock_guard<RecursiveMutex> edit(db.editLock());
        beginMessage(request, m_uuid);
        writeRequestHead(request.out(), ObjectExchange, requestId);
        for (const auto &array : differences) {
            const Archive::Array &local = db.array(array.first);
            writeArrayId(request.out(), array.first);
            for (const SlotDiff &diff : array.second) {
                const Archive::ConstObjectPtr slot = local.slot(diff.index);
                // With sequence 5 noted and 6 found, a local commit has come between, and the
                // verdict on which side is newer is out of date. Nothing has been sent yet, so the
                // step only removes its pending entry and leaves.
                if (slot.sequence() != diff.localSequence) {
                    debugPrintf("Got local mismatch for arrayId %d, %d, expected sequence %d, got sequence %d\n",
                                int(array.first), int(diff.index), int(diff.localSequence), int(slot.sequence()));
                    removePendingReply(requestId);
                    return SyncLocalChanged;
                }
                // The peer gets back the sequence it reported itself and can tell from it whether
                // its slot has moved on. An object follows the entry only when localNewer is set;
                // otherwise the peer replies with its own.
                writeExchangeEntry(request.out(), diff.index, diff.remoteSequence, diff.localNewer);
                if (diff.localNewer) {
                    try {
                        // For a slot emptied here slot.get() is null, and recordFor on the other
                        // side turns the null object into a Remove.
                        writeExchangedObject(request.out(), slot.sequence(), slot.stamp(), slot.get());
                    } catch (const std::exception &error) {
                        logMessage(LogPriorities::Error, "Synchronisation of database %u: object %u of array %u: %s",
                                   m_databaseId, diff.index, array.first, error.what());
                        removePendingReply(requestId);
                        return SyncLocalFailed;
                    }
                }
            }
            writeEndOfList(request.out());
        }
        writeEndOfList(request.out());
    }

    int result = SyncNoAnswer;
    if (sendAndWait(peer, request, *pending, timeoutMs)) {
        std::vector<Archive::EditRecord> records;
        ChangeMap changes;
        bool refused = false; // objects of arrays the peer may not edit
        bool localChanged = false; // slots committed here since the request was written
        // Held from the check of the local slots to the application of the peer's objects, so that
        // no commit here falls between them and is overwritten by the older copy.
        std::unique_lock<RecursiveMutex> edit(db.editLock());
        try {
            InStream &in = pending->reply.in();
            bool complete = false;
            for (;;) {
                const uint32_t arrayId = readWord(in);
                if (!in.isOpen())
                    break;
                if (arrayId == EndOfList) {
                    complete = true;
                    break;
                }
                const Archive::Array &local = db.array(arrayId);
                for (;;) {
                    const uint32_t index = readWord(in);
                    if (index == EndOfList || !in.isOpen())
                        break;
                    // Read before the object may be refused or passed over: the stream has to
                    // stand at the next index, or the rest of the reply would be misread.
                    ExchangedObject exchanged = readExchangedObject(in);
                    if (!acceptsRemoteEdit(arrayId, "object")) {
                        refused = true;
                        continue;
                    }
                    const Archive::ConstObjectPtr slot = local.slot(index);
                    if (const SlotDiff *diff = findDiff(differences, arrayId, index);
                        diff && slot.sequence() != diff->localSequence) {
                        // A newer local commit: it stands, and is the peer's to receive.
                        localChanged = true;
                        continue;
                    }
                    records.push_back(recordFor(arrayId, index, bool(slot), std::move(exchanged.object),
                                                exchanged.sequence, exchanged.stamp));
                    changes[arrayId].insert(index);
                }
                if (!in.isOpen())
                    break;
            }
            // The status follows the last end marker, so it is read only when the array list was
            // complete.
            const uint32_t status = complete ? readWord(in) : uint32_t(SyncNoAnswer);
            // A cut reply outweighs all else, then a refusal on this side. A local change counts
            // only if the peer itself succeeded; otherwise the peer's status is passed on, and a
            // number above SyncLocalFailed becomes SyncNoAnswer.
            if (!complete || !in.isOpen())
                result = SyncNoAnswer;
            else if (refused)
                result = SyncLocalFailed;
            else if (localChanged && status == SyncDone)
                result = SyncLocalChanged;
            else if (status != SyncDone)
                result = status > SyncLocalFailed ? int(SyncNoAnswer) : int(status);
            else
                result = SyncDone;
        } catch (const std::exception &error) {
            logMessage(LogPriorities::Warning, "Exchange reply of database %u refused: %s", m_databaseId, error.what());
            result = SyncNoAnswer;
        }
        // With SyncLocalChanged the objects that still fitted are applied too, which leaves less
        // for the next round. Any other failure discards the records.
        if ((result == SyncDone || result == SyncLocalChanged) && !records.empty()) {
            // The database rolls back a refused edit; the synchronisation did not succeed then.
            const bool applied = db.handleRemoteEdit(std::move(records), nowSeconds());
            // Released before the callback runs, so that other threads can edit the database
            // meanwhile.
            edit.unlock();
            if (!applied) {
                logMessage(LogPriorities::Error, "Synchronisation of database %u: the peer's objects were refused",
                           m_databaseId);
                result = SyncLocalFailed;
            } else {
                try {
                    report(changes, RemoteEvent::Applied, peer);
                } catch (const Archive::archive_exception &) {
                    result = SyncLocalFailed;
                }
            }
        }
    }
    if (m_replication.isRunning())
        removePendingReply(requestId);
    return result;
}

// Last step: tells the peer that the exchange is over, upon which it sends the messages it held
// back since the state request. If this request does not arrive, releaseAbandonedHold on the
// peer's side ends the hold instead.
int NetController::completeSync(const QVariant &peer)
{
    if (!m_active.load())
        return SyncNoAnswer;
    SendLock lock(*this, m_replication.stepTimeoutMs());
    if (!lock.owned())
        return SyncNoAnswer;
    uint32_t requestId = 0;
    std::shared_ptr<PendingReply> pending = enterPendingReply(requestId);
    MessageWriter request;
    beginMessage(request, m_uuid);
    writeRequestHead(request.out(), SyncComplete, requestId);
    int result = SyncNoAnswer;
    if (m_replication.isRunning() && sendAndWait(peer, request, *pending, m_replication.stepTimeoutMs())) {
        try {
            const uint32_t status = readWord(pending->reply.in());
            result = status > SyncLocalFailed ? int(SyncNoAnswer) : int(status);
        } catch (const std::exception &) {
            result = SyncNoAnswer;
        }
    }
    if (m_replication.isRunning())
        removePendingReply(requestId);
    return result;
}

// ---- Answering side ("CommSynchro" thread) ----

void NetController::answerStateRequest(ReceivedMessage &message, const QVariant &peer)
{
    try {
        InStream &in = message.in();
        const uint32_t requestId = readWord(in);
        std::vector<std::pair<uint32_t, uint32_t>> remote;
        for (;;) {
            const uint32_t arrayId = readWord(in);
            if (arrayId == EndOfList)
                break;
            const uint32_t checksum = readWord(in);
            remote.emplace_back(arrayId, checksum);
        }
        {
            // Not under the send lock: a step of this side's own synchronisation may hold it
            // while it waits for the peer, which may be waiting for this answer.
            std::lock_guard<std::mutex> guard(m_heldMutex);
            // Messages held for an earlier attempt are covered by the state sent now.
            m_holding = true;
            // A release asked for by an earlier completion but not carried out yet must not end
            // the new hold.
            m_releaseWanted = false;
            m_held.clear();
            m_lastSyncRequestMs.store(m_replication.clock().nowMs());
        }

        Archive::Database &db = database();
        MessageWriter answer;
        beginMessage(answer, m_uuid);
        writeRequestHead(answer.out(), StateReply, requestId);
        std::lock_guard<RecursiveMutex> edit(db.editLock());
        std::vector<std::pair<Archive::ArrayId, uint32_t>> local;
        db.arrayChecksums(local);
        // Both lists walked together by array id, as the arrays are listed in one table order.
        size_t r = 0;
        size_t l = 0;
        // Both lists have to ascend by array id. With remote 1, 2, 4 and local 1, 3, 4 the walk
        // compares 1, skips remote 2, skips local 3 and compares 4. An array that only one side
        // lists is passed over.
        while (r < remote.size() && l < local.size()) {
            if (remote[r].first != local[l].first) {
                if (remote[r].first < local[l].first)
                    ++r;
                else
                    ++l;
                continue;
            }
            if (remote[r].second != local[l].second) {
                const Archive::Array &array = db.array(local[l].first);
                writeArrayId(answer.out(), local[l].first);
                for (size_t index = 0; index < array.slotCount(); ++index) {
                    const Archive::ConstObjectPtr slot = array.slot(Archive::ObjectId(index));
                    // Empty slots are listed too, with their sequence and stamp, so that a removal
                    // here can win over an object the requester still holds.
                    writeSlotState(answer.out(), uint32_t(index), SlotState{slot.sequence(), slot.stamp(), !slot});
                }
                writeEndOfList(answer.out());
            }
            ++r;
            ++l;
        }
        writeEndOfList(answer.out());
        sendNow(peer, answer);
    } catch (const std::exception &error) {
        logMessage(LogPriorities::Warning, "State request of database %u dropped: %s", m_databaseId, error.what());
    }
}

void NetController::answerObjectExchange(ReceivedMessage &message, const QVariant &peer)
{
    if (!m_active.load())
        return;
    // Shows that the peer is still at work, so releaseAbandonedHold counts its limit from here.
    m_lastSyncRequestMs.store(m_replication.clock().nowMs());
    Archive::Database &db = database();
    try {
        InStream &in = message.in();
        const uint32_t requestId = readWord(in);
        MessageWriter answer;
        beginMessage(answer, m_uuid);
        writeRequestHead(answer.out(), ObjectExchangeReply, requestId);
        // Held to the end, so that the sequences tested below are still true when the records are
        // applied.
        std::lock_guard<RecursiveMutex> edit(db.editLock());
        std::vector<Archive::EditRecord> records;
        ChangeMap changes;
        bool refused = false; // objects of arrays the peer may not edit
        bool changed = false; // slots committed here since the state answer
        for (;;) {
            const uint32_t arrayId = readWord(in);
            if (arrayId == EndOfList)
                break;
            const Archive::Array &local = db.array(arrayId);
            writeArrayId(answer.out(), arrayId);
            for (;;) {
                const uint32_t index = readWord(in);
                if (index == EndOfList)
                    break;
                // The entry speaks from the requester's view: localNewer means that the
                // requester's copy is the newer one, and remoteSequence is the sequence this side
                // reported in its state answer.
                const ExchangeEntry entry = readExchangeEntryAfterIndex(in);
                const Archive::ConstObjectPtr slot = local.slot(index);
                // The slot stands below the sequence reported before, say at 8 after 9, so the
                // differences rest on a state that no longer exists. The answer is begun afresh,
                // which drops the entries written so far. Nothing was applied, because this loop
                // only collects records.
                if (slot.sequence() < entry.remoteSequence) {
                    beginMessage(answer, m_uuid);
                    writeAbandonedExchange(answer.out(), requestId, SyncRemoteWentBack);
                    sendNow(peer, answer);
                    return;
                }
                if (!entry.localNewer) {
                    // The slot is sent as it is now, even if it has moved on since the state
                    // answer; its present sequence and stamp go with it.
                    writeReplyEntry(answer.out(), index, slot.sequence(), slot.stamp(), slot.get());
                } else {
                    // Read even when it is then refused or passed over, to keep the stream at the
                    // next index.
                    ExchangedObject exchanged = readExchangedObject(in);
                    if (!acceptsRemoteEdit(arrayId, "object")) {
                        refused = true;
                        continue;
                    }
                    // Lower sequences have left the method above, so unequal means higher here, as
                    // with 5 reported and 6 now.
                    if (slot.sequence() != entry.remoteSequence) {
                        // Committed here since the state answer: the older copy must not replace it.
                        changed = true;
                        continue;
                    }
                    records.push_back(recordFor(arrayId, index, bool(slot), std::move(exchanged.object),
                                                exchanged.sequence, exchanged.stamp));
                    changes[arrayId].insert(index);
                }
            }
            writeEndOfList(answer.out());
        }
        writeEndOfList(answer.out());
        // A changed slot sends the requester round again, with the objects that did fit applied.
        uint32_t status = refused ? SyncRemoteFailed : changed ? SyncLocalChanged : SyncDone;
        // One refused array keeps back all records, those of permitted arrays included.
        if (status != SyncRemoteFailed && !records.empty()) {
            // A refused edit is rolled back by the database; the requester must not take the
            // exchange for a success.
            if (!db.handleRemoteEdit(std::move(records), nowSeconds())) {
                logMessage(LogPriorities::Error, "Synchronisation of database %u: the peer's objects were refused",
                           m_databaseId);
                status = SyncRemoteFailed;
            } else {
                try {
                    report(changes, RemoteEvent::Applied, peer);
                } catch (const Archive::archive_exception &) {
                    status = SyncRemoteFailed;
                }
            }
        }
        // Stands behind the end marker of the array list, where exchangeObjects looks for it. With
        // SyncRemoteFailed the requester leaves the objects sent above unapplied.
        writeStatus(answer.out(), status);
        sendNow(peer, answer);
    } catch (const std::exception &error) {
        logMessage(LogPriorities::Warning, "Object exchange of database %u dropped: %s", m_databaseId, error.what());
    }
}

void NetController::answerSyncComplete(ReceivedMessage &message, const QVariant &peer)
{
    if (!m_active.load())
        return;
    try {
        const uint32_t requestId = readWord(message.in());
        MessageWriter answer;
        beginMessage(answer, m_uuid);
        writeRequestHead(answer.out(), SyncCompleteReply, requestId);
        writeStatus(answer.out(), SyncDone);
        // Sent without waiting for the send lock, so the requester's last step can end even while
        // a step on this side holds that lock.
        sendNow(peer, answer);
        // The held messages follow the reply, in order, from whoever holds the send lock next:
        // this thread when it is free, else its holder when it lets go.
        {
            std::lock_guard<std::mutex> guard(m_heldMutex);
            // Only an open hold can be released; without one the flag stays down and the
            // completion has no further effect.
            m_releaseWanted = m_holding;
        }
        SendLock lock(*this);
        // A hook that is just letting go may have made its last flush before the flag was set, and
        // then looks only at the outbox, which can be empty while m_held is not. The request gets
        // the held messages sent all the same.
        if (!lock.owned())
            m_replication.requestFlush();
    } catch (const std::exception &error) {
        logMessage(LogPriorities::Warning, "Sync completion of database %u dropped: %s", m_databaseId, error.what());
    }
}

} // namespace Comm
