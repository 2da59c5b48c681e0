#pragma once
// The corrections that the topology check found for the root nodes: per root node fixture, the
// sub-fixture types the project wires to each of its 255 slots and those discovery found there.
// Five seconds after the first change of a burst the store compares them; when a discovered root
// node differs from what the project expects it enables "Configure Root Nodes" and shows one
// notice, which the action answers by associating those root nodes again and having the processor
// configure them (the refresh-panels hook).
//
// Owned by value by the fixture-topology corrections tool, which refills it on every check; the
// action is process-wide, created by the first instance and held in a static. Main thread only.

#include "zentavo_objects/FixTemplateKey.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <functional>
#include <map>

class Bitvector;
class QAction;
class QUuid;

struct RootNodeConfiguration
{
    static constexpr int SlotCount = 255;

    // Slot 1 at index 0; every key all ones until set.
    std::array<FixTemplateKey, SlotCount> expected;
    std::array<FixTemplateKey, SlotCount> discovered;
    bool rootDiscovered = false;
    // At least one expected key is complete; only a clear resets it.
    bool expectedValid = false;

    // Found on the network, something expected, and the slots differ.
    bool isMismatch() const;
};

class RootNodeConfigurationCorrections : public QObject
{
    Q_OBJECT

public:
    static constexpr int UpdateDelayMs = 5000;
    static constexpr quint32 NoFixture = 0xFFFFFFFF;

    // Receives the fixtures (2200 bits) whose root nodes the processor configures again.
    using RefreshPanels = std::function<void(const Bitvector &fixtureIds)>;

    RootNodeConfigurationCorrections();
    ~RootNodeConfigurationCorrections() override;

    // Null while no instance exists.
    static QAction *configureRootNodesAction() { return s_configureRootNodesAction; }
    // The identifier of the mismatch notice, the same for the whole run.
    static const QUuid &notificationId();
    // The application object's hook; none installed does nothing.
    static void setRefreshPanels(RefreshPanels refresh);

    // Removes every entry and starts the update timer.
    void clear();
    // Slots outside 1 to 255 are ignored.
    void setExpectedSubFixture(quint32 rootFixtureId, int slot, const FixTemplateKey &key);
    // A root of NoFixture and slots outside 1 to 255 are ignored.
    void setDiscoveredSubFixture(quint32 rootFixtureId, int slot, const FixTemplateKey &key);
    // NoFixture is ignored.
    void setRootNodeDiscovered(quint32 rootFixtureId);
    // Starts the timer unless it runs: updates follow the first change of a burst.
    void startUpdateTimer();

    const std::map<quint32, RootNodeConfiguration> &entries() const { return m_entries; }
    // Until the pending update, -1 when none is pending.
    int updateRemainingMs() const { return m_updateTimer.remainingTime(); }

public slots:
    // Enables the action and posts the notice on a mismatch; otherwise disables and removes them.
    void updateActions();
    // Associates every mismatching root node that still exists with its own node address again and
    // hands those fixtures to the refresh-panels hook.
    void configureRootNodes();

private:
    RootNodeConfiguration &entry(quint32 rootFixtureId);

    static QAction *s_configureRootNodesAction;

    QTimer m_updateTimer;
    std::map<quint32, RootNodeConfiguration> m_entries;
};
