/*
 * Keeps count of the fixtures and pixels on the ports of root nodes and answers from those counts
 * which port a new fixture can take and what it connects to. recordFixture and forgetFixture
 * change the counts in the root node's record; the queries combine them with the limits in the
 * selection. The records sit in one container with two views, by id for lookups and in insertion
 * order for finding the newest. A root node has to be recorded before its sub-fixtures, because a
 * sub-fixture is linked and counted when it is recorded and not later.
 */
#include "appengine/tools/RootNodePortUsage.h"

#include <algorithm>

namespace {

// Room left under a limit, 0 when the count already reaches or passes it.
quint64 roomUnder(quint64 limit, quint64 used)
{
    // Tested before subtracting, as the unsigned difference would wrap: limit 50 with 20 used
    // gives 30, limit 20 with 50 used gives 0.
    return used >= limit ? 0 : limit - used;
}

bool hasPort(const PortUsageRecord &record, quint8 port)
{
    // The port vectors are sized for root nodes alone, so other records have no port. The vectors
    // are indexed only after this test.
    return port != RootNodePortUsage::NoPort && port < record.portFixtureCounts.size();
}

} // namespace

bool RootNodePortUsage::recordFixture(const PortUsageFixture &fixture)
{
    // A known id changes nothing, so a fixture can't be counted twice on its port.
    if (find(fixture.id))
        return false;
    PortUsageRecord record;
    record.id = fixture.id;
    record.fixtureClass = fixture.hasTemplate ? fixture.fixtureClass : PortUsageClass::NoTemplate;
    record.pixelCount = fixture.pixelCount;
    if (fixture.hasTemplate && fixture.fixtureClass == PortUsageClass::RootNode) {
        // Ports run from 0 to the count less one, so capping the count at NoPort keeps that value
        // from ever being a real port.
        record.portCount = quint8(std::min<quint16>(fixture.portCount, NoPort));
        record.portFixtureCounts.assign(record.portCount, 0);
        record.portPixelCounts.assign(record.portCount, 0);
        record.portGroups.assign(record.portCount, -1);
    }
    if (fixture.hasTemplate && fixture.fixtureClass == PortUsageClass::SubFixture) {
        auto &byId = m_records.get<ById>();
        const auto root = byId.find(fixture.feedingRootNode);
        // If the root node isn't recorded or lacks that port, the sub-fixture is still recorded
        // below, but without a link and without being counted.
        if (root != byId.end() && hasPort(*root, fixture.feedingPort)) {
            const quint8 port = fixture.feedingPort;
            // Elements of the container are read-only through its iterators; changes go through
            // modify, which keeps the indexes in order.
            byId.modify(root, [&](PortUsageRecord &r) {
                ++r.connectedCount;
                ++r.portFixtureCounts[port];
                r.portPixelCounts[port] += fixture.pixelCount;
                r.portGroups[port] = fixture.subDeviceGroup;
            });
            record.rootNodeId = fixture.feedingRootNode;
            record.port = port;
        }
    }
    m_records.push_back(std::move(record));
    return true;
}

void RootNodePortUsage::forgetFixture(quint32 id)
{
    auto &byId = m_records.get<ById>();
    const auto found = byId.find(id);
    if (found == byId.end())
        return;
    const quint32 rootId = found->rootNodeId;
    const quint8 port = found->port;
    const quint32 pixels = found->pixelCount;
    const auto root = byId.find(rootId);
    // Undoes what recordFixture added to the root node. A fixture without a link finds no port
    // here and is just erased.
    if (root != byId.end() && hasPort(*root, port)) {
        byId.modify(root, [&](PortUsageRecord &r) {
            r.connectedCount = std::max(r.connectedCount - 1, 0);
            // The group is released with the last fixture on the port, so that an empty port
            // accepts any group again.
            if (r.portFixtureCounts[port] > 0 && --r.portFixtureCounts[port] == 0)
                r.portGroups[port] = -1;
            // Takes off no more than is there, since the unsigned count would wrap: 100 less 170
            // gives 0. This can happen when a root node was forgotten and recorded again with zero
            // counts while older sub-fixtures still name it.
            r.portPixelCounts[port] -= std::min(r.portPixelCounts[port], pixels);
        });
    }
    byId.erase(found);
}

