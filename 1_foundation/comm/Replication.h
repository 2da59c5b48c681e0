#pragma once
// The replication of databases to a peer: the registry of replicated databases (which peer,
// which callback, sending or not), the attached message conduit, the receiver of the conduit's
// messages, the "CommSynchro" thread that applies received commits and id changes and answers
// the peer's synchronisation requests, and the "CommResync" thread that runs the state
// synchronisations a replica asks for when it finds itself out of step with its peer.
//
// The program has one instance (instance(), reached through the free functions of Synchro.h);
// tests build one per endpoint, so that two replicas of one database (same UUID) live in one
// process.
//
// Order of use: registerDatabase, enable, setSending(true); setSending(false), disable,
// unregisterDatabase. Registering and enabling work at any time; controllers exist while a
// conduit is attached. Every operation on a database id throws archive_exception code 3 for an
// unknown database and does nothing for one that is not registered.
//
// Peers. A message is taken only for a database enabled for the peer the conduit names as its
// sender (QVariant equality); anything else is dropped, so a connection cannot edit a database
// replicated with another one.
//
// Remote edits. setRemoteEditArrays limits the arrays of a database that the peer may change: a
// commit touching another array is refused whole, and such an id change or synchronised object
// is dropped, each with a log line. The replica still sends its own changes of every array.
//
// Threads: any thread may call; receiveMessage is the conduit's receiving thread. Lock order:
// registry lock -> queue mutex, resync mutex; the registry lock is never held while waiting for
// the "CommSynchro" or "CommResync" thread, which take it briefly to find a controller.

#include "comm/MessageReceiver.h"
#include "comm/SlotDiff.h"
#include "comm/SynchroCallback.h"

#include "archive/ArchiveTypes.h"
#include "os/threads/RecursiveMutex.h"
#include "os/threads/Thread.h"
#include "os/threads/WaitClock.h"

#include <QUuid>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace Comm {

class MessageConduit;
class NetController;
class ReceivedMessage;

class Replication : public MessageReceiver
{
public:
    // Messages waiting for the "CommSynchro" thread; one more blocks the conduit's thread.
    static constexpr size_t QueueCapacity = 4;
    static constexpr int DefaultStepTimeoutMs = 5000;
    static constexpr int DefaultHoldLimitMs = 30000;
    // How often the "CommSynchro" thread looks for holds that ran out.
    static constexpr int HoldCheckIntervalMs = 200;
    static constexpr int SyncAttempts = 3;

    Replication();
    // Detaches the conduit (stopping the thread) and forgets every entry.
    ~Replication() override;
    Replication(const Replication &) = delete;
    Replication &operator=(const Replication &) = delete;

    static Replication &instance();

    void registerDatabase(Archive::DatabaseId databaseId);
    void unregisterDatabase(Archive::DatabaseId databaseId);
    void enable(Archive::DatabaseId databaseId, const QVariant &peer, SynchroCallback callback);
    void disable(Archive::DatabaseId databaseId);
    void setSending(Archive::DatabaseId databaseId, bool sending);
    // The arrays of the database whose edits from the peer are applied (NetController's
    // setRemoteEditArrays); by default every array.
    void setRemoteEditArrays(Archive::DatabaseId databaseId, std::set<Archive::ArrayId> arrays);

    // Attaching starts the "CommSynchro" thread and builds the controllers of the enabled
    // databases; a second conduit is ignored. Detaching handles the queued messages, ends the
    // thread, removes the controllers and detaches the receiver. The conduit is not owned and
    // must outlive its attachment.
    void attachConduit(MessageConduit *conduit);
    void detachConduit();
    MessageConduit *conduit() const;
    bool isRunning() const;

    // The controller of a replicated database, null when it has none.
    std::shared_ptr<NetController> controllerOf(Archive::DatabaseId databaseId) const;

