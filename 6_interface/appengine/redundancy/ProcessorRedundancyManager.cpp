/*
 * Runs the redundancy protocol between this processor and its partner: status frames go out and
 * come in over the trunk interfaces, and the result is stored in the project's failover network
 * state. start reads the failover properties and gives a worker thread the interfaces and the tick
 * timer; ticks and incoming frames feed m_protocol there, and publishPending writes out what
 * changed. m_protocol is shared with the main thread under m_stateLock, and m_publishLock is taken
 * before that lock, not after. stop ends the worker while holding m_stateLock, so worker code
 * takes it through lockOnWorker alone.
 */
#include "appengine/redundancy/ProcessorRedundancyManager.h"

#include "appengine/tools/CurrentInputLockSource.h"

#include "archive/Archive.h"
#include "archive/Database.h"
#include "archive/EditTransaction.h"
#include "hardware/BoardServices.h"
#include "hardware/IoEthNames.h"
#include "hardware/RawInterface.h"
#include "notifications_system/NotificationEvent.h"
#include "os/net/NetworkInterfaces.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/FailoverNetworkState.h"
#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <functional>
#include <thread>

namespace {

constexpr int TrunkCount = 4;

// Runs the manager's start-up on the worker before its event loop, and its clean-up on the worker
// once the loop has ended. The handshake at the very end tells whoever waited for the thread that
// the clean-up's writes are done, in a way the sanitizers see (Qt's own wait is invisible to them).
class WorkerThread : public QThread
{
public:
    WorkerThread(std::function<void()> started, std::function<void()> finished)
        : m_started(std::move(started)), m_finished(std::move(finished))
    { }
    bool hasEnded() const { return m_ended.load(std::memory_order_acquire); }

protected:
    void run() override
    {
        m_started();
        exec();
        m_finished();
        m_ended.store(true, std::memory_order_release);
    }

private:
    std::function<void()> m_started;
    std::function<void()> m_finished;
    std::atomic<bool> m_ended{false};
};

bool isDeliveringChanges(Archive::DatabaseId databaseId)
{
    try {
        return Archive::database(databaseId).isNotifying();
    } catch (const Archive::archive_exception &) {
        return false;
    }
}

} // namespace

ProcessorRedundancyManager::ProcessorRedundancyManager(CurrentInputLockSource *presetEditor, Timing timing)
    : m_presetEditor(presetEditor), m_timing(timing), m_protocol(Hardware::serialNumber(), *this)
{
    // Queued because tick emits this signal while it holds m_stateLock, which
    // storePartnerDurations takes as well: a direct call would lock a std::mutex twice on one
    // thread.
    connect(this, &ProcessorRedundancyManager::failoverStateUpdated, this,
            &ProcessorRedundancyManager::storePartnerDurations, Qt::QueuedConnection);
}

ProcessorRedundancyManager::~ProcessorRedundancyManager()
{
    // stop comes first, since workerFinished still walks m_interfaces while the worker ends.
    stop();
    m_interfaces.clear();
}

// Opens what it can of trunks 1 to TrunkCount; a trunk without an interface is logged and skipped,
// so m_interfaces may hold fewer than four, or none.
void ProcessorRedundancyManager::openTrunkInterfaces()
{
    networkInterfacesInit();
    for (int trunk = 1; trunk <= TrunkCount; ++trunk) {
        const QByteArray name = Hardware::trunkInterfaceName(trunk).toLocal8Bit();
        const int index = findNetworkInterface(name.toStdString());
        if (index < 0) {
            debugPrintf("ProcessorRedundancy: Could not find interface [%s]\n", name.constData());
            continue;
        }
        std::unique_ptr<Hardware::RawInterface> interface(Hardware::RawInterface::create(index, Redundancy::EtherType));
        if (!interface) {
            debugPrintf("ProcessorRedundancy: Failed to create raw interface for [%s]\n", name.constData());
            continue;
        }
        m_interfaces.push_back(std::move(interface));
    }
}

void ProcessorRedundancyManager::setProcessorName(const QString &name)
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_protocol.setProcessorName(name);
}

