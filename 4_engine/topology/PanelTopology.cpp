/*
 * Keeps the online panels of a project as chains and answers questions about the strings they
 * form. Each device points to an upstream and a downstream node; a node has at most one owner, the
 * device above it, and a set of members, the devices below it. Panel changes move these links, and
 * the link code passes the id of a string's first panel down the chain and counts its holders in
 * m_roots. Queries walk m_roots and fetch a record per string from panelInfo, which builds it on
 * demand and caches it until a change to the string drops it. String codes are likewise handed out
 * late, when asked for after the roots changed. A project is read with loadProject first;
 * applyPanelChanges then keeps the tables up to date.
 */
#include "topology/PanelTopology.h"

#include "command_helpers/ProjectTemplates.h"
#include "fixture_library/FixtureLibrary.h"
#include "fixture_library/FixturePackHeadersModel.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ObjectIterator.h"
#include "vortan_core/Log.h"

#include <map>

namespace {

constexpr quint32 RootNodeClass = quint32(FixtureClass::RootNode);
constexpr quint32 SubdeviceClass = quint32(FixtureClass::Subdevice);
// The low 16 bits of a node address hold the sub-device slot; with them cleared, the address is
// that of the device the sub-devices belong to.
constexpr quint64 SubSlotMask = 0xFFFF;

// The link point that stands in every unlinked upstream and downstream; never in the node table.
PanelTopology::Node &nullNode()
{
    // One shared sentinel for all devices. It has no members and no owner, so a chain walk ends at
    // it without a null check, and the detach functions recognise it by its address in memory.
    // Attaching replaces a device's pointer and must not write to the sentinel.
    static PanelTopology::Node node;
    return node;
}

// The template of a key, project first, then library; null for none or without a project.
std::shared_ptr<const FixtureTemplate> templateOf(const FixTemplateKey &key)
{
    try {
        return findFixtureTemplate(key, nullptr);
    } catch (const Archive::archive_exception &) {
        return nullptr;
    }
}

quint32 classOf(const FixTemplateKey &key)
{
    // A key whose template is not found gives class 0. The result is stored in the device, so it
    // stays as it is until the key changes or the tables are rebuilt.
    const auto fixtureTemplate = templateOf(key);
    return fixtureTemplate ? quint32(fixtureTemplate->fixtureClass) : 0;
}

// A committed project object, empty without a project.
Archive::ConstObjectPtr committedObject(Archive::ArrayId arrayId, Archive::ObjectId id)
{
    try {
        return Archive::getObject(arrayId, id);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

Archive::ConstObjectPtr committedObject(const Archive::ObjectRef &ref)
{
    return committedObject(ref.arrayId, ref.objectId);
}

// The fixture associated with the node, -1 for none or without a usage tracker.
qint32 fixtureOfNode(const FixtureUsageTracker *tracker, quint64 nodeAddress)
{
    return tracker ? qint32(tracker->fixtureOfNode(nodeAddress)) : -1;
}

// The sub slot of sub-device index of count; 0 (no sub-device) when count is 0.
quint32 subSlotOf(quint8 index, quint8 count)
{
    // The division comes first and rounds down: index 2 of 4 gives 64 × 2 + 1 = 129, index 2 of 3
    // gives 85 × 2 + 1 = 171. With index below count the result lies between 1 and 255, so it
    // never collides with the 0 of the owning device.
    return count == 0 ? 0 : 256u / count * index + 1;
}

quint32 decimalDigits(quint32 value)
{
    // Zero has one digit; 9 gives 1, 10 gives 2 and 100 gives 3.
    quint32 digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

PanelTopology::PanelTopology() : QObject(nullptr) { }

PanelTopology::~PanelTopology()
{
    // The connection has the library as its context object, so the QObject destructor does not end
    // it. Its lambda captures this and would write into a destroyed object at the next library
    // change.
    QObject::disconnect(m_packChangeConnection);
}

// --- Set-up and life cycle ---

void PanelTopology::setPlatformDefinition(std::shared_ptr<const PlatformDefinition> platformDefinition)
{
    m_platformDefinition = std::move(platformDefinition);
    // Dropped before connecting again, so that a second call does not leave two connections of
    // which only the last can be ended.
    QObject::disconnect(m_packChangeConnection);
    if (FixtureLibrary *library = FixtureLibrary::instance()) {
        // The direct connection takes the pack count while the library change is only beginning.
        // onLibraryChanged compares it with the count at the end of the change.
        m_packChangeConnection = connect(
            library, &FixtureLibrary::beginChangeFixtures, library,
            [this, library] { m_packCount = quint32(library->packHeadersModel()->rowCount()); }, Qt::DirectConnection);
    }
}

void PanelTopology::loadProject()
{
    // The loop count is taken over before the panels are read. A missing object passes null on,
    // which counts as no loops.
    const Archive::ConstObjectPtr properties = committedObject(projectPropertiesRef);
    onProjectPropertiesChange(properties.as<ProjectProperties>());
    populate();
    // Ended first so that loading twice does not make each library change rebuild the tables
    // twice.
    QObject::disconnect(m_libraryRefreshConnection);
    if (FixtureLibrary *library = FixtureLibrary::instance())
        m_libraryRefreshConnection =
            connect(library, &FixtureLibrary::endChangeFixtures, this, &PanelTopology::onLibraryChanged);
}

void PanelTopology::populate()
{
    // Adds to the tables without emptying them, so they must be empty beforehand: addDevice turns
    // away a panel it knows, but distribution units would be counted a second time.
    try {
        Archive::ObjectIterator<Panel> panels(Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID));
        while (panels.next())
            addDevice(*panels.object());
    } catch (const Archive::archive_exception &) {
        // No project or no panel array: no panels.
    }
}

void PanelTopology::reset()
{
    // Ended before the tables go, so that a library change after the project closed does not fill
    // them again.
    QObject::disconnect(m_libraryRefreshConnection);
    clear();
    m_redundantNetworkLoops = 0;
    emit changed();
}

void PanelTopology::clear()
{
    // The devices go before the nodes that point at them.
    m_devices.clear();
    m_nodes.clear();
    m_subDevicePresence.clear();
    m_panelInfoCache.clear();
    m_stringCodes.clear();
    m_roots.clear();
    m_onlineTypes.clear();
    m_distributionUnits.clear();
    // With no roots left there is nothing to number. The first device added afterwards sets the
    // flag again through retainRoot.
    m_stringCodesDirty = false;
    // The loop warning is logged once per filling of the tables, so a rebuild may report it anew.
    m_loopReported = false;
}

void PanelTopology::onLibraryChanged(bool forceRefreshes)
{
    FixtureLibrary *library = FixtureLibrary::instance();
    const quint32 packs = library ? quint32(library->packHeadersModel()->rowCount()) : 0;
    // An equal number of packs before and after counts as no change for the topology. Otherwise
    // everything is rebuilt, because the device classes and the counted state of the entries come
    // from template lookups made earlier.
    if (!forceRefreshes && packs == m_packCount)
        return;
    clear();
    populate();
    emit changed();
}

void PanelTopology::onProjectPropertiesChange(const ProjectProperties *properties)
{
    // A project without its properties has no redundant loops.
    setRedundantNetworkLoops(properties ? properties->redundantNetworkLoops : 0);
}

// --- Changes of the panel array ---

void PanelTopology::applyPanelChanges(const Archive::ArrayChange<Panel> &changes)
{
    for (const auto &panel : changes.added)
        addDevice(*panel);
    for (const auto &panel : changes.removed)
        removeDevice(*panel);
    // The |= operator does not short-circuit, so each modification is applied even after an
    // earlier one has reported a change. One changed signal then covers the whole batch.
    bool updated = false;
    for (const auto &modification : changes.changed)
        updated |= updateDevice(*modification.oldObject, *modification.newObject);
    if (!changes.added.empty() || !changes.removed.empty() || updated)
        emit changed();
}

void PanelTopology::addDevice(const Panel &panel)
{
    // Panels with this key never become devices. They carry no links and no root and are only
    // counted per output and sub port.
    if (panel.key == dorskFixTemplateKey) {
        countDistributionUnit(panel.interface, true);
        return;
    }
    // The indexes are unique: a second panel under a known id or address is not taken in.
    if (deviceById(panel.id()) || m_devices.get<ByNodeAddress>().count(panel.nodeAddress.value) != 0) {
        logMessage(LogPriorities::Warning, "Panel %u at %s is known already; not added to the topology", panel.id(),
                   qPrintable(panel.nodeAddress.toString()));
        return;
    }
    auto device = std::make_shared<Device>();
    device->panelId = panel.id();
    device->nodeAddress = panel.nodeAddress.value;
    device->interface = panel.interface;
    device->onSecondary = panel.viaRedundantOutput ? 1 : 0;
    device->flags = panel.flags;
    device->templateKey = panel.key;
    device->fixtureClass = classOf(panel.key);
    // A new device starts as the root of a string of its own. retainRoot below books it, so that
    // the link code can later hand that reference over to another root.
    device->rootId = device->panelId;
    device->upstream = &nullNode();
    device->downstream = &nullNode();
    retainRoot(device->panelId);
    const quint64 upstreamAddress = panel.upstreamNeighbour().value;
    const quint64 downstreamAddress = panel.downstreamNeighbour().value;
    // Two equal neighbour addresses give no usable direction, so such a panel stays unlinked and
    // forms a string of one.
    if (upstreamAddress != downstreamAddress) {
        // The chain below first takes this device's own id as its root. attachUpstream then walks
        // through the device and gives the whole chain its final root.
        attachDownstream(device.get(), downstreamAddress);
        attachUpstream(device.get(), upstreamAddress);
    }
    // The table owns the device, while the nodes only hold raw pointers to it. Removal must
    // therefore detach both links before the entry is erased.
    m_devices.insert(device);
    if (device->fixtureClass == SubdeviceClass)
        setSubDevicePresent(device->nodeAddress);
    retainOnlineType(device->templateKey);
}

void PanelTopology::removeDevice(const Panel &panel)
{
    if (panel.key == dorskFixTemplateKey) {
        countDistributionUnit(panel.interface, false);
        return;
    }
    auto &byId = m_devices.get<ByPanelId>();
    const auto found = byId.find(panel.id());
    // A panel that was not taken in has nothing to undo.
    if (found == byId.end())
        return;
    const std::shared_ptr<Device> device = *found;
    if (device->fixtureClass == RootNodeClass)
        m_subDevicePresence.erase(device->panelId);
    else if (device->fixtureClass == SubdeviceClass)
        clearSubDevicePresent(device->nodeAddress);
    // Detaching downstream makes the panel below the root of its own chain. What releaseRoot then
    // gives back is just this device's own reference.
    detachUpstream(device.get());
    detachDownstream(device.get());
    releaseRoot(device->rootId);
    releaseOnlineType(device->templateKey);
    byId.erase(found);
}

bool PanelTopology::updateDevice(const Panel &before, const Panel &after)
{
    // Compares whether each side is a distribution unit; the branch is taken when exactly one of
    // them is.
    if ((before.key == dorskFixTemplateKey) != (after.key == dorskFixTemplateKey)) {
        // A device that turns out to be a distribution unit, or the other way round, leaves the
        // one table and enters the other.
        removeDevice(before);
        addDevice(after);
        return true;
    }
    if (after.key == dorskFixTemplateKey) {
        if (before.interface != after.interface) {
            countDistributionUnit(before.interface, false);
            countDistributionUnit(after.interface, true);
        }
        return false;
    }
    // Panels that addDevice turned away are not in the table, and their updates are ignored.
    Device *device = deviceById(after.id());
    if (!device)
        return false;
    bool changed = false;
    if (device->templateKey != after.key) {
        // The old key has to be released before it is overwritten, or its count would never drop
        // and the type would stay online.
        releaseOnlineType(device->templateKey);
        device->templateKey = after.key;
        retainOnlineType(after.key);
        // The class belongs to the template and is looked up again along with the key. The cached
        // string record holds both, so it has to go.
        device->fixtureClass = classOf(after.key);
        invalidatePanelInfo(device->rootId);
        changed = true;
    }
    const quint8 onSecondary = after.viaRedundantOutput ? 1 : 0;
    if (device->onSecondary != onSecondary) {
        device->onSecondary = onSecondary;
        invalidatePanelInfo(device->rootId);
        changed = true;
    }
    if (device->flags != after.flags) {
        // The exclusive or leaves the bits that flipped. Only the bits in UncountedFlags decide
        // whether an entry counts, so other flips leave the record in the cache.
        if ((device->flags ^ after.flags) & UncountedFlags)
            invalidatePanelInfo(device->rootId);
        device->flags = after.flags;
        changed = true;
    }
    if (device->interface != after.interface) {
        device->interface = after.interface;
        invalidatePanelInfo(device->rootId);
        changed = true;
    }
    const quint64 upstreamAddress = after.upstreamNeighbour().value;
    const quint64 downstreamAddress = after.downstreamNeighbour().value;
    // Equal neighbour addresses say nothing about the links, as in addDevice, and the present ones
    // are kept.
    if (upstreamAddress == downstreamAddress)
        return changed;
    // The nodes in place serve as the old state, not the panel object before the change, so links
    // that are already right are not touched.
    const bool upstreamMoved = upstreamAddress != device->upstream->address;
    const bool downstreamMoved = downstreamAddress != device->downstream->address;
    if (upstreamMoved) {
        // Detaching upstream leaves the device's rootId as it was. When both ends move, the chain
        // below gets that old root for a moment, and attachUpstream, coming last, corrects it for
        // the device and all that follows.
        detachUpstream(device);
        if (downstreamMoved) {
            detachDownstream(device);
            attachDownstream(device, downstreamAddress);
        }
        attachUpstream(device, upstreamAddress);
    } else if (downstreamMoved) {
        detachDownstream(device);
        // The upstream side did not move, so the device's rootId is still right and can be passed
        // on to the new chain.
        attachDownstream(device, downstreamAddress);
    }
    return changed || upstreamMoved || downstreamMoved;
}

// --- Links ---

PanelTopology::Device *PanelTopology::deviceById(quint32 panelId) const
{
    // The returned pointer belongs to the table and ends with the device's removal.
    const auto &byId = m_devices.get<ByPanelId>();
    const auto found = byId.find(panelId);
    return found == byId.end() ? nullptr : found->get();
}

PanelTopology::Node *PanelTopology::node(quint64 address)
{
    // Creates the node on first use. Since each node is allocated on its own, pointers held by
    // devices stay valid while the table grows. Callers attach a device at once, and the detach
    // functions erase a node that has neither owner nor members.
    std::unique_ptr<Node> &slot = m_nodes[address];
    if (!slot) {
        slot = std::make_unique<Node>();
        slot->address = address;
    }
    return slot.get();
}

void PanelTopology::attachUpstream(Device *device, quint64 address)
{
    Node *n = node(address);
    device->upstream = n;
    const size_t before = n->members.size();
    n->members.insert(device);
    // A single member continues the owner's string, or starts its own when nothing is above.
    // Example: with panel 3 as owner in string 1, panel 5 gets root 1. When panel 9 joins the same
    // node, 5 gets root 5 and 9 gets root 9.
    if (n->members.size() == 1) {
        propagateRoot(device, n->owner ? n->owner->rootId : device->panelId);
    } else if (before == 1) {
        // A branch now: every member starts a string of its own.
        for (Device *member : n->members)
            propagateRoot(member, member->panelId);
    } else {
        // The members already there became roots when the second one came, so only the newcomer
        // needs its own id.
        propagateRoot(device, device->panelId);
    }
}

void PanelTopology::detachUpstream(Device *device)
{
    Node *n = device->upstream;
    if (n == &nullNode())
        return;
    const size_t before = n->members.size();
    n->members.erase(device);
    device->upstream = &nullNode();
    if (n->members.empty()) {
        // With an owner the node stays, because the owner's downstream still points at it.
        if (!n->owner)
            m_nodes.erase(n->address);
    } else if (n->members.size() == 1 && before >= 2 && n->owner) {
        // The branch is gone, and the one member left rejoins the owner's string. Without an owner
        // it already is its own root and nothing has to move.
        propagateRoot(*n->members.begin(), n->owner->rootId);
    }
}

void PanelTopology::attachDownstream(Device *device, quint64 address)
{
    Node *n = node(address);
    if (n->owner) {
        // A second device on the same link point takes it over.
        detachDownstream(n->owner);
        // detachDownstream erases a node without members, so the old pointer may be dead. This
        // finds the node again or makes a new one.
        n = node(address);
    }
    device->downstream = n;
    n->owner = device;
    // Only a single member continues this string. Several members form a branch and keep the roots
    // they have.
    if (n->members.size() == 1)
        propagateRoot(*n->members.begin(), device->rootId);
}

void PanelTopology::detachDownstream(Device *device)
{
    Node *n = device->downstream;
    if (n == &nullNode())
        return;
    device->downstream = &nullNode();
    n->owner = nullptr;
    // Without an owner, a single member starts a string under its own id. Several members are
    // roots of their own already.
    if (n->members.empty())
        m_nodes.erase(n->address);
    else if (n->members.size() == 1)
        propagateRoot(*n->members.begin(), (*n->members.begin())->panelId);
}

PanelTopology::Device *PanelTopology::nextInChain(const Device *device, const Device *first) const
{
    const Node *n = device->downstream;
    // No member means the end of the string, several mean a branch, where each member starts
    // another string.
    if (n->members.size() != 1)
        return nullptr;
    Device *next = *n->members.begin();
    // A node has one owner, so a device has one predecessor and a walk cannot enter a loop from
    // the side. Comparing with the first device is therefore enough to end it.
    if (next == first) {
        if (!m_loopReported) {
            m_loopReported = true;
            logMessage(LogPriorities::Warning,
                       "The link addresses of panel %u close a loop; its string ends before it comes round again",
                       first->panelId);
        }
        return nullptr;
    }
    return next;
}

void PanelTopology::propagateRoot(Device *device, quint32 rootId)
{
    // A chain of single-member link points can only come back to where the walk began.
    for (Device *current = device; current; current = nextInChain(current, device)) {
        // Each device holds one reference to its root, which moves from the old id to the new one.
        // Example: when the chain 7, 8, 9 is hung below panel 3, m_roots goes from 3:1 and 7:3 to
        // 3:4, and root 7 disappears.
        if (current->rootId != rootId) {
            releaseRoot(current->rootId);
            current->rootId = rootId;
            retainRoot(rootId);
        }
    }
}

// --- Roots, online types, distribution units, sub-devices ---

void PanelTopology::retainRoot(quint32 rootId)
{
    // A missing entry starts at 0 and so becomes 1. The counts of all roots together equal the
    // number of devices that hold one.
    ++m_roots[rootId];
    m_stringCodesDirty = true;
    invalidatePanelInfo(rootId);
}

void PanelTopology::releaseRoot(quint32 rootId)
{
    const auto found = m_roots.find(rootId);
    if (found == m_roots.end())
        return;
    // The last reference takes the root's string code with it. Other strings keep their codes.
    if (found->second == 1) {
        m_roots.erase(found);
        m_stringCodes.left.erase(rootId);
        m_stringCodesDirty = true;
    } else {
        --found->second;
    }
    // The string has lost a device even when the root stays, so its record is out of date in both
    // cases.
    invalidatePanelInfo(rootId);
}

void PanelTopology::invalidatePanelInfo(quint32 rootId)
{
    // Ends the life of the record that panelInfo returned by reference, so callers must not hold
    // such a reference across a change of the topology.
    m_panelInfoCache.erase(rootId);
}

void PanelTopology::retainOnlineType(const FixTemplateKey &key)
{
    const auto found = m_onlineTypes.find(key);
    if (found != m_onlineTypes.end()) {
        // Only the first and the last device of a type cause a signal; further ones just move the
        // count.
        ++found->second;
        return;
    }
    m_onlineTypes.emplace(key, 1);
    emit onlineTypesChanged();
}

void PanelTopology::releaseOnlineType(const FixTemplateKey &key)
{
    const auto found = m_onlineTypes.find(key);
    if (found == m_onlineTypes.end())
        return;
    if (found->second < 2) {
        m_onlineTypes.erase(found);
        emit onlineTypesChanged();
    } else {
        --found->second;
    }
}

void PanelTopology::countDistributionUnit(const Panel::Interface &panelInterface, bool add)
{
    // Index 0 names no sub port, so such a unit is not counted.
    if (panelInterface.dorskIndex == 0)
        return;
    const quint32 port = quint32(panelInterface.output);
    if (add) {
        ++m_distributionUnits[port][panelInterface.dorskIndex];
        return;
    }
    const auto portEntry = m_distributionUnits.find(port);
    if (portEntry == m_distributionUnits.end())
        return;
    const auto subPort = portEntry->second.find(panelInterface.dorskIndex);
    if (subPort == portEntry->second.end())
        return;
    // Removing the last unit may leave an empty inner map behind. highestSubPort treats that like
    // an unknown port.
    if (subPort->second == 1)
        portEntry->second.erase(subPort);
    else
        --subPort->second;
}

void PanelTopology::setSubDevicePresent(quint64 nodeAddress)
{
    if (!m_platformDefinition || !(m_platformDefinition->features & PlatformFeature::SubFixtures))
        return;
    const quint64 slot = nodeAddress & SubSlotMask;
    if (slot >= 256)
        return; // beyond the presence set
    // The owning device has the same address with slot 0. If it is not in the device table, no
    // presence is recorded.
    const quint32 rootId = panelIdForNode(nodeAddress & ~SubSlotMask);
    if (rootId == NoId)
        return;
    m_subDevicePresence[rootId].set(slot);
}

void PanelTopology::clearSubDevicePresent(quint64 nodeAddress)
{
    const quint64 slot = nodeAddress & SubSlotMask;
    // When the owning device is no longer found, there is nothing to clear: removing a root node
    // drops its whole presence set.
    const quint32 rootId = panelIdForNode(nodeAddress & ~SubSlotMask);
    const auto found = m_subDevicePresence.find(rootId);
    if (rootId == NoId || found == m_subDevicePresence.end() || slot >= 256)
        return;
    found->second.reset(slot);
}

// --- Device-level queries ---

quint32 PanelTopology::panelIdForNode(quint64 nodeAddress) const
{
    const auto &byAddress = m_devices.get<ByNodeAddress>();
    const auto found = byAddress.find(nodeAddress);
    return found == byAddress.end() ? NoId : (*found)->panelId;
}

quint32 PanelTopology::panelIdForSubDevice(quint64 nodeAddress, quint8 index, quint8 count) const
{
    const quint32 slot = subSlotOf(index, count);
    if (slot == 0)
        return NoId; // no sub-device count to divide by
    // Only the slot bits are replaced, so the address of the owning device and that of one of its
    // sub-devices lead to the same result.
    return panelIdForNode((nodeAddress & ~SubSlotMask) | slot);
}

quint32 PanelTopology::subDevicePanelId(quint32 panelId, quint8 index, quint8 count) const
{
    const Device *device = deviceById(panelId);
    return device ? panelIdForSubDevice(device->nodeAddress, index, count) : NoId;
}

QList<quint32> PanelTopology::subDevicePanelIds(quint32 panelId) const
{
    QList<quint32> ids;
    // The panel comes from the committed database and not from the device table; only the
    // sub-devices are looked up among the known devices.
    const Archive::ConstObjectPtr held = committedObject(PANEL_ARRAY_ID, panelId);
    const auto *panel = held.as<Panel>();
    if (!panel)
        return ids;
    const auto fixtureTemplate = templateOf(panel->key);
    if (!fixtureTemplate)
        return ids;
    // Slots are worked out with 8-bit counts; a count of 0 or a multiple of 256 has no slots.
    const quint8 count = quint8(fixtureTemplate->subDevices.size());
    for (quint32 index = 0; index < count; ++index) {
        const quint32 id = panelIdForSubDevice(panel->nodeAddress.value, quint8(index), count);
        // Sub-devices that are not online are left out, so a position in the list is not the
        // sub-device index.
        if (id != NoId)
            ids.append(id);
    }
    return ids;
}

quint32 PanelTopology::presentSubDeviceCount(quint32 rootPanelId) const
{
    const auto found = m_subDevicePresence.find(rootPanelId);
    return found == m_subDevicePresence.end() ? 0 : quint32(found->second.count());
}

quint32 PanelTopology::highestSubPort(quint32 port) const
{
    const auto found = m_distributionUnits.find(port);
    if (found == m_distributionUnits.end() || found->second.empty())
        return 1;
    // The sub ports are ordered, so the last key is the highest: with units on 2 and 5 the result
    // is 5, and 2 once the unit on 5 is gone.
    return found->second.rbegin()->first;
}

bool PanelTopology::isTypeOnline(const FixTemplateKey &key) const
{
    return m_onlineTypes.count(key) != 0;
}

// --- String records ---

void PanelTopology::PanelInfo::addEntry(const DeviceEntry &entry)
{
    // Uncounted devices stay in the list, so that the record shows the whole chain, but they
    // affect neither the count nor the common key nor the root node ids.
    entries.append(entry);
    if (!entry.counted)
        return;
    // The first counted device sets the key, and the first different one empties it for good: the
    // types A, A, B, A end with an empty key, since A no longer equals it.
    if (countedDevices == 0)
        commonTemplateKey = entry.templateKey;
    else if (entry.templateKey != commonTemplateKey)
        commonTemplateKey = FixTemplateKey();
    ++countedDevices;
    if (entry.fixtureClass == RootNodeClass)
        rootNodeIds.append(entry.panelId);
}

bool PanelTopology::PanelInfo::isFullyAssociated() const
{
    // The tracker is read anew on each call, because the fixtureId in the entries dates from when
    // the record was built. The holder keeps the object alive while the raw pointer is in use.
    const Archive::ConstObjectPtr trackerHolder = committedObject(fixtureUsageTrackerRef);
    const auto *tracker = trackerHolder.as<FixtureUsageTracker>();
    quint32 matched = 0;
    for (const DeviceEntry &entry : entries) {
        if (entry.counted && isEntryAssociated(tracker, entry))
            ++matched;
    }
    // A string without counted devices compares 0 with 0 and counts as fully associated.
    return matched == countedDevices;
}

bool PanelTopology::isEntryAssociated(const FixtureUsageTracker *tracker, const DeviceEntry &entry)
{
    const qint32 fixtureId = fixtureOfNode(tracker, entry.nodeAddress);
    if (fixtureId == -1)
        return false;
    const Archive::ConstObjectPtr fixtureHolder = committedObject(FIXTURE_ARRAY_ID, quint32(fixtureId));
    const auto *fixture = fixtureHolder.as<Fixture>();
    if (!fixture)
        return false;
    // An associated fixture is not enough: its template in the project must have the same key as
    // the panel found at the node.
    const Archive::ConstObjectPtr templateHolder = committedObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId);
    const auto *fixtureTemplate = templateHolder.as<FixtureTemplate>();
    return fixtureTemplate && fixtureTemplate->key == entry.templateKey;
}

const PanelTopology::PanelInfo &PanelTopology::panelInfo(quint32 panelId) const
{
    const auto cached = m_panelInfoCache.find(panelId);
    if (cached != m_panelInfoCache.end())
        return cached->second;
    // An unknown panel id gives an empty record, which is cached as well. retainRoot drops it when
    // a panel with that id arrives.
    PanelInfo info;
    info.rootId = panelId;
    if (const Device *first = deviceById(panelId)) {
        // Interface and side of the string are those of its first device; devices further down are
        // not asked.
        info.interface = first->interface;
        info.onSecondary = first->onSecondary;
        const Archive::ConstObjectPtr trackerHolder = committedObject(fixtureUsageTrackerRef);
        const auto *tracker = trackerHolder.as<FixtureUsageTracker>();
        for (const Device *device = first; device; device = nextInChain(device, first)) {
            DeviceEntry entry;
            entry.panelId = device->panelId;
            entry.nodeAddress = device->nodeAddress;
            entry.templateKey = device->templateKey;
            entry.fixtureClass = device->fixtureClass;
            entry.flags = device->flags;
            entry.fixtureId = fixtureOfNode(tracker, device->nodeAddress);
            // A device counts only with none of the UncountedFlags set and with a template found
            // in project or library.
            entry.counted = (device->flags & UncountedFlags) == 0 && templateOf(device->templateKey) != nullptr;
            info.addEntry(entry);
        }
    }
    return m_panelInfoCache.emplace(panelId, std::move(info)).first->second;
}

QList<PanelTopology::PanelInfo> PanelTopology::onlinePanelInfos(const quint32 &port, bool includeSubdevices) const
{
    QList<PanelInfo> infos;
    for (const auto &root : m_roots) {
        // Iterating is sound because panelInfo fills only the cache and does not touch m_roots.
        // The records are copied into the list, so the caller's copies outlast later changes.
        const PanelInfo &info = panelInfo(root.first);
        if (info.countedDevices == 0 || (port != UnknownPort && quint32(info.interface.output) != port) ||
            (!includeSubdevices && info.firstIsSubdevice()))
            continue;
        infos.append(info);
    }
    return infos;
}

quint32 PanelTopology::stringSubDeviceCount(quint32 rootId) const
{
    quint32 count = 0;
    for (const DeviceEntry &entry : panelInfo(rootId).entries) {
        // Root nodes are taken from all entries, including uncounted ones, unlike the rootNodeIds
        // of the record.
        if (entry.fixtureClass == RootNodeClass)
            count += presentSubDeviceCount(entry.panelId);
    }
    return count;
}

// --- Counts and sets ---

quint32 PanelTopology::trunkOf(quint32 port) const
{
    // Without a platform the result is 0, which is also a real trunk number. Counts per trunk
    // therefore check for the platform themselves, or every string would seem to be on trunk 0.
    return m_platformDefinition ? m_platformDefinition->trunkOfPort(port) : 0;
}

bool PanelTopology::portOnTrunk(const PanelInfo &info, quint32 trunk) const
{
    return trunkOf(quint32(info.interface.output)) == trunk;
}

namespace {

bool matchesInterface(const PanelTopology::PanelInfo &info, const Panel::Interface &panelInterface)
{
    // A sub port of 0 in the request matches every sub port of the output; any other value has to
    // match exactly.
    return info.interface.output == panelInterface.output &&
        (panelInterface.dorskIndex == 0 || info.interface.dorskIndex == panelInterface.dorskIndex);
}

bool isCountedString(const PanelTopology::PanelInfo &info)
{
    return info.countedDevices > 0 && !info.firstIsSubdevice();
}

} // namespace

bool PanelTopology::hasOnlineFixtures() const
{
    for (const auto &root : m_roots) {
        if (panelInfo(root.first).countedDevices > 0)
            return true;
    }
    return false;
}

quint32 PanelTopology::onlineFixtureCount() const
{
    quint32 count = 0;
    for (const auto &root : m_roots)
        count += panelInfo(root.first).countedDevices;
    return count;
}

quint32 PanelTopology::stringCount() const
{
    quint32 count = 0;
    for (const auto &root : m_roots)
        count += isCountedString(panelInfo(root.first)) ? 1 : 0;
    return count;
}

quint32 PanelTopology::stringCountForTrunk(quint32 trunk) const
{
    if (!m_platformDefinition)
        return 0;
    quint32 count = 0;
    for (const auto &root : m_roots) {
        const PanelInfo &info = panelInfo(root.first);
        count += isCountedString(info) && portOnTrunk(info, trunk) ? 1 : 0;
    }
    return count;
}

quint32 PanelTopology::stringCountForInterface(const Panel::Interface &panelInterface) const
{
    quint32 count = 0;
    for (const auto &root : m_roots) {
        const PanelInfo &info = panelInfo(root.first);
        count += isCountedString(info) && matchesInterface(info, panelInterface) ? 1 : 0;
    }
    return count;
}

quint32 PanelTopology::fixtureCountForTrunk(quint32 trunk) const
{
    if (!m_platformDefinition)
        return 0;
    quint32 count = 0;
    for (const auto &root : m_roots) {
        const PanelInfo &info = panelInfo(root.first);
        // Counts the devices of sub-device strings too, whereas stringCountForTrunk leaves those
        // strings out.
        if (portOnTrunk(info, trunk))
            count += info.countedDevices;
    }
    return count;
}

quint32 PanelTopology::fixtureCountForOutput(const Panel::Interface &panelInterface, bool bothSides) const
{
    const quint32 port = quint32(panelInterface.output);
    // Without a platform definition no loop is known: every output is its own first side.
    const quint32 primary =
        m_platformDefinition ? m_platformDefinition->primaryPort(port, m_redundantNetworkLoops) : port;
    // Devices on the second side of a loop are recorded under the first side's output. If port 4
    // has port 0 as its primary, a one-sided query for 4 counts the strings at output 0 with
    // onSecondary set, and a query for 0 counts those without it.
    const Panel::Interface counted(qint32(primary), panelInterface.dorskIndex);
    quint32 count = 0;
    for (const auto &root : m_roots) {
        const PanelInfo &info = panelInfo(root.first);
        if (bothSides) {
            if (matchesInterface(info, panelInterface))
                count += info.countedDevices;
        } else if (primary == port) {
            if (matchesInterface(info, panelInterface) && info.onSecondary == 0)
                count += info.countedDevices;
        } else if (matchesInterface(info, counted) && info.onSecondary != 0) {
            count += info.countedDevices;
        }
    }
    return count;
}

Bitvector PanelTopology::onlineTrunks() const
{
    Bitvector trunks;
    if (!m_platformDefinition)
        return trunks;
    for (const auto &root : m_roots) {
        const quint32 port = quint32(panelInfo(root.first).interface.output);
        // A string whose port is not known yet (or not the platform's) has no trunk to mark.
        const quint32 trunk = port == UnknownPort ? NoId : trunkOf(port);
        if (trunk < m_platformDefinition->trunkCount())
            trunks.set(trunk, true);
    }
    return trunks;
}

Bitvector PanelTopology::onlineOutputs(quint32 trunk) const
{
    Bitvector outputs;
    for (const auto &root : m_roots) {
        const PanelInfo &info = panelInfo(root.first);
        const quint32 port = quint32(info.interface.output);
        // The unknown port is a marker and not an index, so it must not become a bit in the set.
        if (port == UnknownPort)
            continue;
        // NoId asks for the outputs of all trunks. Without a platform the trunk is not checked
        // either.
        if (trunk != NoId && m_platformDefinition && !portOnTrunk(info, trunk))
            continue;
        outputs.set(port, true);
    }
    return outputs;
}

// --- String codes ---

bool PanelTopology::isStringOrderedBefore(const Panel::Interface &a, const Panel::Interface &b) const
{
    const quint32 portA = quint32(a.output);
    const quint32 portB = quint32(b.output);
    const quint32 trunkA = trunkOf(portA);
    const quint32 trunkB = trunkOf(portB);
    if (trunkA != trunkB)
        return trunkA < trunkB;
    // The sub port ranks before the output, so within a trunk the strings on sub port 1 of all
    // outputs come before those on sub port 2 of the first.
    if (a.dorskIndex != b.dorskIndex)
        return a.dorskIndex < b.dorskIndex;
    const quint32 perTrunk = m_platformDefinition ? m_platformDefinition->outputsPerTrunk() : 0;
    // Compares positions within the trunk: with 10 outputs per trunk, port 13 on trunk 1 has
    // position 3. Without a platform both trunks are 0 and the plain port numbers decide.
    return quint32(portA - trunkA * perTrunk) < quint32(portB - trunkB * perTrunk);
}

const PanelTopology::StringCodes::left_map &PanelTopology::getStringCodes(bool force) const
{
    if (!m_stringCodesDirty && !force)
        return m_stringCodes.left;
    // Forcing numbers all strings afresh from 1 in sorted order. Without it, strings keep their
    // codes and only new ones get the next numbers, so codes may stop following the order.
    if (force) {
        m_stringCodes.clear();
        m_nextStringCode = 1;
    }
    const quint32 lengthBefore = m_stringCodeLength;
    const auto before = [this](const Panel::Interface &a, const Panel::Interface &b) {
        return isStringOrderedBefore(a, b);
    };
    // A multimap, because several strings can share one interface and none may be lost. Equal ones
    // stay in the order in which m_roots supplies them.
    std::multimap<Panel::Interface, quint32, decltype(before)> waiting(before);
    for (const auto &root : m_roots) {
        const PanelInfo &info = panelInfo(root.first);
        if (info.countedDevices > 0 && m_stringCodes.left.count(root.first) == 0)
            waiting.emplace(info.interface, root.first);
    }
    for (const auto &[panelInterface, rootId] : waiting) {
        Q_UNUSED(panelInterface);
        // Past 65535 codes the numbers wrap: 0 and numbers still taken are passed over.
        for (quint32 tries = 0; tries <= 0xFFFF; ++tries) {
            // The cast cuts the counter to 16 bits: 65536 becomes 0 and is passed over, 65537
            // becomes 1 and is used if that code is free.
            const quint16 code = quint16(m_nextStringCode++);
            if (code != 0 && m_stringCodes.right.count(code) == 0) {
                m_stringCodes.insert(StringCodes::value_type(rootId, code));
                break;
            }
        }
    }
    // The counter stands one past the last number tried: after 12 codes it is 13 and the length is
    // 2. Codes that are given back do not shorten it.
    m_stringCodeLength = m_nextStringCode - 1 == 0 ? 1 : decimalDigits(m_nextStringCode - 1);
    // The new length is stored before the signal goes out, so a slot that asks for codes again
    // sees no difference and causes no second signal.
    if (m_stringCodeLength != lengthBefore)
        emit const_cast<PanelTopology *>(this)->stringCodeLengthChanged(m_stringCodeLength);
    m_stringCodesDirty = false;
    return m_stringCodes.left;
}

quint16 PanelTopology::stringCode(quint32 rootId) const
{
    // Hands out pending codes first, so a new string with counted devices gets its code here. Code
    // 0 is never assigned and means none.
    const auto &codes = getStringCodes(false);
    const auto found = codes.find(rootId);
    return found == codes.end() ? 0 : found->second;
}

quint32 PanelTopology::rootForStringCode(quint16 code) const
{
    // Searches the codes as last assigned and does not hand out pending ones, unlike stringCode.
    const auto found = m_stringCodes.right.find(code);
    return found == m_stringCodes.right.end() ? NoId : found->second;
}
