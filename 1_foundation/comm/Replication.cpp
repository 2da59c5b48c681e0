/*
 * Keeps an entry for each replicated database, keyed by its UUID, and leads the peer's messages to
 * the entry's controller. receiveMessage, on the conduit's thread, passes replies straight to the
 * controller and puts other kinds in a bounded queue for synchroLoop, which also flushes the
 * controllers and ends abandoned holds. synchronise blocks its caller through the three steps;
 * resyncLoop runs it for requests made elsewhere. Starting sets m_running before the threads run,
 * and stopping drains the queue before the controllers go.
 */
#include "comm/Replication.h"

#include "comm/MessageConduit.h"
#include "comm/MessageKind.h"
#include "comm/NetController.h"
#include "comm/ReceivedMessage.h"
#include "comm/SyncResult.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/Database.h"
#include "os/threads/Clock.h"
#include "vortan_core/Log.h"

#include <chrono>

namespace Comm {

namespace {

constexpr int SynchroThreadPriority = 3;
constexpr int ResyncThreadPriority = 2;

// Turns the exception for an unknown id into null, so that removing a controller or handling a
// queued message can cope with a database that has gone.
Archive::Database *findDatabase(Archive::DatabaseId databaseId)
{
    try {
        return &Archive::database(databaseId);
    } catch (const Archive::archive_exception &) {
        return nullptr;
    }
}

} // namespace

// Plain bytes rather than a ReceivedMessage: a QObject made on the conduit's thread would keep
// that thread's Qt data alive and be destroyed on another thread.
struct Replication::QueuedMessage
{
    uint32_t kind = 0;
    QVariant peer;
    // Weak, so that a queued message does not keep a removed controller alive; handleQueued drops
    // the message when the controller is gone.
    std::weak_ptr<NetController> controller;
    // A copy of the message's own, and where its reader stood (just after the kind).
    QByteArray bytes;
    qint64 position = 0;
};

Replication::Replication() = default;

Replication::~Replication()
{
    // Comes before the lock: it joins the two threads, and both take the registry lock to find
    // controllers, so joining under it could wait for ever.
    detachConduit();
    std::lock_guard<RecursiveMutex> guard(m_registryLock);
    for (auto &entry : m_registry)
        removeController(entry.second);
    m_registry.clear();
}

Replication &Replication::instance()
{
    // Never destroyed: the program detaches its conduit before it ends.
    static Replication *replication = new Replication;
    return *replication;
}

// The key is the UUID, so the database must still exist. The pointer leads into a std::map and
// stays good while other entries come and go, until this one is erased.
Replication::Entry *Replication::entryOf(Archive::DatabaseId databaseId)
{
    const QUuid uuid = Archive::database(databaseId).uuid();
    auto found = m_registry.find(uuid);
    return found == m_registry.end() ? nullptr : &found->second;
}

void Replication::registerDatabase(Archive::DatabaseId databaseId)
{
    const QUuid uuid = Archive::database(databaseId).uuid();
    std::lock_guard<RecursiveMutex> guard(m_registryLock);
    Entry entry;
    entry.databaseId = databaseId;
    // emplace changes nothing when the UUID is already there, so registering a database again
    // keeps its peer, callback and controller.
    m_registry.emplace(uuid, std::move(entry));
}

void Replication::unregisterDatabase(Archive::DatabaseId databaseId)
{
    std::lock_guard<RecursiveMutex> guard(m_registryLock);
    Entry *entry = entryOf(databaseId);
    if (!entry)
        return;
    if (entry->enabled)
        disable(databaseId);
    removeController(*entry);
    m_registry.erase(Archive::database(databaseId).uuid());
}

void Replication::enable(Archive::DatabaseId databaseId, const QVariant &peer, SynchroCallback callback)
{
    std::lock_guard<RecursiveMutex> guard(m_registryLock);
    Entry *entry = entryOf(databaseId);
    if (!entry)
        return;
    entry->enabled = true;
    entry->callback = std::move(callback);
    entry->peer = peer;
    // attachConduit stores the conduit under this same lock, so a database enabled before that
    // gets its controller from startSynchro, and one enabled after it gets one here. Enabling
    // again replaces the controller.
    if (m_conduit.load())
        buildController(*entry);
}

void Replication::disable(Archive::DatabaseId databaseId)
{
    std::lock_guard<RecursiveMutex> guard(m_registryLock);
    Entry *entry = entryOf(databaseId);
    if (!entry)
        return;
    entry->enabled = false;
    removeController(*entry);
}

void Replication::setSending(Archive::DatabaseId databaseId, bool sending)
{
    std::lock_guard<RecursiveMutex> guard(m_registryLock);
    Entry *entry = entryOf(databaseId);
    if (!entry)
        return;
    entry->sending = sending;
    if (entry->controller)
        entry->controller->setActive(sending);
}

void Replication::setRemoteEditArrays(Archive::DatabaseId databaseId, std::set<Archive::ArrayId> arrays)
{
    std::lock_guard<RecursiveMutex> guard(m_registryLock);
    Entry *entry = entryOf(databaseId);
    if (!entry)
        return;
    entry->remoteEditArrays = std::move(arrays);
    if (entry->controller)
        entry->controller->setRemoteEditArrays(entry->remoteEditArrays);
}

void Replication::buildController(Entry &entry)
{
    auto controller = std::make_shared<NetController>(*this, entry.databaseId, entry.peer, entry.callback);
    // The settings kept in the entry are applied before the database can call the new controller.
    controller->setActive(entry.sending);
    controller->setRemoteEditArrays(entry.remoteEditArrays);
    Archive::Database &db = Archive::database(entry.databaseId);
    {
        // Id hooks run under editLock alone: no hook of the old controller runs after this.
        std::lock_guard<RecursiveMutex> edit(db.editLock());
        // The database gets a bare pointer while the entry owns the controller, so the pointer has
        // to change before the entry drops its reference to the old one.
        db.setController(controller.get());
    }
    if (entry.controller)
        entry.controller->shutDown();
    entry.controller = std::move(controller);
}

void Replication::removeController(Entry &entry)
{
    if (!entry.controller)
        return;
    if (Archive::Database *db = findDatabase(entry.databaseId)) {
        std::lock_guard<RecursiveMutex> edit(db->editLock());
        if (db->controller() == entry.controller.get())
            db->setController(nullptr);
    }
    entry.controller->shutDown();
    // A step or a handler that still uses it keeps it until it returns.
    entry.controller.reset();
}

std::shared_ptr<NetController> Replication::controllerOf(Archive::DatabaseId databaseId) const
{
    std::lock_guard<RecursiveMutex> guard(m_registryLock);
    // entryOf is not const because it hands out a changeable entry; nothing is changed here. The
    // returned shared pointer keeps the controller alive after the lock is released.
    Entry *entry = const_cast<Replication *>(this)->entryOf(databaseId);
    return entry ? entry->controller : nullptr;
}

void Replication::attachConduit(MessageConduit *conduit)
{
    {
        std::lock_guard<RecursiveMutex> guard(m_registryLock);
        if (m_conduit.load() || !conduit)
            return;
        m_conduit.store(conduit);
    }
    conduit->setReceiver(this);
    startSynchro();
}

void Replication::detachConduit()
{
    MessageConduit *conduit = m_conduit.load();
    if (!conduit)
        return;
    // Stopping comes first, as it wakes and turns away a delivery blocked on a full queue.
    // m_conduit is cleared last, so that attachConduit does nothing until the threads have ended.
    stopSynchro();
    // Waits for a delivery that is still running; it finds replication stopped.
    conduit->setReceiver(nullptr);
    std::lock_guard<RecursiveMutex> guard(m_registryLock);
    m_conduit.store(nullptr);
}

MessageConduit *Replication::conduit() const
{
    return m_conduit.load();
}

bool Replication::isRunning() const
{
    return m_running.load();
}

void Replication::startSynchro()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_running.load())
            return;
        if (m_threadStarted)
            m_thread.join();
        // Set before the thread starts, because synchroLoop ends as soon as it finds the queue
        // empty and this false.
        m_running.store(true);
        m_thread.start(&Replication::synchroMain, this, "CommSynchro", SynchroThreadPriority);
        m_threadStarted = true;
    }
    {
        std::lock_guard<std::mutex> lock(m_resyncMutex);
        if (m_resyncStarted)
            m_resyncThread.join();
        m_resyncStopping = false;
        m_resyncWanted.clear();
        m_resyncThread.start(&Replication::resyncMain, this, "CommResync", ResyncThreadPriority);
        m_resyncStarted = true;
    }
    std::lock_guard<RecursiveMutex> guard(m_registryLock);
    for (auto &entry : m_registry) {
        if (entry.second.enabled)
            buildController(entry.second);
    }
}

