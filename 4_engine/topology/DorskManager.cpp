/*
 * Keeps the project's fixtures, settings and link states in step with the units on the network,
 * and sends the units their location, settings, project name and output loads. The change handlers
 * mostly just record work, in m_entries by panel id and in pending lists, and start single-shot
 * timers; the timer slots and posted calls then edit the archive or hand over the parameter
 * writes, so changes that arrive together leave as one batch. An entry's flags say what a unit
 * still has to be sent, and m_dirtyPanels says which entries to look at. The platform definition
 * must be set first, since the panel, fixture and load handlers return at once without it.
 */
#include "topology/DorskManager.h"

#include "topology/NetworkLoadCalculator.h"
#include "topology/PanelTopology.h"
#include "topology/UnitApplicationHooks.h"

#include "command_helpers/ProjectTemplates.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/DorskConfiguration.h"
#include "zentavo_objects/DorskFixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "archive/ObjectIterator.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Parameter ids of the unit's template. The load and output status ids have one instance per
// output of the unit's trunk; the others are used with instance 0.
constexpr quint16 NamePid = 1100;
constexpr quint16 ScreenBrightnessPid = 1101;
constexpr quint16 ShowIdTimeoutPid = 1102;
constexpr quint16 BlackoutTimeoutPid = 1103;
constexpr quint16 LinkLedBlackoutPid = 1104;
constexpr quint16 ProjectNamePid = 1105;
constexpr quint16 TrunkPid = 1106;
constexpr quint16 LocationPid = 1107;
constexpr quint16 LoadPid = 1108;
constexpr quint16 OutputStatusPid = 1109;

bool isUnit(const Panel &panel)
{
    return panel.key == dorskFixTemplateKey;
}

bool isDorskFixture(quint32 fixtureId)
{
    return Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<DorskFixture>() != nullptr;
}

std::shared_ptr<const FixtureTemplate> unitTemplate()
{
    return findFixtureTemplate(dorskFixTemplateKey, nullptr);
}

// Runs work later in this pass of the main thread's event loop.
template<class Work> void post(QObject *context, Work work)
{
    // Qt drops the call if the context object is destroyed first, which the callers need because
    // their lambdas capture the manager.
    QTimer::singleShot(0, Qt::PreciseTimer, context, std::move(work));
}

} // namespace

DorskManager::DorskManager(PanelTopology *panelTopology, NetworkLoadCalculator *loadCalculator)
    : m_dirtyPanels(PanelCapacity), m_panelTopology(panelTopology), m_loadCalculator(loadCalculator)
{
    // An interval of 0 fires once control is back in the event loop, so all changes made before
    // then share one run of the handler. The load timer instead gathers changes for a second.
    const auto setUp = [this](QTimer &timer, int interval, void (DorskManager::*handler)()) {
        timer.setSingleShot(true);
        timer.setInterval(interval);
        connect(&timer, &QTimer::timeout, this, handler);
    };
    setUp(m_fixtureTimer, 0, &DorskManager::addRemovePendingFixtures);
    setUp(m_sendTimer, 0, &DorskManager::sendDirtyUnits);
    setUp(m_loadTimer, 1000, &DorskManager::sendLoads);
    setUp(m_commitTimer, 0, &DorskManager::commitPendingDorskConfiguration);
    // A coarse timer may fire up to 5 % early; loads leave at most once a second.
    m_loadTimer.setTimerType(Qt::PreciseTimer);
    if (m_loadCalculator)
        connect(m_loadCalculator, &NetworkLoadCalculator::loadsChanged, this, &DorskManager::onLoadsChanged);
}

DorskManager::~DorskManager() = default;

void DorskManager::setPlatformDefinition(std::shared_ptr<const PlatformDefinition> platformDefinition)
{
    m_platformDefinition = std::move(platformDefinition);
}

quint32 DorskManager::outputsPerTrunk() const
{
    return m_platformDefinition->outputsPerTrunk();
}

quint32 DorskManager::trunkOfOutput(qint32 output) const
{
    return m_platformDefinition->trunkOfPort(quint32(output));
}

