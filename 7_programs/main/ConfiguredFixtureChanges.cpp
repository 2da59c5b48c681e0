/*
 * Works out what one commit changed in the configured fixtures and passes it to the parts of the
 * engine and interface that depend on them. ManagementApp::onConfiguredFixturesChange is the
 * entry: it refreshes its own flag from the committed object, creates the receivers on first use,
 * computes the differences once and calls deliver. Deliver runs the virtual receiver methods one
 * after another; some take the first map's difference, some the second's and some the raw change.
 * Engine parts are looked up at the moment of delivery, so one that does not exist then is passed
 * over.
 */
#include "main/ConfiguredFixtureChanges.h"

#include "main/ApplicationEvents.h"
#include "main/ManagementApp.h"
#include "main/UserInterface.h"

#include "engine_record/ToolSet.h"
#include "mirel/MirelAdjacencyManager.h"
#include "models/CalvioSupportTracker.h"
#include "models/RedundancyErrorMonitor.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "topology/DorskManager.h"
#include "topology/NetworkLoadCalculator.h"
#include "video_engine/PanelImageCache.h"
#include "widgets/canvas/CanvasScene.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QCoreApplication>

namespace ConfiguredFixtureSets {

using FixtureMap = std::map<quint32, ConfiguredFixtures::Entry>;

// The fixture ids of both maps, and the panels their entries name.
void collectConfigured(const ConfiguredFixtures &object, std::set<Archive::ObjectId> &fixtures,
                       std::set<Archive::ObjectId> &panels)
{
    // Both maps feed the same two sets, so an id found in both counts once, and a fixture that
    // moves from one map to the other is neither added nor removed.
    for (const FixtureMap *map : {&object.fixtures(), &object.secondaryFixtures()}) {
        for (const auto &[fixtureId, entry] : *map) {
            fixtures.insert(fixtureId);
            // NoPanel marks an entry without a panel; it must not be reported as a panel that
            // joined or left.
            if (entry.panelId != ConfiguredFixtures::NoPanel)
                panels.insert(entry.panelId);
        }
    }
}

std::set<Archive::ObjectId> without(const std::set<Archive::ObjectId> &from, const std::set<Archive::ObjectId> &taken)
{
    // std::set_difference needs both inputs in the same sorted order, which std::set guarantees.
    // {1, 2, 3} without {2, 5} gives {1, 3}. The results come out ascending, so inserting at the
    // end is cheap.
    std::set<Archive::ObjectId> rest;
    std::set_difference(from.begin(), from.end(), taken.begin(), taken.end(), std::inserter(rest, rest.end()));
    return rest;
}

} // namespace ConfiguredFixtureSets

// Compares the two maps separately, so each difference speaks of its own map; configuredSetChanges
// merges them instead.
ConfiguredFixturesDifferences ConfiguredFixturesDifferences::of(const Archive::ObjectChangeSignal &change)
{
    ConfiguredFixturesDifferences differences;
    const auto *before = change.oldObject.as<ConfiguredFixtures>();
    const auto *after = change.newObject.as<ConfiguredFixtures>();
    if (!before || !after)
        return differences;
    differences.primary = ConfiguredFixturesChangeSet::between(before->fixtures(), after->fixtures());
    differences.secondary =
        ConfiguredFixturesChangeSet::between(before->secondaryFixtures(), after->secondaryFixtures());
    return differences;
}

ConfiguredFixtureChanges configuredSetChanges(const Archive::ObjectChangeSignal &change)
{
    ConfiguredFixtureChanges changes;
    const auto *before = change.oldObject.as<ConfiguredFixtures>();
    const auto *after = change.newObject.as<ConfiguredFixtures>();
    if (!before || !after)
        return changes;
    // With fixtures 1 and 2 before and 2 and 3 after, 3 is added and 1 is removed. A panel that
    // keeps at least one fixture is in both panel sets, so it is reported when its first fixture
    // arrives or its last one leaves.
    std::set<Archive::ObjectId> fixturesBefore, panelsBefore, fixturesAfter, panelsAfter;
    using namespace ConfiguredFixtureSets;
    collectConfigured(*before, fixturesBefore, panelsBefore);
    collectConfigured(*after, fixturesAfter, panelsAfter);
    changes.fixturesAdded = without(fixturesAfter, fixturesBefore);
    changes.fixturesRemoved = without(fixturesBefore, fixturesAfter);
    changes.panelsAdded = without(panelsAfter, panelsBefore);
    changes.panelsRemoved = without(panelsBefore, panelsAfter);
    return changes;
}

void ConfiguredFixtureReceivers::deliver(const Archive::ObjectChangeSignal &change,
                                         const ConfiguredFixturesDifferences &differences)
{
    networkLoad(differences.primary);
    calvioSupport(differences.primary);
    distributionUnits(differences.primary);
    platformConfiguration(change);
    canvas(differences);
    redundancyErrors(change);
    hook(differences.secondary);
    // The connection event needs just the ids of newly configured fixtures; removed and changed
    // entries are left out.
    std::set<quint32> addedIds;
    for (const auto &entry : differences.primary.added)
        addedIds.insert(entry.first);
    fixtureConnections(addedIds);
    mirelAdjacency(differences.primary);
    imageCache(differences.primary);
}