void Replication::stopSynchro()
{
    {
        // The flag changes under the queue mutex so that a thread which has just tested its
        // condition is already waiting when the notification comes; otherwise the wake-up could
        // fall between the two and be lost.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (!m_running.load())
            return;
        m_running.store(false);
    }
    // The thread handles what is queued, then ends. The registry lock is not held here: the
    // thread takes it to find the controllers of queued messages.
    m_queueChanged.notify_all();
    m_thread.join();
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_threadStarted = false;
    }
    {
        // After the join, because queued messages hold weak pointers: with the controllers removed
        // sooner, the thread would drop the last messages instead of handling them.
        std::lock_guard<RecursiveMutex> guard(m_registryLock);
        for (auto &entry : m_registry) {
            if (entry.second.enabled)
                removeController(entry.second);
        }
    }
    // A synchronisation still running finds replication stopped and its controller shut down.
    {
        std::lock_guard<std::mutex> lock(m_resyncMutex);
        m_resyncStopping = true;
        m_resyncWanted.clear();
    }
    m_resyncChanged.notify_all();
    m_resyncThread.join();
    std::lock_guard<std::mutex> lock(m_resyncMutex);
    m_resyncStarted = false;
}

void Replication::requestSynchronisation(Archive::DatabaseId databaseId, const QVariant &peer)
{
    {
        std::lock_guard<std::mutex> lock(m_resyncMutex);
        if (m_resyncStopping || !m_running.load())
            return;
        // One slot per database: two requests for database 7 before the thread gets to it leave
        // one entry, with the later peer.
        m_resyncWanted[databaseId] = peer;
    }
    m_resyncChanged.notify_all();
}