// Starting a QTimer that is already running would begin its interval again. With loads changing
// more often than once a second, the load timer would then be put off each time and not fire.
void DorskManager::startTimer(QTimer &timer)
{
    if (!timer.isActive())
        timer.start();
}

// The name is cut before the terminating zero is added, so the result has at most MaxNameBytes + 1
// bytes. An empty name gives a single zero byte.
QByteArray DorskManager::nameBytes(const QString &name)
{
    QByteArray bytes = name.toLatin1().left(MaxNameBytes);
    bytes.append('\0');
    return bytes;
}

void DorskManager::reset()
{
    if (UnitApplicationHooks *hooks = UnitApplicationHooks::instance()) {
        // The panels are still needed here for the addresses of the units to disconnect, so this
        // has to run while the panel array still holds them.
        if (Archive::findArray(PANEL_ARRAY_ID)) {
            Archive::ObjectIterator<Panel> panels(Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID));
            while (panels.next()) {
                if (isUnit(*panels.object()))
                    hooks->connectToPanel(panels.object()->nodeAddress, false);
            }
        }
    }
    m_entries.clear();
    m_pendingAdditions.clear();
    m_pendingRemovals.clear();
    // Calls already posted by checkLinkStates and clearLinkStates cannot be stopped like the
    // timers. They find their lists empty and return.
    m_pendingLinkStates.clear();
    m_removedInterfaces.clear();
    m_pendingConfiguration.clear();
    // Called without an index, this clears the whole set; reset with an id, as in
    // applyPanelChanges, clears one panel's bit.
    m_dirtyPanels.Bitvector::Base::reset();
    m_fixtureTimer.stop();
    m_sendTimer.stop();
    m_loadTimer.stop();
    m_commitTimer.stop();
}

void DorskManager::applyPanelChanges(const Archive::ArrayChange<Panel> &changes)
{
    if (!m_platformDefinition)
        return;
    Bitvector trunks(m_platformDefinition->trunkCount());
    const std::shared_ptr<const FixtureTemplate> unit = unitTemplate();
    bool added = false;
    for (const auto &panel : changes.added) {
        if (!isUnit(*panel))
            continue;
        m_pendingAdditions.push_back(panel->nodeAddress);
        // The panel is compared with itself, which would show no change, so force is set to have
        // the output states of a new unit taken over.
        checkLinkStates(*panel, *panel, unit.get(), true);
        added = true;
    }
    for (const auto &change : changes.changed) {
        if (!isUnit(*change.newObject))
            continue;
        checkLinkStates(*change.oldObject, *change.newObject, unit.get(), false);
        // A unit whose configured record has not come in yet files its settings under {0, 0}.
        const DorskEntry &entry = m_entries[change.objectId];
        checkDorskConfiguration(entry.position, *change.oldObject, *change.newObject, unit.get());
    }
    for (const auto &panel : changes.removed) {
        if (isUnit(*panel)) {
            const auto found = m_entries.find(panel->id());
            if (found != m_entries.end()) {
                // The units left on this trunk must be sent their location again, since it
                // includes the highest sub-port. The entry is erased before markTrunks runs, so
                // the removed unit is not marked.
                trunks.set(found->second.position.output);
                m_entries.erase(found);
            }
            m_removedInterfaces.push_back(panel->interface);
        }
        m_dirtyPanels.reset(panel->id());
    }
    if (trunks.any() && markTrunks(trunks))
        startTimer(m_sendTimer);
    if (added)
        startTimer(m_fixtureTimer);
    clearLinkStates();
}