void RootNodePortUsage::setSelectedPort(quint32 rootNodeId, quint8 port)
{
    auto &byId = m_records.get<ById>();
    const auto found = byId.find(rootNodeId);
    if (found != byId.end())
        byId.modify(found, [port](PortUsageRecord &r) { r.selectedPort = port; });
}

void RootNodePortUsage::clear()
{
    m_records.clear();
}

const PortUsageRecord *RootNodePortUsage::find(quint32 id) const
{
    const auto &byId = m_records.get<ById>();
    const auto found = byId.find(id);
    // The pointer refers to the stored record and holds until that record is erased.
    return found == byId.end() ? nullptr : &*found;
}

const PortUsageRecord *RootNodePortUsage::findNewest(const std::function<bool(const PortUsageRecord &)> &visitor) const
{
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it)
        if (visitor(*it))
            return &*it;
    return nullptr;
}

quint32 RootNodePortUsage::portCapacity() const
{
    const PortUsageRecord *root = selection.rootNodeId == NoFixture ? nullptr : find(selection.rootNodeId);
    if (!root || !hasPort(*root, selection.currentPort))
        return Unlimited;
    const quint8 p = selection.currentPort;
    quint64 freeSlots = roomUnder(selection.maxFixturesPerPort, root->portFixtureCounts[p]);
    // Besides the port's own limit, a root node takes 255 fixtures over all its ports. With 20 of
    // 50 on the port and 240 connected in all, the room is min(30, 15) = 15.
    freeSlots = std::min(freeSlots, roomUnder(255, quint64(std::max(root->connectedCount, 0))));
    // Without a pixel count there is nothing to divide by, and the fixture limits alone decide.
    if (selection.pixelsPerFixture == 0)
        return quint32(freeSlots);
    // Rounds down to whole fixtures: 510 pixels left at 170 each give 3, and 500 left give 2.
    const quint64 byPixels =
        roomUnder(selection.maxPixelsPerPort, root->portPixelCounts[p]) / selection.pixelsPerFixture;
    return quint32(std::min(freeSlots, byPixels));
}

bool RootNodePortUsage::isPortFull(quint32 rootNodeId, quint8 port) const
{
    return isPortFull(selection, rootNodeId, port);
}

bool RootNodePortUsage::isPortFull(const PortSelection &selection, quint32 rootNodeId, quint8 port) const
{
    const PortUsageRecord *root = find(rootNodeId);
    if (!root)
        return false;
    // Comes before the port test, so a root node with 255 fixtures is full for whatever port is
    // asked.
    if (root->connectedCount >= 255)
        return true;
    // A port the root node does not have holds nothing.
    if (!hasPort(*root, port))
        return false;
    const quint64 fixtures = root->portFixtureCounts[port];
    // Includes the one fixture about to be added. With a limit of 1020 and 170 per fixture, a port
    // holding 850 reaches exactly 1020 and isn't full; one holding 851 is.
    const quint64 pixels = quint64(root->portPixelCounts[port]) + selection.pixelsPerFixture;
    if (fixtures >= selection.maxFixturesPerPort || pixels > selection.maxPixelsPerPort)
        return true;
    // While an array is being drawn, its wired fixtures are added on the current port, though they
    // aren't in the counts yet. With 340 on the port, 170 each and a limit of 1020, 3 wired ones
    // give 510 + 510 = 1020 and fit, and 4 give 1190 and don't.
    if (selection.arrayDrawn && !selection.committing && port == selection.currentPort)
        return pixels + selection.arrayWiredCount * selection.pixelsPerFixture > selection.maxPixelsPerPort;
    return false;
}

void RootNodePortUsage::stepPort(quint8 &port, quint16 portCount, bool backwards, bool allowNone) const
{
    stepPort(selection, port, portCount, backwards, allowNone);
}

