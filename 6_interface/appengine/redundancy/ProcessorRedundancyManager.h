#pragma once
// Decides, on one unit of a redundant pair, whether this unit is the active processor: status
// frames to and from the partner on the trunk interfaces every tick (RedundancyProtocol.h has the
// rules), the settings from the project's FailoverProperties, the decision published in its
// FailoverNetworkState, notifications on takeover, yielding, partner loss and return.
//
// Lives on the main thread, which makes every call below; the protocol runs on a worker thread of
// the manager's own (tick, received frames, their database writes). Lock order: the publication
// lock, then the state lock. The worker takes the state lock only by trying, with a stop check
// between tries, because stop holds it while it waits for the worker; neither the worker nor the
// main thread holds the state lock while it writes to the database.
//
// Redundancy exists only on models with the failover feature: elsewhere the manager is created
// but its trunk interfaces are never opened, and it never runs.

#include "appengine/redundancy/RedundancyProtocol.h"

#include "archive/ObjectChangeSignal.h"
#include "os/net/MacAddress.h"
#include "os/threads/WaitClock.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CurrentInputLockSource;
class FailoverNetworkState;
class FailoverProperties;
class QThread;
class QTimer;

namespace Archive {
class EditTransaction;
}

namespace Hardware {
class RawInterface;
}

namespace Redundancy {

struct Timing
{
    int tickMs = 250;
    // Pause between two tries of the state lock on the worker.
    int lockRetryMs = 30;
    // The protocol's time (its time-outs and the partner's durations); a test's moves only when
    // advanced, while the ticks still come every tickMs.
    const WaitClock *clock = &systemWaitClock();
};

} // namespace Redundancy

class ProcessorRedundancyManager : public QObject, private Redundancy::Protocol::Outputs
{
    Q_OBJECT

public:
    using Timing = Redundancy::Timing;

    // What the protocol holds now, for display and tests.
    struct Status
    {
        bool running = false;
        bool active = false;
        uint16_t ownFsn = 0;
        uint16_t partnerFsn = 0;
        QString partnerSerial;
        bool partnerLost = true;
    };

    // Reads the unit's serial number (Hardware::serialNumber) once. The lock source may be null
    // (the input then counts as locked); it must outlive the manager.
    explicit ProcessorRedundancyManager(CurrentInputLockSource *presetEditor, Timing timing = Timing());
    ~ProcessorRedundancyManager() override;

    // Once, after a hardware bring-up without error, on models with the failover feature: opens the
    // trunk interfaces "nerin0.tAp" to "nerin0.tDp" for the status frames' Ethernet type; a missing
    // or unopenable one is printed and skipped.
    void openTrunkInterfaces();
    // At least one trunk interface is open.
    bool isAvailable() const { return !m_interfaces.empty(); }
    int trunkInterfaceCount() const { return int(m_interfaces.size()); }

    // The name sent in status frames.
    void setProcessorName(const QString &name);
    // Starts the protocol when available, not running and failover is enabled in the project.
    void start();
    // Stops the worker and waits for it. Not from inside a change delivery of the project database
    // (failoverPropertiesChanged defers itself out of one).
    void stop();
    bool isRunning() const { return m_thread != nullptr; }
    // For every committed change of the project's FailoverProperties, also from inside its
    // delivery: a change of enabled or role restarts the protocol, other changes apply at once.
    void failoverPropertiesChanged(const Archive::ObjectChangeSignal &signal);
    // Swaps the active unit of the pair; nothing while not running. It writes the new state on the
    // calling thread, so not from inside a change delivery of the project database either.
    void requestFailover();

    Status status() const;

public slots:
    void currentInputLockChange(bool locked);

signals:
    // On the worker, when the partner durations changed.
    void failoverStateUpdated();

protected:
    // Commits an edit of the FailoverNetworkState, either writer's: false on a conflict with a commit
    // made since the edit began, which the caller takes again; other errors are thrown. Tests
    // override it to stand for a conflict.
    virtual bool commitNetworkState(Archive::EditTransaction &transaction, const FailoverNetworkState &edited);

private:
    // Protocol outputs, under the state lock.
    void sendFrame(const Redundancy::StatusFrame &frame) override;
    void postNotification(const NotificationPayload &payload) override;
    void logWarning(const QString &text) override;

    static void frameReceived(const MacAddress &source, const MacAddress &destination, int interfaceNumber,
                              const uint8_t *payload, unsigned length, void *userValue);
    // Worker thread: before its event loop runs, and after it has ended.
    void workerStarted();
    void workerFinished();
    void tick();
    void handleFrame(const uint8_t *payload, unsigned length);
    // Takes the state lock by trying, giving up (false, not locked) once stop is requested.
    bool lockOnWorker(std::unique_lock<std::mutex> &lock);
    // The same on the worker, a plain lock elsewhere.
    bool lockState(std::unique_lock<std::mutex> &lock, bool onWorker);
    // Writes what the protocol has to publish, outside the state lock; on the worker it gives up
    // when stop is requested (the next start publishes again).
    void publishPending(bool onWorker);
    // False when another writer's commit came between the edit and the commit.
    bool writeNetworkState(const Redundancy::PublishedState &state);
    // Main thread, queued from failoverStateUpdated.
    void storePartnerDurations();
    void applyPropertiesChange(const Archive::ObjectChangeSignal &signal);
    int64_t nowMs() const { return int64_t(m_timing.clock->nowMs()); }

    QPointer<CurrentInputLockSource> m_presetEditor;
    const Timing m_timing;
    std::vector<std::unique_ptr<Hardware::RawInterface>> m_interfaces;
    QThread *m_thread = nullptr;
    // Created and deleted on the worker.
    QTimer *m_timer = nullptr;
    std::atomic<bool> m_stopRequested{false};
    std::shared_ptr<const FailoverProperties> m_properties;

    std::mutex m_publishLock;
    // Guards the protocol.
    mutable std::mutex m_stateLock;
    Redundancy::Protocol m_protocol;
};