void DorskManager::checkLinkStates(const Panel &previous, const Panel &current, const FixtureTemplate *unit, bool force)
{
    if (!unit)
        return;
    const quint32 n = outputsPerTrunk();
    // The status instances count outputs within the trunk. With four outputs per trunk and a unit
    // on trunk 1, first is 4 and instances 0 to 3 stand for outputs 4 to 7.
    const qint32 first = qint32(trunkOfOutput(current.interface.output) * n);
    const quint8 subPort = current.interface.dorskIndex;
    for (quint32 j = 0; j < n; ++j) {
        const PID pid(OutputStatusPid, quint16(j));
        if (!force && current.parameterValue(pid, true) == previous.parameterValue(pid, true))
            continue;
        const QVariant value = current.typedParameterValue(pid, unit->findParameter(pid));
        // A value that cannot be read in the type the template defines leaves the recorded state
        // of that output as it is.
        if (!value.isValid())
            continue;
        m_pendingLinkStates[Panel::Interface(first + qint32(j), subPort)] = value.toUInt() != 0;
    }
    if (m_pendingLinkStates.empty())
        return;
    // One call may be posted for each changed unit. The first to run writes the states gathered
    // from all of them, and the later ones find the map empty.
    post(this, [this] {
        if (m_pendingLinkStates.empty())
            return;
        Archive::runEditTransaction([this] {
            auto *network = Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>();
            if (!network)
                return false;
            for (const auto &[key, linkUp] : m_pendingLinkStates)
                network->setPortLinkUp(key, linkUp);
            return true;
        });
        m_pendingLinkStates.clear();
    });
}

void DorskManager::clearLinkStates()
{
    if (m_removedInterfaces.empty())
        return;
    post(this, [this] {
        // The call runs later, so both conditions are tested again: an earlier call may have
        // emptied the list in the meantime.
        if (m_removedInterfaces.empty() || !m_platformDefinition)
            return;
        const quint32 n = outputsPerTrunk();
        Archive::runEditTransaction([this, n] {
            auto *network = Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>();
            if (!network)
                return false;
            for (const Panel::Interface &removed : m_removedInterfaces) {
                // Covers the same range of outputs that checkLinkStates filled for the unit, so
                // none of its entries stays behind.
                const qint32 first = qint32(trunkOfOutput(removed.output) * n);
                for (quint32 k = 0; k < n; ++k)
                    network->removePortLink(Panel::Interface(first + qint32(k), removed.dorskIndex));
            }
            return true;
        });
        m_removedInterfaces.clear();
    });
}

// Takes over settings that were changed at the unit itself. Only parameters that differ between
// the two panel states are read, and they are gathered in one DorskProperties that a later
// transaction stores.
void DorskManager::checkDorskConfiguration(const DorskPosition &position, const Panel &previous, const Panel &current,
                                           const FixtureTemplate *unit)
{
    if (!unit)
        return;
    const Archive::ConstObjectPtr configObject = Archive::getObject(dorskConfigurationRef);
    const auto *config = configObject.as<DorskConfiguration>();
    std::optional<DorskProperties> pending;
    const quint16 pids[] = {ScreenBrightnessPid, ShowIdTimeoutPid, BlackoutTimeoutPid, LinkLedBlackoutPid};
    for (const quint16 id : pids) {
        const PID pid(id, 0);
        if (current.parameterValue(pid, true) == previous.parameterValue(pid, true))
            continue;
        const QVariant value = current.typedParameterValue(pid, unit->findParameter(pid));
        if (!value.isValid())
            continue;
        // Starts from the stored properties of this position, or from the defaults if there are
        // none, because setProperties is given a complete set. The name and the settings the unit
        // did not change keep their stored values.
        if (!pending)
            pending = (config ? config->properties(position) : std::nullopt).value_or(DorskProperties());
        const quint8 byte = quint8(value.toUInt());
        switch (id) {
        case ScreenBrightnessPid:
            pending->screenBrightness = byte;
            break;
        case ShowIdTimeoutPid:
            pending->showIdTimeout = byte;
            break;
        case BlackoutTimeoutPid:
            pending->blackoutTimeout = byte;
            break;
        default:
            // The whole value is tested and not the byte: 256 cut to 8 bits would read as off.
            pending->linkLedBlackout = value.toUInt() != 0;
            break;
        }
    }
    if (!pending)
        return;
    m_pendingConfiguration[position] = *pending;
    startTimer(m_commitTimer);
}