void RootNodePortUsage::stepPort(const PortSelection &selection, quint8 &port, quint16 portCount, bool backwards,
                                 bool allowNone) const
{
    const quint8 n = quint8(std::min<quint16>(portCount, NoPort));
    if (n == 0) {
        port = NoPort;
        return;
    }
    // One full round visits every port and the none value once; a stepping that has not stopped
    // by then finds every port full and ends with none.
    for (int step = 0; step <= n; ++step) {
        if (backwards) {
            if (port == 0) {
                port = allowNone ? NoPort : quint8(n - 1);
                return;
            }
            port = port == NoPort ? quint8(n - 1) : quint8(port - 1);
        } else {
            // From none the step goes to port 0. With 4 ports, the step after port 3 gives none
            // or, if none isn't allowed, port 0.
            port = port == NoPort ? 0 : quint8(port + 1);
            if (port >= n)
                port = allowNone ? NoPort : 0;
        }
        // The current port is accepted even when full, so stepping can come back to where the
        // selection stands.
        if (port == NoPort || port == selection.currentPort || !isPortFull(selection, selection.rootNodeId, port))
            return;
    }
    port = NoPort;
}

RootNodePortUsage::JoinTarget RootNodePortUsage::joinTarget(quint8 port, qint32 activeTemplateClass,
                                                            bool associating) const
{
    if (associating)
        return {selection.rootNodeId, port};
    if (m_records.empty())
        return {NoFixture, NoPort};
    const bool placingSubFixture = activeTemplateClass == PortUsageClass::SubFixture;
    const PortUsageRecord *found = nullptr;
    if (selection.rootNodeId == NoFixture) {
        // Without a selected root node only the newest record is considered. A sub-fixture
        // continues from a sub-fixture that has no root node, and another fixture from one that
        // isn't a sub-fixture.
        const PortUsageRecord &newest = m_records.back();
        const bool isSub = newest.fixtureClass == PortUsageClass::SubFixture;
        if (placingSubFixture ? (isSub && newest.rootNodeId == NoFixture) : !isSub)
            found = &newest;
    } else {
        // Searches from the newest back, so the last sub-fixture on the port is met before the
        // root node recorded ahead of it. If root node 7 has 11 and then 12 on port 2, the result
        // is 12 without a port; if port 2 is empty, it is 7 with port 2.
        found = findNewest([&](const PortUsageRecord &r) {
            if (r.id == selection.rootNodeId)
                return true;
            return port != NoPort && r.fixtureClass == PortUsageClass::SubFixture &&
                r.rootNodeId == selection.rootNodeId && r.port == port;
        });
    }
    if (!found)
        return {NoFixture, NoPort};
    const bool isSub = found->fixtureClass == PortUsageClass::SubFixture;
    const bool isRoot = found->fixtureClass == PortUsageClass::RootNode;
    const bool compatible = placingSubFixture ? ((isRoot && port != NoPort) || isSub) : !isSub;
    if (!compatible)
        return {NoFixture, NoPort};
    // A port number goes with a root node; joining behind another fixture needs none.
    return {found->id, isRoot ? port : NoPort};
}

std::set<FixTemplateKey> RootNodePortUsage::templateFilterFor(const std::map<FixTemplateKey, qint32> &subDeviceMap,
                                                              const PixelCountLookup &lookup, quint8 currentPort,
                                                              bool stopAtNone) const
{
    std::set<FixTemplateKey> filter;
    const PortUsageRecord *root = find(selection.rootNodeId);
    // A group of -1 means that the port is empty or doesn't exist, and then no key is turned away
    // for its group.
    const qint32 group = root && hasPort(*root, selection.currentPort) ? root->portGroups[selection.currentPort] : -1;
    const quint16 portCount = root ? root->portCount : 0;
    for (const auto &[key, keyGroup] : subDeviceMap) {
        const qint64 pixels = lookup(key);
        // A negative pixel count from the lookup leaves the key out of the filter.
        if (pixels < 0)
            continue;
        // Works on a copy, so that trying each key's pixel count leaves the real selection
        // untouched.
        PortSelection trial = selection;
        trial.pixelsPerFixture = quint32(pixels);
        trial.currentPort = currentPort;
        quint8 port = NoPort;
        // Starts from none and goes forward, so port 0 is tried first. A root node that isn't
        // found has a port count of 0, which gives none for every key and so an empty filter.
        stepPort(trial, port, portCount, false, stopAtNone);
        if (port != NoPort && (group == -1 || group == keyGroup))
            filter.insert(key);
    }
    return filter;
}