void Replication::resyncMain(void *self)
{
    static_cast<Replication *>(self)->resyncLoop();
}

void Replication::resyncLoop()
{
    for (;;) {
        Archive::DatabaseId databaseId = Archive::INVALID_ID;
        QVariant peer;
        {
            std::unique_lock<std::mutex> lock(m_resyncMutex);
            m_resyncChanged.wait(lock, [&] { return m_resyncStopping || !m_resyncWanted.empty(); });
            if (m_resyncStopping)
                return;
            databaseId = m_resyncWanted.begin()->first;
            peer = m_resyncWanted.begin()->second;
            // Taken out before the run, so that a request made during it makes a new entry and
            // leads to another run. The lock is given up before synchronise, which can block for
            // seconds.
            m_resyncWanted.erase(m_resyncWanted.begin());
        }
        const int result = synchronise(stepTimeoutMs(), peer, databaseId);
        if (result != SyncDone && m_running.load())
            logMessage(LogPriorities::Warning,
                       "Replication of database %u: the state synchronisation asked for by refused commits failed (%d)",
                       databaseId, result);
    }
}

void Replication::requestFlush()
{
    {
        // The flag is atomic, yet it is set under the mutex so that synchroLoop cannot miss it
        // between testing its condition and going to sleep. Requests made before the loop looks
        // share one flush.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_flushWanted.store(true);
    }
    m_queueChanged.notify_all();
}