    // The state synchronisation of a database with its peer (SyncResult.h): up to SyncAttempts
    // attempts of the first two steps, then the third. step2TimeoutMs bounds the object
    // exchange; the other steps wait stepTimeoutMs. One given up after the peer answered a state
    // request still ends with the third step, so that the peer stops holding its messages.
    int synchronise(int step2TimeoutMs, const QVariant &peer, Archive::DatabaseId databaseId);
    int requestStateDiff(const QVariant &peer, Archive::DatabaseId databaseId, DifferenceMap &differences);
    int exchangeObjects(int timeoutMs, const QVariant &peer, Archive::DatabaseId databaseId,
                        const DifferenceMap &differences);
    int completeSync(const QVariant &peer, Archive::DatabaseId databaseId);

    // Asks for one state synchronisation of the database with the peer, run on the "CommResync"
    // thread (so that the "CommSynchro" thread goes on with its queue). Requests made while one
    // waits are one request; one made while it runs asks for another after it. Never blocks.
    void requestSynchronisation(Archive::DatabaseId databaseId, const QVariant &peer);
    // Asks the "CommSynchro" thread to send what the controllers' outboxes hold. Never blocks.
    void requestFlush();

    // Time-outs of the first and third steps, and how long the answering side holds its
    // messages for a peer that sends no synchronisation request (tests shorten them).
    void setStepTimeoutMs(int timeoutMs) { m_stepTimeoutMs.store(timeoutMs); }
    int stepTimeoutMs() const { return m_stepTimeoutMs.load(); }
    void setHoldLimitMs(int limitMs) { m_holdLimitMs.store(limitMs); }
    // The clock of the hold limit; set before a conduit is attached, and it must outlive the
    // attachment (tests advance one of their own).
    void setClock(WaitClock &clock) { m_clock.store(&clock); }
    WaitClock &clock() const { return *m_clock.load(); }

    // MessageReceiver: the conduit's thread.
    void receiveMessage(ReceivedMessage &message, const QVariant &peer) override;

private:
    struct Entry
    {
        Archive::DatabaseId databaseId = Archive::INVALID_ID;
        QVariant peer;
        bool enabled = false;
        bool sending = false;
        std::optional<std::set<Archive::ArrayId>> remoteEditArrays;
        SynchroCallback callback;
        std::shared_ptr<NetController> controller;
    };
    struct QueuedMessage;

    // Under the registry lock; null for a database that is not registered.
    Entry *entryOf(Archive::DatabaseId databaseId);
    void buildController(Entry &entry);
    void removeController(Entry &entry);
    void startSynchro();
    void stopSynchro();
    void queueMessage(uint32_t kind, ReceivedMessage &message, const QVariant &peer,
                      const std::shared_ptr<NetController> &controller);
    static void synchroMain(void *self);
    void synchroLoop();
    // Loads the queued message into the thread's message object and runs its handler.
    void handleQueued(QueuedMessage &queued, ReceivedMessage &message);
    void releaseAbandonedHolds();
    std::vector<std::shared_ptr<NetController>> controllers() const;
    static void resyncMain(void *self);
    void resyncLoop();

    mutable RecursiveMutex m_registryLock;
    std::map<QUuid, Entry> m_registry;
    std::atomic<MessageConduit *> m_conduit{nullptr};

    mutable std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::deque<std::unique_ptr<QueuedMessage>> m_queue;
    std::atomic<bool> m_running{false};
    Thread m_thread;
    bool m_threadStarted = false;

    std::atomic<bool> m_flushWanted{false};

    std::mutex m_resyncMutex;
    std::condition_variable m_resyncChanged;
    std::map<Archive::DatabaseId, QVariant> m_resyncWanted;
    bool m_resyncStopping = false;
    Thread m_resyncThread;
    bool m_resyncStarted = false;

    std::atomic<int> m_stepTimeoutMs{DefaultStepTimeoutMs};
    std::atomic<int> m_holdLimitMs{DefaultHoldLimitMs};
    std::atomic<WaitClock *> m_clock{&systemWaitClock()};
};

} // namespace Comm
