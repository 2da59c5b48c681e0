#pragma once
// What one commit changed in ConfiguredFixtures (misc_state/1), and who is told. The application
// object's handler works out the two differences, D1 of the first fixture map and D2 of the
// second, and hands them to the ten receivers in a fixed order: the network load calculator, the
// Calvio support tracker, the distribution-unit manager, the platform configuration, the canvas,
// the redundancy error monitor, the configuredFixturesChanged hook, the fixture-connection event,
// the Mirel adjacency manager and the per-fixture image cache. A receiver that the running program
// has not built (no tool set, no platform selected) is skipped.
//
// Main thread: the archive watch dispatches the change there.

#include "models/DerivedChanges.h"
#include "topology/ConfiguredFixturesChangeSet.h"

#include "archive/ObjectChangeSignal.h"

#include <QtGlobal>

#include <set>

class ManagementApp;

// D1 and D2 of one change; both empty when the commit added or removed the object.
struct ConfiguredFixturesDifferences
{
    ConfiguredFixturesChangeSet primary;
    ConfiguredFixturesChangeSet secondary;

    static ConfiguredFixturesDifferences of(const Archive::ObjectChangeSignal &change);
};

// The fixtures and panels that joined or left the configured set (both maps together), the form
// the platform configuration's models take. Empty when the commit added or removed the object.
ConfiguredFixtureChanges configuredSetChanges(const Archive::ObjectChangeSignal &change);

class ConfiguredFixtureReceivers
{
public:
    explicit ConfiguredFixtureReceivers(ManagementApp &app) : m_app(app) { }
    virtual ~ConfiguredFixtureReceivers() = default;
    ConfiguredFixtureReceivers(const ConfiguredFixtureReceivers &) = delete;
    ConfiguredFixtureReceivers &operator=(const ConfiguredFixtureReceivers &) = delete;

    // Every receiver, in the fixed order.
    void deliver(const Archive::ObjectChangeSignal &change, const ConfiguredFixturesDifferences &differences);

protected:
    virtual void networkLoad(const ConfiguredFixturesChangeSet &primary);
    virtual void calvioSupport(const ConfiguredFixturesChangeSet &primary);
    virtual void distributionUnits(const ConfiguredFixturesChangeSet &primary);
    // The change itself first, then the configured-set changes derived from it.
    virtual void platformConfiguration(const Archive::ObjectChangeSignal &change);
    virtual void canvas(const ConfiguredFixturesDifferences &differences);
    virtual void redundancyErrors(const Archive::ObjectChangeSignal &change);
    virtual void hook(const ConfiguredFixturesChangeSet &secondary);
    // Posts a FixtureConnectionEvent with the ids to the application object.
    virtual void fixtureConnections(const std::set<quint32> &addedIds);
    virtual void mirelAdjacency(const ConfiguredFixturesChangeSet &primary);
    // Forgets the cached images of fixtures that left their panel or moved to another one.
    virtual void imageCache(const ConfiguredFixturesChangeSet &primary);

    ManagementApp &m_app;
};
