#pragma once
// The replication controller of one database: installed as the database's Archive::Controller,
// it turns every commit and every id an array takes or returns into a replication message for
// the peer, applies the peer's messages to the replica, and runs both sides of the state
// synchronisation that brings two replicas that drifted apart back to equal content.
//
// The messages are ReplicationCodec.h's, their keys ReplicationKey.h's. A commit touching an id
// without a key is not sent (logged), and neither is a commit whose object failed to write: the
// peer is healed by synchronisation.
//
// Threads. The hooks run on the committing thread inside the database's locks and never block
// on the send lock: a message finished while a synchronisation step holds the send lock waits
// in an outbox that the step sends (or parks) when it lets go, so commit order is kept. The
// received-message handlers run on the "CommSynchro" thread; the synchronising steps on the
// caller's thread, one at a time per controller (they hold the send lock). Lock order: send
// lock -> the database's editLock -> pending lock / held lock -> outbox lock (leaves). Every wait
// for the send lock is bounded by a step's time-out; answers never wait for it.
//
// Lifetime: owned through shared pointers by the replication registry and by whoever is using
// it (a step, a handler); shutDown wakes waiting steps and stops all sending before the
// registry lets go of it.

#include "comm/MessageKind.h"
#include "comm/MessageWriter.h"
#include "comm/PendingReply.h"
#include "comm/ReplicationCodec.h"
#include "comm/SlotDiff.h"
#include "comm/SynchroCallback.h"

#include "archive/ArchiveTypes.h"
#include "archive/Controller.h"
#include "archive/Database.h"
#include "os/util/BlockBuffer.h"

#include <QUuid>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Comm {

class ReceivedMessage;
class Replication;

class NetController : public Archive::Controller
{
public:
    // Code 3 (archive_exception) for an unknown database id.
    NetController(Replication &replication, Archive::DatabaseId databaseId, const QVariant &peer,
                  SynchroCallback callback);
    ~NetController() override;
    NetController(const NetController &) = delete;
    NetController &operator=(const NetController &) = delete;

    Archive::DatabaseId databaseId() const { return m_databaseId; }
    const QUuid &databaseUuid() const { return m_uuid; }
    const QVariant &peer() const { return m_peer; }

    // While not active nothing is sent, received commits and id changes are not applied and the
    // synchronising steps refuse.
    void setActive(bool active) { m_active.store(active); }
    bool isActive() const { return m_active.load(); }
    // Replication of the database ends: wakes waiting steps and sends nothing any more.
    void shutDown();

    // The arrays whose edits from the peer are applied; none given: every array. Edits of any
    // other array, in commits, id changes or synchronisation, are refused and logged.
    void setRemoteEditArrays(std::optional<std::set<Archive::ArrayId>> arrays);
    // False, with a log line naming what was refused, for an array outside the list.
    bool acceptsRemoteEdit(Archive::ArrayId arrayId, const char *what) const;

    // Archive::Controller.
    void beginCommit(uint32_t commitTime) override;
    void endCommit() override;
    void abortCommit() override;
    void idAllocated(Archive::ArrayId arrayId, Archive::ObjectId objectId) override;
    void idReleased(Archive::ArrayId arrayId, Archive::ObjectId objectId) override;
    void objectModified(Archive::ArrayId arrayId, const Archive::ConstObjectPtr &object) override;
    void objectAdded(Archive::ArrayId arrayId, const Archive::ConstObjectPtr &object) override;
    void objectRemoved(Archive::ArrayId arrayId, Archive::ObjectId objectId, uint32_t sequence) override;

    // Handlers of received messages ("CommSynchro" thread), each with the message positioned
    // after its kind.
    void applyRemoteCommit(ReceivedMessage &message, const QVariant &peer);
    void applyRemoteIdChange(bool allocate, ReceivedMessage &message);
    void answerStateRequest(ReceivedMessage &message, const QVariant &peer);
    void answerObjectExchange(ReceivedMessage &message, const QVariant &peer);
    void answerSyncComplete(ReceivedMessage &message, const QVariant &peer);
    // A reply (kinds 4, 6, 8) positioned after its kind, on the conduit's thread: handed to the
    // step waiting for its request id; dropped when none waits.
    void deliverReply(ReceivedMessage &message);

    // The synchronising steps (SyncResult.h); the caller's thread.
    int requestStateDiff(const QVariant &peer, DifferenceMap &differences);
    int exchangeObjects(int timeoutMs, const QVariant &peer, const DifferenceMap &differences);
    int completeSync(const QVariant &peer);

    // Sends what the outbox holds when the send lock is free ("CommSynchro" thread, on request).
    void flushPending();

