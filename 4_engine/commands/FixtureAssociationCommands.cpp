/*
 * Works out which node addresses have to move and applies them as a swap that is its own inverse.
 * The constructors read the committed project and fill a map of fixture id to new address,
 * including the fixtures that must give an address up; the project itself changes in redoApply().
 * An association also creates its new fixtures, groups and wiring on the first redo. Undo hands
 * the created objects to a record, and later redos restore them from it, so ids gathered the first
 * time stay valid.
 */
#include "commands/FixtureAssociationCommands.h"

#include "command_helpers/CapacityChecks.h"
#include "command_helpers/FixtureEditHelpers.h"
#include "command_helpers/ProjectTemplates.h"
#include "command_helpers/StackingOrder.h"
#include "commands/CommittedFixtureLinks.h"
#include "commands/FixtureObjectEvents.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <algorithm>
#include <limits>

namespace {

constexpr quint32 NoFixture = Archive::INVALID_OBJECT;
constexpr quint64 SlotBits = 0xFFFF;

const char AssociateText[] = QT_TRANSLATE_NOOP("QObject", "Associate Fixtures");
const char DisassociateText[] = QT_TRANSLATE_NOOP("QObject", "Disassociate Fixtures");

// Gives an empty pointer for a missing object and for one of another type, so callers need to test
// just the pointer before they dereference as<Fixture>().
Archive::ConstObjectPtr committedFixture(quint32 id)
{
    Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, id);
    return object.as<Fixture>() ? object : Archive::ConstObjectPtr();
}

// Returns shared ownership, since the archive pointer it is taken from is a temporary that ends
// with this statement.
std::shared_ptr<const FixtureTemplate> templateOf(const Fixture &fixture)
{
    return Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture.templateId).shareAs<FixtureTemplate>();
}

bool isRootNode(const Fixture &fixture)
{
    const auto fixtureTemplate = templateOf(fixture);
    return fixtureTemplate && fixtureTemplate->fixtureClass == FixtureClass::RootNode;
}

// The fixture bound to the address gives it up, unless it is the one being bound or already has
// an entry.
void displaceHolder(quint64 address, quint32 fixtureId, NodeAddressChanges &addresses)
{
    // Address 0 means not bound and may be shared by many fixtures, so it has no holder to
    // displace.
    if (address == 0)
        return;
    const auto tracker = Archive::getObject(fixtureUsageTrackerRef);
    const auto *usage = tracker.as<FixtureUsageTracker>();
    const quint32 holder = usage ? usage->fixtureOfNode(address) : NoFixture;
    // emplace() leaves an existing entry alone, which lets two fixtures trade addresses. With A on
    // X and B on Y, the input A to Y first adds B with 0; the input B to X then overwrites that 0,
    // and A, the holder of X, keeps its entry Y.
    if (holder != NoFixture && holder != fixtureId)
        addresses.emplace(holder, 0);
}

// Every bound fixture on the chains behind the root node's ports is unbound.
void unbindRootChains(const Fixture &root, NodeAddressChanges &addresses)
{
    const auto rootTemplate = templateOf(root);
    if (!rootTemplate)
        return;
    const CommittedFixtureLinks topology;
    // The bound of 256 keeps the quint8 cast from wrapping: port 256 would be read as port 0
    // again.
    for (quint32 port = 0; port < rootTemplate->portCount && port < 256; ++port) {
        const quint32 first = root.linkTarget(quint8(port));
        for (const quint32 id : topology.chainBetween(first, NoFixture)) {
            const auto fixture = committedFixture(id);
            // Unbound fixtures get no entry, and one that already has an entry keeps its new
            // address.
            if (fixture && fixture.as<Fixture>()->nodeAddress != 0)
                addresses.emplace(id, 0);
        }
    }
}

} // namespace