// Does nothing while a worker exists, and leaves without one when the properties cannot be read or
// failover is disabled. The protocol is started and the interfaces are wired before the thread
// runs, so the worker's first step finds both ready.
void ProcessorRedundancyManager::start()
{
    if (!isAvailable() || m_thread)
        return;
    std::shared_ptr<const FailoverProperties> properties;
    uint32_t redundantLoops = 0;
    try {
        properties = Archive::getObject(failoverPropertiesRef).shareAs<FailoverProperties>();
        if (auto project = Archive::getObject(projectPropertiesRef).shareAs<ProjectProperties>())
            redundantLoops = project->redundantNetworkLoops;
    } catch (const Archive::archive_exception &) {
        return;
    }
    if (!properties || !properties->enabled)
        return;
    m_properties = properties;

    const bool inputLocked = !m_presetEditor || m_presetEditor->isCurrentInputLocked();
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_protocol.start(*properties, redundantLoops, inputLocked, nowMs());
    }
    if (m_presetEditor)
        connect(m_presetEditor, &CurrentInputLockSource::currentInputLockChanged, this,
                &ProcessorRedundancyManager::currentInputLockChange);
    // An earlier stop left this true; uncleared, the new worker's lockOnWorker would give up at
    // once and the timer would not be armed again after its first tick.
    m_stopRequested.store(false);

    m_thread = new WorkerThread([this] { workerStarted(); }, [this] { workerFinished(); });
    m_thread->setObjectName(QStringLiteral("Redundancy"));
    for (const auto &interface : m_interfaces) {
        interface->moveToThread(m_thread);
        interface->userValue = this;
        interface->callback = &ProcessorRedundancyManager::frameReceived;
    }
    m_thread->start(QThread::InheritPriority);
}

// Returns at once when nothing runs, so the destructor and applyPropertiesChange can call it
// without asking. It must not be called on the worker, which it waits for.
void ProcessorRedundancyManager::stop()
{
    if (!isAvailable() || !m_thread)
        return;
    // The worker never waits for this lock (it tries and gives up once stop is requested), so it
    // may be held across the wait.
    std::lock_guard<std::mutex> lock(m_stateLock);
    if (m_presetEditor)
        disconnect(m_presetEditor, nullptr, this, nullptr);
    // The flag goes up before the wait because quit() only ends the event loop: a worker retrying
    // in lockOnWorker gets out through this flag.
    m_stopRequested.store(true);
    m_thread->quit();
    m_thread->wait();
    if (!static_cast<WorkerThread *>(m_thread)->hasEnded())
        reportInternalError("The redundancy worker ended without its clean-up", __LINE__, __FILE__);
    delete m_thread;
    m_thread = nullptr;
    m_properties.reset();
}

void ProcessorRedundancyManager::failoverPropertiesChanged(const Archive::ObjectChangeSignal &signal)
{
    if (!isAvailable())
        return;
    // Inside a delivery the database's notifier lock is held: a worker commit waits for it, and a
    // stop waiting for that worker would never return. Act once the delivery is over.
    if (isDeliveringChanges(signal.databaseId)) {
        // The lambda holds a copy of signal, since it runs after this function has returned.
        QMetaObject::invokeMethod(
            this, [this, signal] { applyPropertiesChange(signal); }, Qt::QueuedConnection);
        return;
    }
    applyPropertiesChange(signal);
}

// A change of enabled or role, or a signal without both objects, restarts the worker from the
// stored properties; start then leaves it stopped if failover is now off. Changed modes and
// timeouts go to the running protocol instead, without a restart.
void ProcessorRedundancyManager::applyPropertiesChange(const Archive::ObjectChangeSignal &signal)
{
    const auto *changed = signal.newObject.as<FailoverProperties>();
    const auto *previous = signal.oldObject.as<FailoverProperties>();
    if (!changed || !previous || changed->enabled != previous->enabled || changed->role != previous->role) {
        stop();
        start();
        return;
    }
    const bool settingsDiffer =
        changed->mode(FailoverMode::OnPartnerFail) != previous->mode(FailoverMode::OnPartnerFail) ||
        changed->mode(FailoverMode::OnPartnerVideoFail) != previous->mode(FailoverMode::OnPartnerVideoFail) ||
        changed->mode(FailoverMode::PreferPrimary) != previous->mode(FailoverMode::PreferPrimary) ||
        changed->partnerTimeout != previous->partnerTimeout ||
        changed->partnerVideoTimeout != previous->partnerVideoTimeout;
    if (!settingsDiffer)
        return;
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_protocol.applySettings(*changed);
}

void ProcessorRedundancyManager::requestFailover()
{
    if (!m_thread)
        return;
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_protocol.requestFailover(nowMs());
    }
    // Called after the block above has released m_stateLock, which publishPending takes itself;
    // the result of the request is thus written without waiting for the next tick.
    publishPending(false);
}