void DorskManager::commitPendingDorskConfiguration()
{
    if (m_pendingConfiguration.empty())
        return;
    // onConfigurationChanged returns while this is set, so settings that came from a unit are not
    // sent back to it when the commit signals the change.
    m_committingConfiguration = true;
    Archive::runEditTransaction([this] {
        auto *config = Archive::editObject(dorskConfigurationRef).as<DorskConfiguration>();
        if (!config)
            return false;
        for (const auto &[position, properties] : m_pendingConfiguration)
            config->setProperties(position, properties);
        return true;
    });
    m_committingConfiguration = false;
    m_pendingConfiguration.clear();
}

void DorskManager::applyConfiguredFixtureChanges(const ConfiguredFixturesChangeSet &changes)
{
    if (!m_platformDefinition)
        return;
    Bitvector trunks(m_platformDefinition->trunkCount());
    bool send = false;
    bool remove = false;
    // Creates the entry on first use and moves it to its current position. The flags are added
    // with OR, so anything still waiting to be sent to the unit is kept.
    const auto configure = [&](quint32 panelId, const Panel::Interface &at, quint32 flags) {
        DorskEntry &entry = m_entries[panelId];
        // The output member of a DorskPosition holds a trunk number here, not an output; later
        // code multiplies it by the outputs per trunk.
        entry.position = DorskPosition{trunkOfOutput(at.output), at.dorskIndex};
        entry.flags |= flags;
        m_dirtyPanels.set(panelId);
        trunks.set(entry.position.output);
        send = true;
    };
    for (const auto &[fixtureId, record] : changes.added) {
        if (record.panelId == ConfiguredFixtures::NoPanel || !isDorskFixture(fixtureId))
            continue;
        // Only a newly configured unit is sent the project name. A unit that moved gets its trunk,
        // location and settings again, as these depend on where it is.
        configure(record.panelId, record.interface, SendTrunk | SendLocation | SendProjectName | SendConfiguration);
    }
    for (const auto &[fixtureId, records] : changes.changed) {
        const ConfiguredFixtures::Entry &now = records.second;
        if (now.panelId == ConfiguredFixtures::NoPanel || !isDorskFixture(fixtureId))
            continue;
        // Marks the trunk the unit is leaving, which must happen before configure overwrites the
        // position. The units that stay there then get their location again.
        trunks.set(m_entries[now.panelId].position.output);
        configure(now.panelId, now.interface, SendTrunk | SendLocation | SendConfiguration);
    }
    for (const auto &[fixtureId, record] : changes.removed) {
        Q_UNUSED(record);
        // Other kinds of fixture also appear in the change set, and the fixture object may be gone
        // already. Only a unit's fixture that is still in the archive is queued for removal.
        if (isDorskFixture(fixtureId)) {
            m_pendingRemovals.push_back(fixtureId);
            remove = true;
        }
    }
    // The location holds the highest sub-port of the output, so a unit that comes or goes changes
    // it for its neighbours on the trunk as well.
    if (trunks.any())
        send = markTrunks(trunks) || send;
    if (send)
        startTimer(m_sendTimer);
    if (remove)
        startTimer(m_fixtureTimer);
}

// Marks only units that have an entry, and returns whether there were any so that the caller knows
// if the send timer is needed.
bool DorskManager::markTrunks(const Bitvector &trunks)
{
    bool marked = false;
    for (auto &[panelId, entry] : m_entries) {
        if (!trunks.test(entry.position.output))
            continue;
        entry.flags |= SendLocation;
        m_dirtyPanels.set(panelId);
        marked = true;
    }
    return marked;
}

void DorskManager::onConfigurationChanged(const Archive::ObjectChangeSignal &change)
{
    if (m_committingConfiguration || m_entries.empty())
        return;
    const auto *before = change.oldObject.as<DorskConfiguration>();
    const auto *after = change.newObject.as<DorskConfiguration>();
    bool marked = false;
    for (auto &[panelId, entry] : m_entries) {
        // Settings belong to a position, not to a panel, so each unit is compared at the place it
        // has now. A missing configuration object counts as having no properties, which differs
        // from stored properties that equal the defaults.
        const std::optional<DorskProperties> a = before ? before->properties(entry.position) : std::nullopt;
        const std::optional<DorskProperties> b = after ? after->properties(entry.position) : std::nullopt;
        if (a == b)
            continue;
        entry.flags |= SendConfiguration;
        m_dirtyPanels.set(panelId);
        marked = true;
    }
    if (marked)
        startTimer(m_sendTimer);
}