// Each pass leaves the replaced addresses in the map. If the map holds 0 for fixture 7, which is
// bound to X, the fixture then has 0 and the map X; a second pass restores both.
void swapNodeAddresses(NodeAddressChanges &addresses)
{
    const Archive::ObjectPtr trackerObject = Archive::editObject(fixtureUsageTrackerRef);
    auto *tracker = trackerObject.as<FixtureUsageTracker>();
    for (auto &[id, address] : addresses) {
        const Archive::ObjectPtr object = Archive::editObject(FIXTURE_ARRAY_ID, id);
        auto *fixture = object.as<Fixture>();
        // An id without a fixture is passed over and its entry stays as it is.
        if (!fixture)
            continue;
        std::swap(fixture->nodeAddress, address);
        // After the swap the map entry is the old address and the fixture has the new one, hence
        // this order of arguments.
        if (tracker)
            tracker->moveFixtureNode(id, address, fixture->nodeAddress);
    }
}

void AbstractSetFixtureAssociationCommand::redoApply()
{
    swapNodeAddresses(m_addresses);
}

void AbstractSetFixtureAssociationCommand::undoApply()
{
    swapNodeAddresses(m_addresses);
}

// The whole map is settled here, from the project as committed at construction. If no fixture is
// bound, the map stays empty and prepare() refuses the command.
DisassociateFixturesCommand::DisassociateFixturesCommand(const Bitvector &fixtureIds, QUndoCommand *parent)
    : AbstractSetFixtureAssociationCommand(translatedUndoText<DisassociateText>, parent)
{
    for (const quint32 id : fixtureIds) {
        const auto object = committedFixture(id);
        if (!object)
            continue;
        const Fixture &fixture = *object.as<Fixture>();
        if (fixture.nodeAddress != 0)
            m_addresses[id] = 0;
        // Asked whether or not the root node itself is bound: its chains may hold bound fixtures
        // even when its own address is 0.
        if (isRootNode(fixture))
            unbindRootChains(fixture, m_addresses);
    }
}

// joined collects indexes into m_items of the listed fixtures, not the sub-devices that
// assignSubDevices() adds behind them. The largest double stands for no pitch found yet.
AssociateFixturesCommand::AssociateFixturesCommand(const std::list<Input> &fixtures, bool join, QUndoCommand *parent)
    : ArchiveCommand(translatedUndoText<AssociateText>, parent), m_finestPitch(std::numeric_limits<double>::max())
{
    std::vector<size_t> joined;
    for (const Input &input : fixtures) {
        if (const auto *existing = boost::get<ExistingFixture>(&input)) {
            if (!committedFixture(existing->fixtureId))
                continue;
            joined.push_back(addExisting(existing->fixtureId, existing->nodeAddress));
            assignSubDevices(existing->fixtureId, existing->nodeAddress);
        } else {
            // addNew() adds nothing for a template it cannot find, so the size tells whether there
            // is an item to join.
            const size_t before = m_items.size();
            addNew(boost::get<NewFixture>(input));
            if (m_items.size() > before)
                joined.push_back(before);
        }
    }
    if (!join || joined.empty())
        return;
    const Item &first = m_items[joined.front()];
    // The address of a new fixture lives in its item, since m_addresses holds existing fixtures
    // only.
    const quint64 firstAddress = first.isNew ? first.fixture.nodeAddress : m_addresses[first.fixtureId];
    const SubDeviceLocation location = locateSubDevice(firstAddress);
    // Index 0 is the first slot of a port, so the chain hangs on that port. In other cases it gets
    // no upstream fixture and starts at its first member.
    if (location.fixtureId >= 0 && location.index == 0)
        m_chains.push_back({quint32(location.fixtureId), location.port, joined});
    else
        m_chains.push_back({NoFixture, CommittedFixtureLinks::ChainLinkPoint, joined});
}

// Returns the index of the item, not the fixture id, because chains also hold new fixtures, which
// have no id before the first redo. The assignment overwrites an entry of 0 that an earlier
// displacement may have left.
size_t AssociateFixturesCommand::addExisting(quint32 fixtureId, quint64 nodeAddress)
{
    Item item;
    item.fixtureId = fixtureId;
    m_items.push_back(item);
    m_addresses[fixtureId] = nodeAddress;
    displaceHolder(nodeAddress, fixtureId, m_addresses);
    return m_items.size() - 1;
}

