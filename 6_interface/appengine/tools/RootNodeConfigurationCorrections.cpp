/*
 * Collects the expected and the discovered sub-fixture keys of each root node fixture and offers
 * one action to correct the differences. The setters fill a map entry in any order and start a
 * single-shot timer; when it fires, updateActions compares the entries and brings the action's
 * enabled state and the notice in line. Triggering the action runs configureRootNodes, which
 * issues the association command and then calls the installed hook. The action, the hook and the
 * notice identifier are static, while the entries and the timer belong to the instance.
 */
#include "appengine/tools/RootNodeConfigurationCorrections.h"

#include "appengine/notifications/NotificationController.h"

#include "commands/CommandExecutor.h"
#include "commands/FixtureAssociationCommands.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "os/util/Bitvector.h"

#include <QAction>
#include <QUuid>

#include <cstring>
#include <list>

QAction *RootNodeConfigurationCorrections::s_configureRootNodesAction = nullptr;

namespace root_node_corrections {

RootNodeConfigurationCorrections::RefreshPanels &refreshPanelsHook()
{
    // Built on first use, so the hook can be installed before any instance exists.
    static RootNodeConfigurationCorrections::RefreshPanels hook;
    return hook;
}

// The project's fixture id space.
constexpr size_t RootNodeFixtureBits = 2200;

bool isSlot(int slot)
{
    // Slots count from 1 and the arrays from 0: slot 1 is index 0 and slot 255 is index 254. The
    // setters subtract 1 only after this test.
    return slot >= 1 && slot <= RootNodeConfiguration::SlotCount;
}

} // namespace root_node_corrections

using namespace root_node_corrections;

bool RootNodeConfiguration::isMismatch() const
{
    // Compared as raw bytes, as the panels report them.
    static_assert(sizeof(expected) == RootNodeConfiguration::SlotCount * sizeof(FixTemplateKey));
    // The arrays are compared whole, so one differing slot is enough, and a slot written on one
    // side is compared with the other side's initial key. Both flags must hold first; otherwise an
    // entry that is only half filled would count as a mismatch.
    return expectedValid && rootDiscovered && std::memcmp(expected.data(), discovered.data(), sizeof(expected)) != 0;
}

RootNodeConfigurationCorrections::RootNodeConfigurationCorrections()
{
    m_updateTimer.setInterval(UpdateDelayMs);
    m_updateTimer.setSingleShot(true);
    // Precise, so that the update follows the burst's first change by the full delay and no less.
    m_updateTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_updateTimer, &QTimer::timeout, this, &RootNodeConfigurationCorrections::updateActions);
    if (!s_configureRootNodesAction) {
        s_configureRootNodesAction = new QAction(this);
        s_configureRootNodesAction->setText(tr("Configure Root Nodes"));
        s_configureRootNodesAction->setToolTip(tr("Configure Root Nodes"));
        s_configureRootNodesAction->setStatusTip(tr("Configure all root nodes that don't match the topology"));
        s_configureRootNodesAction->setEnabled(false);
        connect(s_configureRootNodesAction, &QAction::triggered, this,
                &RootNodeConfigurationCorrections::configureRootNodes);
    }
}

RootNodeConfigurationCorrections::~RootNodeConfigurationCorrections()
{
    // The action is a child and dies with this object, so the static pointer is cleared first. An
    // instance that didn't create the action leaves the pointer alone.
    if (s_configureRootNodesAction && s_configureRootNodesAction->parent() == this)
        s_configureRootNodesAction = nullptr;
}

namespace {
// Drawn during static initialisation, before main: one value for the whole run.
const NotificationId rootNodeConfigurationNotificationId = NotificationController::createId();
} // namespace

const QUuid &RootNodeConfigurationCorrections::notificationId()
{
    return rootNodeConfigurationNotificationId;
}

void RootNodeConfigurationCorrections::setRefreshPanels(RefreshPanels refresh)
{
    refreshPanelsHook() = std::move(refresh);
}