void DorskManager::onLoadsChanged(const Bitvector &outputIndexes)
{
    if (!m_platformDefinition)
        return;
    const quint32 n = outputsPerTrunk();
    bool any = false;
    for (auto &[panelId, entry] : m_entries) {
        Q_UNUSED(panelId);
        for (quint32 i = 0; i < n; ++i) {
            // With four outputs per trunk, i = 1 on trunk 2 tests output 9. All units on that
            // trunk record the change, since each is sent the loads of the trunk's outputs.
            if (outputIndexes.test(i + n * entry.position.output)) {
                entry.pendingLoadOutputs.set(i, true);
                any = true;
            }
        }
    }
    if (any)
        startTimer(m_loadTimer);
}

void DorskManager::addRemovePendingFixtures()
{
    if (m_pendingAdditions.empty() && m_pendingRemovals.empty())
        return;
    Archive::runEditTransaction([this] {
        bool changed = false;
        if (!m_pendingAdditions.empty()) {
            // Called once for the whole batch and inside the transaction, so all units added
            // together share one project template.
            const int templateId = ensureProjectTemplate(dorskFixTemplateKey);
            for (const NodeAddress &address : m_pendingAdditions) {
                auto fixture = std::make_unique<DorskFixture>(quint32(templateId));
                fixture->nodeAddress = address.value;
                Archive::ObjectId id = Archive::INVALID_OBJECT;
                Archive::addObject(FIXTURE_ARRAY_ID, id, Archive::ObjectPtr(std::move(fixture)));
            }
            changed = true;
        }
        for (const quint32 fixtureId : m_pendingRemovals) {
            const Archive::ConstObjectPtr fixture = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId);
            // The fixture was checked when it was queued, but the removal runs later, so it may
            // have been deleted since.
            if (!fixture.as<DorskFixture>())
                continue;
            Archive::removeObject(FIXTURE_ARRAY_ID, fixture);
            clearFixtureErrors(fixtureId);
            changed = true;
        }
        return changed;
    });
    m_pendingAdditions.clear();
    m_pendingRemovals.clear();
}

// Turns the flags of the marked units into parameter writes, one list per node address, and hands
// them over in a single call. A flag is cleared once its writes are in the list, so a unit marked
// again for another reason is sent only what is new.
void DorskManager::sendDirtyUnits()
{
    if (m_dirtyPanels.none() || !m_platformDefinition)
        return;
    const quint32 n = outputsPerTrunk();
    const Archive::ConstObjectPtr configObject = Archive::getObject(dorskConfigurationRef);
    const auto *config = configObject.as<DorskConfiguration>();
    UnitApplicationHooks *hooks = UnitApplicationHooks::instance();
    ParameterWriteList writes;
    for (const quint32 panelId : m_dirtyPanels) {
        const auto found = m_entries.find(panelId);
        if (found == m_entries.end())
            continue;
        const Archive::ConstObjectPtr panelObject = Archive::getObject(PANEL_ARRAY_ID, panelId);
        const auto *panel = panelObject.as<Panel>();
        if (!panel)
            continue;
        DorskEntry &entry = found->second;
        auto &list = writes[panel->nodeAddress];
        // The trunk is taken from the panel's current interface and not from the entry, so the
        // values sent match where the panel is now.
        const quint32 trunk = trunkOfOutput(panel->interface.output);
        if (entry.flags & SendTrunk) {
            list.emplace_back(PID(TrunkPid, 0), QByteArray(1, char(quint8(trunk))));
            // The load instances refer to the outputs of the trunk, so a unit that is told its
            // trunk gets the loads of all its outputs with it.
            for (quint32 j = 0; j < n; ++j)
                appendLoadWrite(trunk * n + j, quint16(j), list);
            entry.flags &= ~quint32(SendTrunk);
        }
        if (entry.flags & SendLocation) {
            // Two bytes: the unit's own sub-port, then the highest sub-port on its output, which
            // is taken as 1 when there is no topology.
            QByteArray location(2, '\0');
            location[0] = char(panel->interface.dorskIndex);
            location[1] =
                char(quint8(m_panelTopology ? m_panelTopology->highestSubPort(quint32(panel->interface.output)) : 1));
            list.emplace_back(PID(LocationPid, 0), location);
            entry.flags &= ~quint32(SendLocation);
        }
        if (entry.flags & SendProjectName) {
            const QString path = hooks ? hooks->projectPath() : QString();
            // completeBaseName drops only the last suffix, so "tour.v2.abc" is sent as "tour.v2".
            // Without hooks the path is empty and the unit gets an empty name.
            list.emplace_back(PID(ProjectNamePid, 0), nameBytes(QFileInfo(path).completeBaseName()));
            entry.flags &= ~quint32(SendProjectName);
        }
        if (entry.flags & SendConfiguration) {
            const DorskPosition position{trunk, panel->interface.dorskIndex};
            const DorskProperties properties =
                (config ? config->properties(position) : std::nullopt).value_or(DorskProperties());
            appendConfigurationWrites(*panel, properties, writes);
            entry.flags &= ~quint32(SendConfiguration);
        }
    }
    m_dirtyPanels.Bitvector::Base::reset();
    if (!writes.empty() && hooks)
        hooks->setPanelParameters(writes, false);
}