// Gives the fixtures on a root node's ports consecutive slots under the root's address and records
// one chain per port that received some. The caller must have checked that rootId is a fixture, as
// the pointer is dereferenced untested.
void AssociateFixturesCommand::assignSubDevices(quint32 rootId, quint64 nodeAddress)
{
    const auto object = committedFixture(rootId);
    const Fixture &root = *object.as<Fixture>();
    const bool onlyChainLink =
        root.links.size() == 1 && root.links.begin()->first == CommittedFixtureLinks::ChainLinkPoint;
    if (root.links.empty() || onlyChainLink)
        return;
    const auto rootTemplate = templateOf(root);
    // A template without ports, or with more ports than slots, spreads no sub-devices: 256 / P
    // would divide by zero or give every port the same slots. A root node that detects its
    // sub-devices itself gives them their slots.
    if (!rootTemplate || rootTemplate->fixtureClass != FixtureClass::RootNode || rootTemplate->autoDetect ||
        rootTemplate->portCount == 0 || rootTemplate->portCount > 256)
        return;
    const quint32 ports = rootTemplate->portCount;
    // With 16 ports each port has 16 slots, and a port limit of 20 devices is cut to 16.
    const quint32 slotsPerPort = 256 / ports;
    const quint32 perPort = std::min<quint32>(slotsPerPort, rootTemplate->maxDevicesPerPort);
    const quint64 pixelLimit = rootTemplate->maxPixelsPerPort;
    // The root's address with the slot bits cleared; the sub-devices put their own slot there.
    const quint64 base = nodeAddress & ~SlotBits;
    const CommittedFixtureLinks topology;
    // Slots run from 1 to 255, so one of the 256 is missing at the end. With 16 ports the last one
    // starts with room 255 - 15 * 16 = 15 and fills slots 241 to 255; with 256 ports the last one
    // gets none.
    qint64 room = 255;
    for (quint32 port = 0; port < ports; ++port, room -= slotsPerPort) {
        const quint64 limit = std::max<qint64>(0, std::min<qint64>(perPort, room));
        std::vector<size_t> chain;
        quint64 pixels = 0;
        qint32 firstGroup = 0;
        // The walk stops at the first fixture that does not fit instead of skipping it, so the
        // slots on a port have no gaps and follow the wiring order.
        for (const quint32 id : topology.chainBetween(root.linkTarget(quint8(port)), NoFixture)) {
            if (chain.size() >= limit)
                break;
            const auto fixture = committedFixture(id);
            const auto fixtureTemplate = fixture ? templateOf(*fixture.as<Fixture>()) : nullptr;
            if (!fixtureTemplate)
                break;
            // The first fixture sets the group for the port, and one of another group ends the
            // chain.
            const qint32 group = rootTemplate->subDeviceGroup(fixtureTemplate->key);
            if (chain.empty())
                firstGroup = group;
            else if (group != firstGroup)
                break;
            // Widened before the multiplication, so that the product is formed in 64 bits.
            const quint64 size = quint64(fixtureTemplate->horizontalPixels) * fixtureTemplate->verticalPixels;
            if (pixels + size > pixelLimit)
                break;
            pixels += size;
            // The 1 leaves slot 0 to the root's own address. The third device on port 2 of 16 gets
            // 2 * 16 + 1 + 2 = 35.
            const quint64 slot = port * slotsPerPort + 1 + chain.size();
            chain.push_back(addExisting(id, base | slot));
            // A fixture of 0 pixels would still pass the test above once the limit is met exactly,
            // so the walk ends here.
            if (pixels == pixelLimit)
                break;
        }
        if (!chain.empty())
            m_chains.push_back({rootId, quint8(port), chain});
    }
}