void RootNodeConfigurationCorrections::clear()
{
    m_entries.clear();
    // An emptied store needs an update too, so that the action and notice of the old entries go
    // away. If the store is refilled within the delay, the update sees just the new entries.
    startUpdateTimer();
}

RootNodeConfiguration &RootNodeConfigurationCorrections::entry(quint32 rootFixtureId)
{
    // Creates the entry on first use, which is why the setters may come in any order.
    return m_entries[rootFixtureId];
}

void RootNodeConfigurationCorrections::setExpectedSubFixture(quint32 rootFixtureId, int slot, const FixTemplateKey &key)
{
    if (!isSlot(slot))
        return;
    RootNodeConfiguration &configuration = entry(rootFixtureId);
    configuration.expected[size_t(slot - 1)] = key;
    // An incomplete key is stored and compared like the others, but it doesn't make the entry
    // valid by itself.
    if (key.isComplete())
        configuration.expectedValid = true;
    startUpdateTimer();
}

void RootNodeConfigurationCorrections::setDiscoveredSubFixture(quint32 rootFixtureId, int slot,
                                                               const FixTemplateKey &key)
{
    if (rootFixtureId == NoFixture || !isSlot(slot))
        return;
    entry(rootFixtureId).discovered[size_t(slot - 1)] = key;
    startUpdateTimer();
}

void RootNodeConfigurationCorrections::setRootNodeDiscovered(quint32 rootFixtureId)
{
    if (rootFixtureId == NoFixture)
        return;
    entry(rootFixtureId).rootDiscovered = true;
    startUpdateTimer();
}

void RootNodeConfigurationCorrections::startUpdateTimer()
{
    // A running timer isn't restarted: changes at 0 and 4 seconds give one update at 5 seconds,
    // not at 9. Steady changes therefore can't put the update off for ever.
    if (!m_updateTimer.isActive())
        m_updateTimer.start();
}

void RootNodeConfigurationCorrections::updateActions()
{
    bool mismatch = false;
    for (const auto &[rootFixtureId, configuration] : m_entries) {
        if (configuration.isMismatch()) {
            mismatch = true;
            break;
        }
    }
    if (s_configureRootNodesAction)
        s_configureRootNodesAction->setEnabled(mismatch);
    if (!mismatch) {
        if (NotificationController::contains(notificationId()))
            NotificationController::remove(notificationId());
        return;
    }
    // A notice that is already posted stays as it is, so repeated updates don't stack up copies.
    if (NotificationController::contains(notificationId()))
        return;
    Notification notice;
    notice.text = [] {
        return tr("The configuration of some discovered root nodes doesn't match the fixture topology.");
    };
    notice.toolTip = [] { return QString(); };
    notice.action = s_configureRootNodesAction;
    notice.level = Notification::Information;
    notice.flags = Notification::NoDismiss;
    NotificationController::post(notice, notificationId());
}

void RootNodeConfigurationCorrections::configureRootNodes()
{
    Bitvector fixtureIds(RootNodeFixtureBits);
    std::list<AssociateFixturesCommand::Input> fixtures;
    for (const auto &[rootFixtureId, configuration] : m_entries) {
        if (!configuration.isMismatch())
            continue;
        const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, rootFixtureId);
        const auto *fixture = object.as<Fixture>();
        // A fixture that is gone from the archive or has node address 0 is passed over, as the
        // command input needs an address. It then also stays out of the set for the hook.
        if (!fixture || fixture->nodeAddress == 0)
            continue;
        fixtureIds.set(rootFixtureId);
        fixtures.push_back(AssociateFixturesCommand::ExistingFixture{rootFixtureId, fixture->nodeAddress});
    }
    std::unique_ptr<ArchiveCommand> command = std::make_unique<AssociateFixturesCommand>(fixtures, false);
    executeCommand(command);
    if (fixtureIds.any() && refreshPanelsHook())
        refreshPanelsHook()(fixtureIds);
    // The entries are kept, so a later update that still finds a mismatch posts the notice again.
    NotificationController::remove(notificationId());
}