void DorskManager::sendLoads()
{
    if (!m_platformDefinition)
        return;
    const quint32 n = outputsPerTrunk();
    ParameterWriteList writes;
    for (auto &[panelId, entry] : m_entries) {
        if (entry.pendingLoadOutputs.none())
            continue;
        const Archive::ConstObjectPtr panelObject = Archive::getObject(PANEL_ARRAY_ID, panelId);
        if (const auto *panel = panelObject.as<Panel>()) {
            auto &list = writes[panel->nodeAddress];
            // The set bits are outputs counted within the trunk. They serve directly as parameter
            // instances and are shifted by the trunk's first output to ask for the load.
            for (const quint32 c : entry.pendingLoadOutputs)
                appendLoadWrite(c + n * entry.position.output, quint16(c), list);
        }
        // Cleared even if the panel is not in the archive, so a load change is not kept for a unit
        // that could not be found.
        entry.pendingLoadOutputs.Bitvector::Base::reset();
    }
    UnitApplicationHooks *hooks = UnitApplicationHooks::instance();
    if (!writes.empty() && hooks)
        hooks->setPanelParameters(writes, false);
}

// Sends the load as a whole percentage in one byte, with 255 kept for an overloaded output. A
// fraction of 0.427 is cut to 42, and one of 1.3 on an output not reported as overloaded is
// limited to 100. Without a calculator the load is 0.
void DorskManager::appendLoadWrite(quint32 output, quint16 instance,
                                   std::vector<std::pair<PID, QByteArray>> &writes) const
{
    quint8 value = 255;
    if (!m_loadCalculator || !m_loadCalculator->isOutputOverloaded(output)) {
        const double fraction = m_loadCalculator ? m_loadCalculator->outputLoadFraction(output) : 0.0;
        value = quint8(std::min(100.0, fraction * 100.0));
    }
    writes.emplace_back(PID(LoadPid, instance), QByteArray(1, char(value)));
}

// Writes the complete set even if only one setting changed. Four of the five are also read back by
// checkDorskConfiguration; the name goes only towards the unit.
void DorskManager::appendConfigurationWrites(const Panel &panel, const DorskProperties &properties,
                                             ParameterWriteList &writes) const
{
    auto &list = writes[panel.nodeAddress];
    list.emplace_back(PID(NamePid, 0), nameBytes(properties.name));
    list.emplace_back(PID(ScreenBrightnessPid, 0), QByteArray(1, char(properties.screenBrightness)));
    list.emplace_back(PID(ShowIdTimeoutPid, 0), QByteArray(1, char(properties.showIdTimeout)));
    list.emplace_back(PID(BlackoutTimeoutPid, 0), QByteArray(1, char(properties.blackoutTimeout)));
    list.emplace_back(PID(LinkLedBlackoutPid, 0), QByteArray(1, char(properties.linkLedBlackout ? 1 : 0)));
}