void ConfiguredFixtureReceivers::networkLoad(const ConfiguredFixturesChangeSet &primary)
{
    if (auto *calculator = m_app.engine().networkLoadCalculator.get())
        calculator->onConfiguredFixturesChange(primary);
}

void ConfiguredFixtureReceivers::calvioSupport(const ConfiguredFixturesChangeSet &primary)
{
    // The tracker belongs to the tool set, so both pointers are tested.
    const ToolSet *tools = m_app.engine().toolSet.get();
    if (tools && tools->supportTracker)
        tools->supportTracker->onConfiguredFixturesChanged(primary);
}

void ConfiguredFixtureReceivers::distributionUnits(const ConfiguredFixturesChangeSet &primary)
{
    if (auto *manager = m_app.engine().dorskManager.get())
        manager->applyConfiguredFixtureChanges(primary);
}

void ConfiguredFixtureReceivers::platformConfiguration(const Archive::ObjectChangeSignal &change)
{
    // The local shared pointer keeps this configuration alive through both calls, even if the
    // application replaces its own in the meantime.
    const std::shared_ptr<PlatformConfiguration> configuration = m_app.platformConfiguration();
    if (!configuration)
        return;
    configuration->onConfiguredFixturesChange(change);
    configuration->onConfiguredFixtureChanges(configuredSetChanges(change));
}

void ConfiguredFixtureReceivers::canvas(const ConfiguredFixturesDifferences &differences)
{
    UserInterface::instance().configuredFixturesChanged(differences.primary, differences.secondary);
}

void ConfiguredFixtureReceivers::redundancyErrors(const Archive::ObjectChangeSignal &change)
{
    if (auto *monitor = m_app.engine().redundancyErrorMonitor.get())
        monitor->onConfiguredFixturesChanged(change);
}

void ConfiguredFixtureReceivers::hook(const ConfiguredFixturesChangeSet &secondary)
{
    m_app.configuredFixturesChanged(secondary);
}

void ConfiguredFixtureReceivers::fixtureConnections(const std::set<quint32> &addedIds)
{
    // Qt takes ownership of the event and delivers it later from the event loop, where
    // ManagementApp::event passes it to sendMirelModeParameters. The receivers after this one
    // therefore run first. The event is posted even when the set is empty.
    QCoreApplication::postEvent(&m_app, new FixtureConnectionEvent(addedIds), Qt::NormalEventPriority);
}

void ConfiguredFixtureReceivers::mirelAdjacency(const ConfiguredFixturesChangeSet &primary)
{
    // An entry that stays configured but has changed goes into neither set.
    MirelAdjacencyManager::ConfigurationDifference difference;
    for (const auto &entry : primary.added)
        difference.configured.insert(entry.first);
    for (const auto &entry : primary.removed)
        difference.unconfigured.insert(entry.first);
    MirelAdjacencyManager::instance()->handleConfiguredFixturesChange(difference);
}

void ConfiguredFixtureReceivers::imageCache(const ConfiguredFixturesChangeSet &primary)
{
    PanelImageCache *cache = m_app.engine().panelImageCache.get();
    if (!cache)
        return;
    for (const auto &entry : primary.removed)
        cache->fixtureImages.erase(entry.first);
    for (const auto &entry : primary.changed)
        cache->fixtureImages.erase(entry.first);
}

void ManagementApp::onConfiguredFixturesChange(const Archive::ObjectChangeSignal &change)
{
    // Without a project database (closing) there is nothing to read.
    const Archive::ConstObjectPtr committed =
        Archive::findArray(MISC_STATE_ARRAY_ID) ? Archive::getObject(configuredFixturesRef) : Archive::ConstObjectPtr();
    const auto *configured = committed.as<ConfiguredFixtures>();
    // Set before the receivers run, so that a receiver reading it sees the committed state.
    m_hasConfiguredFixtures = configured && configured->displayFixtureCount() != 0;
    // Made on the first change, so receivers installed earlier through
    // setConfiguredFixtureReceivers are kept.
    if (!m_configuredFixtureReceivers)
        m_configuredFixtureReceivers = std::make_unique<ConfiguredFixtureReceivers>(*this);
    m_configuredFixtureReceivers->deliver(change, ConfiguredFixturesDifferences::of(change));
    // The canvas marks the fixtures of their panels' online, error and identify states.
    if (m_engine.toolSet && m_engine.toolSet->canvasScene)
        m_engine.toolSet->canvasScene->handleConfiguredFixturesChange(change.oldObject, change.newObject);
}

// Takes ownership and drops the previous receivers. After a null argument, the next change creates
// the default ones.
void ManagementApp::setConfiguredFixtureReceivers(std::unique_ptr<ConfiguredFixtureReceivers> receivers)
{
    m_configuredFixtureReceivers = std::move(receivers);
}