void Replication::receiveMessage(ReceivedMessage &message, const QVariant &peer)
{
    QUuid uuid;
    uint32_t kind = 0;
    try {
        message.in() >> uuid >> kind;
    } catch (const std::exception &) {
        return;
    }
    std::shared_ptr<NetController> controller;
    {
        std::lock_guard<RecursiveMutex> guard(m_registryLock);
        auto found = m_registry.find(uuid);
        if (found == m_registry.end() || found->second.databaseId == Archive::INVALID_ID)
            return;
        // The connection must be the one the database is replicated with.
        if (!found->second.enabled || found->second.peer != peer) {
            debugPrintf("Replication message for database %u from a peer it is not enabled for dropped\n",
                        found->second.databaseId);
            return;
        }
        controller = found->second.controller;
    }
    if (!m_running.load()) {
        debugPrintf("Received Sychro Message when Sychro stopped\n");
        return;
    }
    if (kind > LastMessageKind || !controller)
        return;
    // Replies skip the queue: a thread waiting for one in synchronise must get it even while the
    // queue is full or a handler is slow.
    if (kind == StateReply || kind == ObjectExchangeReply || kind == SyncCompleteReply) {
        controller->deliverReply(message);
        return;
    }
    queueMessage(kind, message, peer, controller);
}

void Replication::queueMessage(uint32_t kind, ReceivedMessage &message, const QVariant &peer,
                               const std::shared_ptr<NetController> &controller)
{
    auto queued = std::make_unique<QueuedMessage>();
    queued->kind = kind;
    queued->peer = peer;
    queued->controller = controller;
    const QByteArray &bytes = message.buffer().data();
    queued->bytes = QByteArray(bytes.constData(), bytes.size());
    queued->position = message.buffer().pos();
    std::unique_lock<std::mutex> lock(m_queueMutex);
    // The conduit's thread waits here while the queue is full.
    m_queueChanged.wait(lock, [&] { return m_queue.size() < QueueCapacity || !m_running.load(); });
    // Tested under the mutex: once m_running is false the loop may have found the queue empty and
    // ended, and nothing would take this message out.
    if (!m_running.load()) {
        debugPrintf("Received Sychro Message when Sychro stopped\n");
        return;
    }
    m_queue.push_back(std::move(queued));
    lock.unlock();
    m_queueChanged.notify_all();
}

void Replication::synchroMain(void *self)
{
    static_cast<Replication *>(self)->synchroLoop();
}

// Each round handles at most one message, then a wanted flush, then the hold check if it is due,
// so a busy queue cannot starve the other two.
void Replication::synchroLoop()
{
    WaitClock &clock = *m_clock.load();
    // An advance of the clock wakes the loop to look at the holds.
    const int wakeUpId = clock.addWakeUp([this] {
        {
            // Passing through the mutex makes sure the loop is either asleep or has yet to test
            // the clock, so the notification is not lost.
            std::lock_guard<std::mutex> lock(m_queueMutex);
        }
        m_queueChanged.notify_all();
    });
    uint64_t nextHoldCheckMs = clock.nowMs() + HoldCheckIntervalMs;
    // Made on this thread and loaded with each queued message in turn.
    ReceivedMessage message;
    for (;;) {
        std::unique_ptr<QueuedMessage> next;
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            const auto ready = [&] {
                return !m_queue.empty() || !m_running.load() || m_flushWanted.load() ||
                    clock.nowMs() >= nextHoldCheckMs;
            };
            const int blockingMs = clock.blockingMsUntil(nextHoldCheckMs);
            if (blockingMs < 0)
                m_queueChanged.wait(lock, ready);
            else
                m_queueChanged.wait_for(lock, std::chrono::milliseconds(blockingMs), ready);
            // The queue is looked at before m_running, so that stopping handles what is left: with
            // two messages queued, the loop goes round twice more and breaks on the third.
            if (!m_queue.empty()) {
                next = std::move(m_queue.front());
                m_queue.pop_front();
            } else if (!m_running.load()) {
                break;
            }
        }
        if (next) {
            m_queueChanged.notify_all();
            handleQueued(*next, message);
        }
        // Cleared before the flush, so that a request made during it causes another one.
        if (m_flushWanted.exchange(false)) {
            for (auto &controller : controllers())
                controller->flushPending();
        }
        const uint64_t nowMs = clock.nowMs();
        if (nowMs >= nextHoldCheckMs) {
            // Counted from now and not from the missed time: with a check due at 1200 ms and a
            // handler busy until 1450, it runs at 1450 and is next due at 1650.
            nextHoldCheckMs = nowMs + HoldCheckIntervalMs;
            releaseAbandonedHolds();
        }
    }
    clock.removeWakeUp(wakeUpId);
}