ProcessorRedundancyManager::Status ProcessorRedundancyManager::status() const
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    Status status;
    status.running = m_thread != nullptr;
    status.active = m_protocol.isActive();
    status.ownFsn = m_protocol.ownFsn();
    status.partnerFsn = m_protocol.partnerFsn();
    status.partnerSerial = m_protocol.partnerSerial();
    status.partnerLost = m_protocol.partnerLost();
    return status;
}

void ProcessorRedundancyManager::currentInputLockChange(bool locked)
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_protocol.setInputLocked(locked, nowMs());
}

void ProcessorRedundancyManager::sendFrame(const Redundancy::StatusFrame &frame)
{
    const auto bytes = Redundancy::encodeStatusFrame(frame);
    // position below is the index in m_interfaces, so it counts opened interfaces: 0 to 3 when all
    // four trunks opened.
    const uint32_t redundantLoops = m_protocol.redundantLoops();
    // A failed send is not retried: the next tick sends again.
    for (size_t position = 0; position < m_interfaces.size(); ++position)
        if (Redundancy::sendsOnPosition(int(position), redundantLoops))
            m_interfaces[position]->send(BroadcastMac, bytes.data(), unsigned(bytes.size()));
}

void ProcessorRedundancyManager::postNotification(const NotificationPayload &payload)
{
    postNotificationEvent(payload);
}

void ProcessorRedundancyManager::logWarning(const QString &text)
{
    logQString(LogPriorities::Warning, text);
}

void ProcessorRedundancyManager::frameReceived(const MacAddress &, const MacAddress &, int, const uint8_t *payload,
                                               unsigned length, void *userValue)
{
    static_cast<ProcessorRedundancyManager *>(userValue)->handleFrame(payload, length);
}

void ProcessorRedundancyManager::workerStarted()
{
    publishPending(true);
    m_timer = new QTimer;
    // Single shot, so a tick that takes long cannot pile up others; tick arms it again itself.
    m_timer->setSingleShot(true);
    m_timer->setInterval(m_timing.tickMs);
    // m_timer is the context object because it lives on the worker. With the manager as context,
    // Qt would queue tick to the thread the manager belongs to.
    connect(m_timer, &QTimer::timeout, m_timer, [this] { tick(); });
    m_timer->start();
}

// Runs on the worker after its event loop, because a timer is to be deleted on its own thread and
// Qt lets an object be moved only from the thread it lives in. Back on the main thread the
// interfaces are ready for the next start.
void ProcessorRedundancyManager::workerFinished()
{
    if (QThread::currentThread() != m_thread)
        reportFatalError("Assert: 'QThread::currentThread() == m_thread' is FALSE", __LINE__, __FILE__);
    delete m_timer;
    m_timer = nullptr;
    QThread *mainThread = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    for (const auto &interface : m_interfaces) {
        interface->callback = nullptr;
        interface->userValue = nullptr;
        interface->moveToThread(mainThread);
    }
}

// True means the lock is held and no stop is requested; on false it is not held and the caller
// must leave. A plain lock() would hang here: stop holds the mutex until the worker has ended, and
// the worker would wait for the mutex.
bool ProcessorRedundancyManager::lockOnWorker(std::unique_lock<std::mutex> &lock)
{
    while (!lock.try_lock()) {
        if (m_stopRequested.load())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(m_timing.lockRetryMs));
    }
    if (m_stopRequested.load()) {
        lock.unlock();
        return false;
    }
    return true;
}

void ProcessorRedundancyManager::tick()
{
    {
        std::unique_lock<std::mutex> lock(m_stateLock, std::defer_lock);
        if (!lockOnWorker(lock))
            return;
        if (m_protocol.tick(nowMs()))
            emit failoverStateUpdated();
        // Armed again while the lock is still held; a tick that got no lock returns above and so
        // ends the series.
        if (!m_stopRequested.load())
            m_timer->start();
    }
    // The lock is released first, because publishPending takes it again and a std::mutex cannot be
    // locked twice by one thread.
    publishPending(true);
}

void ProcessorRedundancyManager::handleFrame(const uint8_t *payload, unsigned length)
{
    if (m_stopRequested.load())
        return;
    const std::optional<Redundancy::StatusFrame> frame = Redundancy::decodeStatusFrame(payload, length);
    // The own serial number is the unit's own frame come back through a loop.
    if (!frame || frame->serial == m_protocol.ownSerial())
        return;
    {
        std::unique_lock<std::mutex> lock(m_stateLock, std::defer_lock);
        if (!lockOnWorker(lock))
            return;
        m_protocol.handleFrame(*frame, nowMs());
    }
    publishPending(true);
}