void AssociateFixturesCommand::addNew(const NewFixture &fixture)
{
    int projectId = -1;
    const auto fixtureTemplate = findFixtureTemplate(fixture.templateKey, &projectId);
    if (!fixtureTemplate)
        return;
    const int kind = int(fixtureTemplate->fixtureClass);
    // A negative project id means that the project does not have this template yet. The set counts
    // a type once, however many new fixtures use it.
    if (projectId < 0) {
        m_newTemplates.insert(fixture.templateKey);
        if (kind == int(FixtureClass::Fixture) || kind == int(FixtureClass::Subdevice))
            m_finestPitch =
                std::min({m_finestPitch, fixtureTemplate->horizontalPitch(), fixtureTemplate->verticalPitch()});
    }
    Item item;
    item.isNew = true;
    item.fixture = fixture;
    item.kind = kind;
    m_items.push_back(item);
    // Group indexes must first appear in the order 0, 1, 2: the inputs 0, 0, 1 count two groups,
    // while an index that skips ahead is not counted.
    if (fixture.groupIndex >= 0 && quint32(fixture.groupIndex) == m_newGroupCount)
        ++m_newGroupCount;
    ++(kind == int(FixtureClass::RootNode) ? m_newRootNodeCount : m_newFixtureCount);
    // NoFixture as its own id means that whichever fixture holds the address is unbound. The new
    // fixture gets no entry, since it is created with its address.
    displaceHolder(fixture.nodeAddress, NoFixture, m_addresses);
}

bool AssociateFixturesCommand::prepare()
{
    if (m_items.empty())
        return false;
    // Returns true when there is no room, and passes the reason on as the command's error.
    const auto refuse = [this](const CheckResult &room) {
        if (room)
            return false;
        setError(room.error());
        return true;
    };
    if (!m_newTemplates.empty() && refuse(checkFixtureTypeCapacity(m_newTemplates.size())))
        return false;
    if ((m_newFixtureCount || m_newRootNodeCount) &&
        refuse(checkFixtureCapacity(m_newFixtureCount, m_newRootNodeCount)))
        return false;
    if (m_newGroupCount && refuse(checkGroupCapacity(m_newGroupCount)))
        return false;
    // A root node that loses its address takes the fixtures on its ports with it. They are
    // gathered apart, so the loop does not walk over entries it adds itself.
    NodeAddressChanges unbound;
    for (const auto &[id, address] : m_addresses) {
        if (address != 0)
            continue;
        if (const auto object = committedFixture(id); object && isRootNode(*object.as<Fixture>()))
            unbindRootChains(*object.as<Fixture>(), unbound);
    }
    // insert() does not replace entries, so a sub-device that this command binds anew is not
    // unbound again.
    m_addresses.insert(unbound.begin(), unbound.end());
    if (!m_newTemplates.empty() && m_finestPitch < std::numeric_limits<double>::max())
        m_pitchChange.offerPitch(m_finestPitch);
    return true;
}

// Empty before the first redo. An item whose template could not be brought into the project keeps
// NoFixture, which is no index for the bit set, and is left out.
Bitvector AssociateFixturesCommand::newFixtures() const
{
    Bitvector ids(2200);
    for (const Item &item : m_items) {
        if (item.isNew && item.fixtureId != NoFixture)
            ids.set(item.fixtureId, true);
    }
    return ids;
}

Bitvector AssociateFixturesCommand::groupMembers(int groupIndex) const
{
    Bitvector ids(2200);
    for (const Item &item : m_items) {
        if (item.isNew && item.fixture.groupIndex == groupIndex && item.fixtureId != NoFixture)
            ids.set(item.fixtureId, true);
    }
    return ids;
}