void Replication::handleQueued(QueuedMessage &queued, ReceivedMessage &message)
{
    std::shared_ptr<NetController> controller = queued.controller.lock();
    if (!controller)
        return;
    // The database may have gone meanwhile; every handler reaches it by id.
    if (findDatabase(controller->databaseId()) == nullptr)
        return;
    loadReceivedData(message, queued.bytes, queued.position);
    // A bad message costs itself alone: the exception ends here, the bytes are still cleared
    // below, and the loop goes on.
    try {
        switch (queued.kind) {
        case CommitMessage:
            controller->applyRemoteCommit(message, queued.peer);
            break;
        case IdAllocatedMessage:
        case IdReleasedMessage:
            controller->applyRemoteIdChange(queued.kind == IdAllocatedMessage, message);
            break;
        case StateRequest:
            controller->answerStateRequest(message, queued.peer);
            break;
        case ObjectExchange:
            controller->answerObjectExchange(message, queued.peer);
            break;
        case SyncComplete:
            controller->answerSyncComplete(message, queued.peer);
            break;
        default:
            break;
        }
    } catch (const std::exception &error) {
        debugPrintf("Replication message of database %u dropped: %s\n", controller->databaseId(), error.what());
    }
    clearReceivedData(message);
}

// A snapshot, so that callers flush and release holds without the registry lock; the shared
// pointers keep the controllers alive until they are done.
std::vector<std::shared_ptr<NetController>> Replication::controllers() const
{
    std::vector<std::shared_ptr<NetController>> found;
    std::lock_guard<RecursiveMutex> guard(m_registryLock);
    for (auto &entry : m_registry) {
        if (entry.second.controller)
            found.push_back(entry.second.controller);
    }
    return found;
}

void Replication::releaseAbandonedHolds()
{
    const uint64_t nowMs = clock().nowMs();
    for (auto &controller : controllers())
        controller->releaseAbandonedHold(nowMs, uint64_t(m_holdLimitMs.load()));
}

// A new attempt starts again from the state request with an empty difference map, whichever step
// failed. With 5000 ms for each step, the waits add up to at most 3 x (5000 + 5000) + 5000 = 35000
// ms.
int Replication::synchronise(int step2TimeoutMs, const QVariant &peer, Archive::DatabaseId databaseId)
{
    int result = SyncNoAnswer;
    bool peerHolds = false;
    for (int attempt = 0; attempt < SyncAttempts; ++attempt) {
        DifferenceMap differences;
        result = requestStateDiff(peer, databaseId, differences);
        if (result == SyncLocalFailed)
            break;
        if (result != SyncDone)
            continue;
        // Stays true for later attempts: if the first is answered and the other two are not, the
        // peer still has to be told of the end.
        peerHolds = true;
        result = exchangeObjects(step2TimeoutMs, peer, databaseId, differences);
        if (result == SyncDone)
            return completeSync(peer, databaseId);
    }
    // The peer holds what it sends from its answer to a state request until the synchronisation
    // completes: told of the end of one given up, it sends them at once instead of after its hold
    // limit, and a replica out of step asks anew when they arrive.
    if (peerHolds)
        completeSync(peer, databaseId);
    return result;
}

// The controller is looked up anew for each step, so one replaced between steps is picked up; the
// shared pointer keeps it alive while the step waits. Having none counts as a local failure.
int Replication::requestStateDiff(const QVariant &peer, Archive::DatabaseId databaseId, DifferenceMap &differences)
{
    std::shared_ptr<NetController> controller = controllerOf(databaseId);
    return controller ? controller->requestStateDiff(peer, differences) : int(SyncLocalFailed);
}

int Replication::exchangeObjects(int timeoutMs, const QVariant &peer, Archive::DatabaseId databaseId,
                                 const DifferenceMap &differences)
{
    std::shared_ptr<NetController> controller = controllerOf(databaseId);
    return controller ? controller->exchangeObjects(timeoutMs, peer, differences) : int(SyncLocalFailed);
}

int Replication::completeSync(const QVariant &peer, Archive::DatabaseId databaseId)
{
    std::shared_ptr<NetController> controller = controllerOf(databaseId);
    return controller ? controller->completeSync(peer) : int(SyncLocalFailed);
}

} // namespace Comm