    // The answering side holds its own messages from a peer's state request until the peer
    // completes. When the peer sends no synchronisation request for holdLimitMs, the
    // synchronisation was abandoned: the held messages go out in order and holding ends.
    // Called periodically on the "CommSynchro" thread.
    void releaseAbandonedHold(uint64_t nowMs, uint64_t holdLimitMs);
    bool isHolding();

private:
    class SendLock;
    // The send lock's permit: taken with or without a bounded wait, again by its holder (a
    // callback run by a step may commit), and given back by the thread that took it. Built on a
    // mutex and a condition variable, which ThreadSanitizer follows.
    class SendPermit
    {
    public:
        bool tryTake();
        bool takeWithin(int timeoutMs);
        void take();
        void give();

    private:
        bool takeLocked();
        std::mutex m_mutex;
        std::condition_variable m_free;
        std::thread::id m_owner;
        int m_depth = 0;
    };

    Archive::Database &database() const;
    // Hands a finished message to the peer, or parks it while holding; never blocks on the send
    // lock (see above). The writer's blocks are taken.
    void sendOrHold(MessageWriter &writer);
    // Under the send lock: sends or parks everything in the outbox, in order. With a deadline it
    // stops once the deadline has passed, puts what it did not send back at the front of the
    // outbox and returns false.
    bool flushOutbox(std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);
    void sendParked(std::unique_ptr<BlockBuffer> message);
    // Sends an answer or request straight away; false when replication does not run or the
    // conduit refused.
    bool sendNow(const QVariant &peer, MessageWriter &writer);
    // Under the send lock: sends the held messages in order and ends holding, when the peer
    // completed (completed) or when holding at all (an abandoned synchronisation). Returns how
    // many were sent.
    size_t releaseHeld(bool completed);
    void markCommitBroken(const char *reason, Archive::ArrayId arrayId, Archive::ObjectId objectId);
    void writeObjectRecord(Archive::ArrayId arrayId, const Archive::ConstObjectPtr &object,
                           ReplicationCodec::RecordOperation operation);
    void sendIdChange(MessageKind kind, Archive::ArrayId arrayId, Archive::ObjectId objectId);
    void report(const ChangeMap &changes, RemoteEvent event, const QVariant &peer);
    // Refused remote commits are logged once per burst (refusals without a quiet spell of
    // RefusalQuietMs between them), with their count and the first reason, and every
    // RefusalReportIntervalMs while a burst lasts; one that finds the replica out of step asks
    // for a state synchronisation.
    void noteRefusal(const Archive::Database::RemoteEditRefusal &refusal, const QVariant &peer);
    void endRefusalBurst(bool backInStep);

    std::shared_ptr<PendingReply> enterPendingReply(uint32_t &requestId);
    void removePendingReply(uint32_t requestId);
    // Sends the request and waits for its reply; false on refusal, time-out or a stop.
    bool sendAndWait(const QVariant &peer, MessageWriter &request, PendingReply &reply, int timeoutMs);

    Replication &m_replication;
    const Archive::DatabaseId m_databaseId;
    QUuid m_uuid;
    const QVariant m_peer;
    const SynchroCallback m_callback;

    // Sending, the held messages, and each synchronisation step; taken and given back by one
    // scope on one thread (SendLock).
    SendPermit m_sendLock;
    // Steps and answers waiting for the send lock: hooks leave it to them.
    std::atomic<int> m_lockWaiters{0};
    std::atomic<uint32_t> m_nextRequestId{0};
    std::mutex m_pendingMutex;
    std::map<uint32_t, std::shared_ptr<PendingReply>> m_pendingRxData;

    std::atomic<bool> m_active{true};
    std::atomic<bool> m_shutDown{false};

    // A leaf lock: taken only to read or replace the list.
    mutable std::mutex m_remoteEditMutex;
    std::optional<std::set<Archive::ArrayId>> m_remoteEditArrays;

    // Committing thread, under the database's editLock.
    MessageWriter m_commitWriter;
    bool m_commitOpen = false;
    bool m_commitBroken = false;

    std::mutex m_outboxMutex;
    std::deque<std::unique_ptr<BlockBuffer>> m_outbox;

    // "CommSynchro" thread.
    static constexpr uint64_t RefusalQuietMs = 2000;
    static constexpr uint64_t RefusalReportIntervalMs = 10000;
    struct RefusalBurst
    {
        uint64_t count = 0;
        uint64_t lastMs = 0;
        uint64_t loggedMs = 0;
        std::string firstReason;
    };
    RefusalBurst m_refusals;

    // The holding state, under its own (leaf) lock, so that answers never wait for the send
    // lock; the held messages are sent only under the send lock, which keeps their order.
    std::mutex m_heldMutex;
    bool m_holding = false;
    // The peer completed: the next holder of the send lock sends the held messages first.
    bool m_releaseWanted = false;
    std::vector<std::unique_ptr<BlockBuffer>> m_held;
    std::atomic<uint64_t> m_lastSyncRequestMs{0};
    // Under the send lock.
    MessageWriter m_parkedWriter;
};

} // namespace Comm