// Runs on the first redo only. Fixtures come first, then groups, which need their members' ids,
// then wiring, which needs the ids of both ends.
void AssociateFixturesCommand::createNewFixtures()
{
    const qint32 order = nextStackingOrder();
    for (Item &item : m_items) {
        if (!item.isNew)
            continue;
        const int templateId = ensureProjectTemplate(item.fixture.templateKey);
        // The item keeps NoFixture as its id, and the sets of new fixtures and group members leave
        // it out.
        if (templateId < 0)
            continue;
        const NewFixture &f = item.fixture;
        item.fixtureId = addNewFixture(
            quint32(templateId), f.position, wrapRotation(f.rotation), f.layerId, order,
            item.kind != int(FixtureClass::RootNode) && item.kind != int(FixtureClass::Subdevice), f.nodeAddress);
    }
    m_groups.resize(m_newGroupCount);
    for (quint32 index = 0; index < m_newGroupCount; ++index) {
        const Bitvector members = groupMembers(int(index));
        if (!members.any())
            continue;
        QRectF bounds;
        for (const quint32 id : members) {
            // The fixtures were added in the transaction still open, so they are read from the
            // pending state. Their bounds are measured before offsetFixtures() moves them.
            const auto object = Archive::getPendingObject(FIXTURE_ARRAY_ID, id);
            const Fixture &fixture = *object.as<Fixture>();
            const auto fixtureTemplate =
                Archive::getPendingObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture.templateId).as<FixtureTemplate>();
            if (fixtureTemplate)
                bounds |= rotatedBounds(fixture.position, *fixtureTemplate, fixture.rotation);
        }
        const QPointF offset = createGroupObject(members, m_groups[index].groupId, bounds);
        setFixturesGroup(members, m_groups[index].groupId);
        offsetFixtures(members, -offset);
    }
    const CommittedFixtureLinks topology;
    for (const Chain &chain : m_chains) {
        // The list runs from the upstream fixture through the members in order and closes with
        // NoFixture as the end of the chain.
        std::list<quint32> ids{chain.upstreamId};
        for (const size_t index : chain.items)
            ids.push_back(m_items[index].fixtureId);
        ids.push_back(NoFixture);
        addChainChanges(ids, chain.linkPoint, topology, m_wiring);
    }
    // From here on m_wiring carries the link changes, which redo and undo swap.
    m_chains.clear();
}

void AssociateFixturesCommand::redoApply()
{
    if (lastAction() == NoActionYet) {
        createNewFixtures();
    } else {
        // Brings back the same objects under their old ids. This must precede the groups and
        // links, which refer to those fixtures.
        m_removed.restore();
        for (quint32 index = 0; index < m_groups.size(); ++index) {
            KeptGroup &kept = m_groups[index];
            // A group without members was not created and has nothing to restore.
            if (kept.groupId == NoFixture)
                continue;
            const Bitvector members = groupMembers(int(index));
            const QPointF offset = restoreGroupObject(kept.groupId, kept.group, kept.placement);
            setFixturesGroup(members, kept.groupId);
            offsetFixtures(members, -offset);
        }
    }
    swapNodeAddresses(m_addresses);
    swapFixtureLinks(m_wiring);
    m_pitchChange.apply();
    advanceStackingOrder();
}

// Addresses and links are swapped back while the new fixtures still exist at both ends. The groups
// go next, leaving group and placement for the next redo, and the fixtures go last.
void AssociateFixturesCommand::undoApply()
{
    swapNodeAddresses(m_addresses);
    swapFixtureLinks(m_wiring);
    for (quint32 index = 0; index < m_groups.size(); ++index) {
        KeptGroup &kept = m_groups[index];
        if (kept.groupId != NoFixture)
            removeGroupObject(groupMembers(int(index)), kept.groupId, kept.group, kept.placement);
    }
    m_removed.remove(newFixtures());
    m_pitchChange.apply();
}

void AssociateFixturesCommand::beforeApply()
{
    // The last action being a redo means that an undo is about to run. The removal is announced
    // now, before undoApply() takes the objects away.
    if (lastAction() != LastActionRedo)
        return;
    Bitvector groups(200);
    for (const KeptGroup &kept : m_groups) {
        if (kept.groupId != NoFixture)
            groups.set(kept.groupId, true);
    }
    sendFixturesRemoved(newFixtures(), groups);
}