// Only the worker can be the thread that stop waits for, so only it has to give up; other threads
// block until the lock is free.
bool ProcessorRedundancyManager::lockState(std::unique_lock<std::mutex> &lock, bool onWorker)
{
    if (onWorker)
        return lockOnWorker(lock);
    lock.lock();
    return true;
}

// Takes the pending state under m_stateLock, then writes it to the database with that lock free,
// so the protocol and status stay reachable during a slow commit. With nothing pending it writes
// nothing.
void ProcessorRedundancyManager::publishPending(bool onWorker)
{
    // Held across the write, so that writes land in the order their states were taken.
    std::lock_guard<std::mutex> publication(m_publishLock);
    std::optional<Redundancy::PublishedState> state;
    {
        std::unique_lock<std::mutex> lock(m_stateLock, std::defer_lock);
        if (!lockState(lock, onWorker))
            return;
        state = m_protocol.takePendingPublication();
    }
    if (!state || writeNetworkState(*state))
        return;
    // A write that met another writer's commit is taken again, with the state of then, at the next
    // tick: the change that made this one pending may have been the last for a long time.
    std::unique_lock<std::mutex> lock(m_stateLock, std::defer_lock);
    if (lockState(lock, onWorker))
        m_protocol.requestPublication();
}

// Returns false for a commit conflict alone; a missing project or an object of another type gives
// true, which means no retry.
bool ProcessorRedundancyManager::writeNetworkState(const Redundancy::PublishedState &state)
{
    try {
        Archive::EditTransaction transaction;
        auto *networkState = Archive::editObject(failoverNetworkStateRef).as<FailoverNetworkState>();
        if (!networkState)
            return true;
        networkState->active = state.active;
        // With no partner known, the stored role, serial and name stay as they are.
        if (state.partner) {
            networkState->setPartnerRole(state.partner->role);
            networkState->setPartnerSerial(state.partner->serial);
            networkState->setPartnerName(state.partner->name);
        }
        return commitNetworkState(transaction, *networkState);
    } catch (const Archive::archive_exception &) {
        // No project to write to: the next start publishes again.
        return true;
    }
}

bool ProcessorRedundancyManager::commitNetworkState(Archive::EditTransaction &transaction, const FailoverNetworkState &)
{
    try {
        transaction.commit();
    } catch (const Archive::archive_exception &error) {
        if (error.code() == Archive::CommitFailure)
            return false;
        // Other database errors go on to the caller's own handler, where both callers give up
        // without a retry.
        throw;
    }
    return true;
}

// Runs from the event loop after a failoverStateUpdated. Several calls may be queued; each reads
// the durations of its own moment, and one that finds them already stored returns without a
// commit.
void ProcessorRedundancyManager::storePartnerDurations()
{
    Redundancy::PartnerDurations durations;
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        durations = m_protocol.partnerDurations();
    }
    try {
        Archive::EditTransaction transaction;
        const auto current = Archive::getObject(failoverNetworkStateRef).shareAs<FailoverNetworkState>();
        if (!current || !current->partner)
            return;
        // Clamped, not cut: 5000000000 seconds become 4294967295, where a bare cast would give
        // 705032704.
        const quint32 absence = quint32(std::min<uint64_t>(durations.absenceSeconds, UINT32_MAX));
        const quint32 videoAbsence = quint32(std::min<uint64_t>(durations.videoAbsenceSeconds, UINT32_MAX));
        if (current->partner->absenceDuration == absence && current->partner->videoAbsenceDuration == videoAbsence)
            return;
        auto *networkState = Archive::editObject(failoverNetworkStateRef).as<FailoverNetworkState>();
        if (!networkState)
            return;
        networkState->setPartnerAbsenceDuration(absence);
        networkState->setPartnerVideoAbsenceDuration(videoAbsence);
        if (commitNetworkState(transaction, *networkState))
            return;
    } catch (const Archive::archive_exception &) {
        return;
    }
    // The worker's write landed between this edit and its commit: taken again with the durations of
    // then, since they change only with the partner's state and the next change may be far off.
    QMetaObject::invokeMethod(this, &ProcessorRedundancyManager::storePartnerDurations, Qt::QueuedConnection);
}
