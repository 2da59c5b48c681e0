/*
 * Works out which configured fixtures touch each other and keeps the stored MirelAdjacentFixtures
 * object in step with that. Change handlers put fixture ids in a queue, and a single-shot timer
 * feeds them one per tick to computeAdjacency, which compares the neighbours it finds with the
 * stored ones and commits the differences along with the seam items to link and unlink. Ticks
 * pause while links are pending, unless a finish is requested. A second timer writes off
 * unconfirmed items and tries once more, and finishAdjustments works through the whole queue at
 * once.
 */
#include "mirel/MirelAdjacencyManager.h"

#include "mirel/MirelModeCache.h"

#include "command_helpers/GeometryCache.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ConstArrayIterator.h"
#include "archive/EditTransaction.h"
#include "vortan_core/SoftwareWatchdog.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using AdjacentEdge = MirelAdjacentFixtures::AdjacentEdge;
using EdgeList = std::vector<AdjacentEdge>;

bool near(double a, double b)
{
    // Written so that a NaN difference never touches.
    return std::fabs(a - b) <= MirelAdjacencyManager::TouchTolerance;
}

bool isConfigured(const ConfiguredFixtures &configured, quint32 fixtureId)
{
    return configured.fixtures().count(fixtureId) != 0;
}

// The records of `from` whose neighbour is missing from `against` or listed there (first record)
// with other own edges. The other edges are not compared.
EdgeList changedRecords(const EdgeList &from, const EdgeList &against)
{
    // A neighbour whose edges changed shows up in both directions of the comparison. If it moved
    // from edge 8 to edge 2, the old record counts as removed and the new one as added, so the old
    // seam is unlinked and the new one linked.
    EdgeList changed;
    for (const AdjacentEdge &record : from) {
        const auto match = std::find_if(against.begin(), against.end(),
                                        [&](const AdjacentEdge &r) { return r.fixtureId == record.fixtureId; });
        if (match == against.end() || match->ownEdges != record.ownEdges)
            changed.push_back(record);
    }
    return changed;
}

void removeNaming(EdgeList &list, quint32 fixtureId)
{
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const AdjacentEdge &r) { return r.fixtureId == fixtureId; }),
        list.end());
}

} // namespace

MirelAdjacencyManager *MirelAdjacencyManager::instance()
{
    // Created on first use and not deleted, so its timers are not torn down during static
    // destruction.
    static MirelAdjacencyManager *manager = new MirelAdjacencyManager;
    return manager;
}

MirelAdjacencyManager::MirelAdjacencyManager() : m_adjacencyTimer(this), m_panelCommsTimer(this)
{
    // Both timers fire once per start, so a handler that wants to go on has to start its timer
    // again. This is what lets the adjacency tick pause by simply returning.
    m_adjacencyTimer.setSingleShot(true);
    m_panelCommsTimer.setSingleShot(true);
    connect(&m_adjacencyTimer, &QTimer::timeout, this, &MirelAdjacencyManager::onAdjacencyTimerTimeout);
    connect(&m_panelCommsTimer, &QTimer::timeout, this, &MirelAdjacencyManager::onPanelCommsTimerTimeout);
}

bool MirelAdjacencyManager::isPending(quint32 fixtureId) const
{
    return std::find(m_pendingFixtures.begin(), m_pendingFixtures.end(), fixtureId) != m_pendingFixtures.end();
}

void MirelAdjacencyManager::queueFixture(quint32 fixtureId)
{
    // An id that is already waiting keeps its place, so a burst of changes to one fixture costs
    // one computation.
    if (isPending(fixtureId))
        return;
    m_pendingFixtures.push_back(fixtureId);
    // A running timer is left alone. Restarting it on each change would push the tick back for as
    // long as changes keep coming.
    if (!m_adjacencyTimer.isActive())
        m_adjacencyTimer.start(AdjacencyTickMs);
}

void MirelAdjacencyManager::queueAllFixtures()
{
    Archive::ConstArrayIterator fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID);
    while (fixtures.next())
        if (fixtures.object().as<Fixture>())
            m_pendingFixtures.push_back(fixtures.id());
    setFixturesPending(quint32(m_pendingFixtures.size()));
    if (!m_pendingFixtures.empty())
        m_adjacencyTimer.start(AdjacencyTickMs);
}

void MirelAdjacencyManager::handleFixturesChange(const Archive::ArrayChange<Fixture> &change)
{
    // Without the adjacency object there is nowhere to store a result, so nothing is queued.
    if (!Archive::getObject(mirelAdjacentFixturesRef).as<MirelAdjacentFixtures>())
        return;
    for (const auto &added : change.added)
        queueFixture(added->id());
    // A removed fixture is queued too: computeAdjacency finds it gone and passes the work on to
    // its former neighbours.
    for (const auto &removed : change.removed)
        queueFixture(removed->id());
    for (const auto &modified : change.changed) {
        const Fixture &before = *modified.oldObject;
        const Fixture &after = *modified.newObject;
        // QPointF compares fuzzily per coordinate; rotation and group exactly.
        if (before.position != after.position || before.rotation != after.rotation || before.groupId != after.groupId)
            queueFixture(modified.objectId);
    }
}

void MirelAdjacencyManager::handleLayersChange(const Archive::ArrayChangeSignal &change)
{
    if (!change.changes)
        return;
    for (const Archive::ArrayObjectChange &entry : *change.changes) {
        // Layers that were just created are skipped. For a changed layer the fixtures it holds now
        // are queued, and a deleted one yields no new object to read.
        if (!entry.oldObject)
            continue;
        if (const auto *layer = entry.newObject.as<Layer>())
            for (quint32 fixtureId : layer->fixtures)
                queueFixture(fixtureId);
    }
}

void MirelAdjacencyManager::handleConfiguredFixturesChange(const ConfigurationDifference &difference)
{
    // Both directions go through the same queue. A newly configured fixture looks for neighbours,
    // an unconfigured one makes its neighbours drop it.
    for (quint32 fixtureId : difference.configured)
        queueFixture(fixtureId);
    for (quint32 fixtureId : difference.unconfigured)
        queueFixture(fixtureId);
}

void MirelAdjacencyManager::handleAdjacentFixturesChange(const Archive::ObjectChangeSignal &change)
{
    const auto *current = change.newObject.as<MirelAdjacentFixtures>();
    const auto *previous = change.oldObject.as<MirelAdjacentFixtures>();
    // Reacts to the flag going from off to on, so other edits while it is set do not trigger a
    // second run. The call is queued because finishAdjustments edits the same object whose change
    // is being reported here.
    if (current && current->finishRequested && !(previous && previous->finishRequested))
        QMetaObject::invokeMethod(this, "finishAdjustments", Qt::QueuedConnection);
}

void MirelAdjacencyManager::reset()
{
    m_adjacencyTimer.stop();
    m_panelCommsTimer.stop();
    m_retryCount = 0;
    m_pendingFixtures.clear();
}

// Returns the touching edges as bits, first for a and then for b: 1 top, 2 bottom, 4 left, 8
// right, with y growing downwards, and 15 when both share the same top left corner. With a at (0,
// 0) and b at (100, 0), both 100 wide and 50 high, a's right side meets b's left side and the
// result is {8, 4}. With b at (0, -50) it is {1, 2}. No contact gives {0, 0}.
std::pair<qint32, qint32> MirelAdjacencyManager::touchingEdges(const QRectF &a, const QRectF &b)
{
    qint32 own = 0;
    qint32 other = 0;
    // Side by side only with level top edges, one above the other only with level left edges.
    if (near(a.y(), b.y())) {
        if (near(a.x(), b.x())) {
            own = 15;
            other = 15;
        } else if (near(a.x(), b.x() + b.width())) {
            own = 4;
            other = 8;
        } else if (near(a.x() + a.width(), b.x())) {
            own = 8;
            other = 4;
        }
    }
    if (near(a.x(), b.x())) {
        if (near(a.y(), b.y() + b.height())) {
            own = 1;
            other = 2;
        } else if (near(a.y() + a.height(), b.y())) {
            own = 2;
            other = 1;
        }
    }
    return {own, other};
}

void MirelAdjacencyManager::onAdjacencyTimerTimeout()
{
    // The share keeps this state of the object in hand while computeAdjacency below commits a
    // newer one.
    const auto adjacent = Archive::getObject(mirelAdjacentFixturesRef).shareAs<MirelAdjacentFixtures>();
    if (!adjacent)
        return;
    // Paused while seam links wait for the panels; queueFixture, queueAllFixtures and
    // finishAdjustments resume.
    if (!adjacent->pendingTransmission.empty() && !adjacent->finishRequested)
        return;
    if (m_pendingFixtures.empty())
        return;
    // The id stays at the front until its computation is over, so isPending still sees it and
    // queueNeighbours cannot queue it again. New ids are appended at the back, so erasing the
    // front afterwards removes the right one.
    computeAdjacency(m_pendingFixtures.front());
    m_pendingFixtures.erase(m_pendingFixtures.begin());
    setFixturesPending(quint32(m_pendingFixtures.size()));
    if (!m_pendingFixtures.empty())
        m_adjacencyTimer.start(AdjacencyTickMs);
}

void MirelAdjacencyManager::computeAdjacency(quint32 fixtureId)
{
    const auto canvas = Archive::getObject(canvasPropertiesRef).shareAs<CanvasProperties>();
    const auto configured = Archive::getObject(configuredFixturesRef).shareAs<ConfiguredFixtures>();
    if (!canvas || !configured)
        return;
    const auto fixture = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).shareAs<Fixture>();
    // An unconfigured fixture is handled like a deleted one, even if its object still exists.
    if (!fixture || configured->fixtures().empty() || !isConfigured(*configured, fixtureId)) {
        // Gone or unconfigured: its neighbours drop it when they are computed again.
        queueNeighbours(fixtureId);
        return;
    }
    const auto ownTemplate =
        Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId).shareAs<FixtureTemplate>();
    // A fixture without its template or its own entry in the items array has no seams to work
    // with, so its stored adjacency is left as it is.
    if (!ownTemplate || !Archive::getObject(MIREL_ITEMS_ARRAY_ID, fixtureId).as<MirelItems>())
        return;

    const GeometryCache &geometry = GeometryCache::instance();
    // Maps from the shared coordinates back into the frame of this fixture. The comparison is done
    // there, where its own rectangle is not rotated.
    const QTransform inverse = geometry.fixtureTransform(fixtureId, true).inverted();
    const QRectF own = geometry.fixtureRect(fixtureId);
    const bool interpolated = canvas->interpolated;

    EdgeList found;
    // Walks the items array instead of all fixtures, so only fixtures that have such items can
    // become neighbours.
    Archive::ConstArrayIterator items = Archive::ConstArrayIterator::committed(MIREL_ITEMS_ARRAY_ID);
    while (items.next()) {
        const quint32 k = items.id();
        const auto candidateObject = Archive::getObject(FIXTURE_ARRAY_ID, k);
        const auto *candidate = candidateObject.as<Fixture>();
        // The cheap tests first: most candidates fail on layer or rotation before any transform.
        if (!candidate || k == fixtureId || !isConfigured(*configured, k))
            continue;
        if (candidate->layerId != fixture->layerId || !(candidate->rotation == fixture->rotation))
            continue;
        if (candidate->templateId != fixture->templateId) {
            const auto *otherTemplate =
                Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, candidate->templateId).as<FixtureTemplate>();
            if (!otherTemplate)
                continue;
            // Pitch matters only on an interpolated canvas, whereas the pixel counts compared
            // below must agree in either case. Fixtures sharing one template skip both tests, as
            // they could not differ.
            if (interpolated &&
                (otherTemplate->horizontalPitch() != ownTemplate->horizontalPitch() ||
                 otherTemplate->verticalPitch() != ownTemplate->verticalPitch()))
                continue;
            if (otherTemplate->horizontalPixels != ownTemplate->horizontalPixels ||
                otherTemplate->verticalPixels != ownTemplate->verticalPixels)
                continue;
        }
        const QRectF r = geometry.fixtureRect(k);
        // By id, as the own fixture: both transforms place the rectangles of fixtureRect(id).
        const QTransform toOwn = geometry.fixtureTransform(k, true) * inverse;
        const QPointF p1 = toOwn.map(r.topLeft());
        const QPointF p2 = toOwn.map(QPointF(r.x() + r.width(), r.y() + r.height()));
        // Two opposite corners are enough, because candidates with another rotation were dropped
        // above and the mapped rectangle therefore stays parallel to the axes.
        const QRectF mapped(p1.x(), p1.y(), p2.x() - p1.x(), p2.y() - p1.y());
        const auto [ownEdges, otherEdges] = touchingEdges(own, mapped);
        if (ownEdges != 0)
            found.push_back({k, ownEdges, otherEdges});
    }

    const auto adjacent = Archive::getObject(mirelAdjacentFixturesRef).shareAs<MirelAdjacentFixtures>();
    if (!adjacent)
        return;
    const EdgeList &old = adjacent->adjacentTo(fixtureId);
    // Added holds what was found and is not stored that way, removed what is stored and was not
    // found that way. Records that agree appear in neither, so their seams are not sent again.
    const EdgeList added = changedRecords(found, old);
    const EdgeList removed = changedRecords(old, found);

    // For unlinking, the own side is released even if the neighbour is no longer configured.
    // Linking needs both sides.
    const std::vector<qint32> unlink = collectSeamPairs(fixtureId, removed, true);
    const std::vector<qint32> link = collectSeamPairs(fixtureId, added, false);

    std::map<quint32, std::vector<qint32>> pending = adjacent->pendingTransmission;
    // Each item is filed under the fixture it belongs to, so the two halves of one pair end up
    // under two different fixtures.
    for (qint32 item : link)
        pending[quint32(MirelModeCache::fixtureOfItemId(item))].push_back(item);
    quint32 total = adjacent->parameterTotal;
    if (!link.empty()) {
        // The total counts single items, not pairs: with 10 so far, two linked pairs and one
        // unlinked pair make 16.
        total += quint32(link.size());
        // While a finish is requested the timer would fire for nothing, as its handler returns
        // then. finishAdjustments starts it itself at the end.
        if (!adjacent->finishRequested)
            m_panelCommsTimer.start(TransmissionCheckMs);
    }
    if (!unlink.empty()) {
        total += quint32(unlink.size());
        if (!adjacent->finishRequested)
            m_panelCommsTimer.start(TransmissionCheckMs);
    }
    // No difference means no commit, which also spares the listeners of this object a change
    // signal.
    if (added.empty() && removed.empty())
        return;

    try {
        Archive::EditTransaction transaction;
        auto *edited = Archive::editObject(mirelAdjacentFixturesRef).as<MirelAdjacentFixtures>();
        if (!edited)
            return;
        // Removals come first, on both sides. A neighbour with changed edges is in both lists, and
        // removing it after the additions would delete its new record as well.
        for (const AdjacentEdge &record : removed) {
            removeNaming(edited->adjacency[record.fixtureId], fixtureId);
            removeNaming(edited->adjacency[fixtureId], record.fixtureId);
        }
        EdgeList ownList = edited->adjacency[fixtureId];
        for (const AdjacentEdge &record : added) {
            // The neighbour stores the same contact seen from its side, so the two edge values
            // swap places: {8, 4} here becomes {4, 8} there. Both lists change in one transaction
            // and so cannot drift apart.
            edited->adjacency[record.fixtureId].push_back({fixtureId, record.otherEdges, record.ownEdges});
            ownList.push_back(record);
        }
        edited->adjacency[fixtureId] = std::move(ownList);
        // These two lists are replaced by each commit and describe just the latest step. The
        // pending map and the total carry the earlier steps along.
        edited->linkItems = link;
        edited->unlinkItems = unlink;
        edited->parameterTotal = total;
        edited->pendingTransmission = std::move(pending);
        transaction.commit();
    } catch (const Archive::archive_exception &) {
        // The transaction is abandoned; the next change computes the fixture again.
    }
}

// Returns item ids in pairs, own item then neighbour item, for the seams along the recorded edges.
// With ownAlone set, a neighbour that is not configured contributes the own items by themselves,
// so the result is then not a plain list of pairs.
std::vector<qint32> MirelAdjacencyManager::collectSeamPairs(quint32 fixtureId, const EdgeList &records,
                                                            bool ownAlone) const
{
    std::vector<qint32> items;
    const auto configured = Archive::getObject(configuredFixturesRef).shareAs<ConfiguredFixtures>();
    if (!configured)
        return items;
    const MirelModeCache &cache = MirelModeCache::instance();
    for (const AdjacentEdge &record : records) {
        std::vector<qint32> mine;
        cache.edgeSeamItems(mine, fixtureId, quint32(record.ownEdges));
        if (isConfigured(*configured, record.fixtureId)) {
            std::vector<qint32> theirs;
            cache.edgeSeamItems(theirs, record.fixtureId, quint32(record.otherEdges));
            // Pairs are formed by position and end with the shorter list: 4 own and 3 neighbour
            // items give 6 ids, and the fourth own item is left out.
            for (size_t j = 0; j < mine.size() && j < theirs.size(); ++j) {
                items.push_back(mine[j]);
                items.push_back(theirs[j]);
            }
        } else if (ownAlone) {
            items.insert(items.end(), mine.begin(), mine.end());
        }
    }
    return items;
}

void MirelAdjacencyManager::queueNeighbours(quint32 fixtureId)
{
    const auto configured = Archive::getObject(configuredFixturesRef).shareAs<ConfiguredFixtures>();
    const auto adjacent = Archive::getObject(mirelAdjacentFixturesRef).shareAs<MirelAdjacentFixtures>();
    if (!configured || !adjacent)
        return;
    for (const AdjacentEdge &record : adjacent->adjacentTo(fixtureId)) {
        // Neighbours that are gone or unconfigured themselves have nothing to recompute. The timer
        // is not started here, since both the tick and finishAdjustments carry on while the queue
        // holds ids.
        if (Archive::getObject(FIXTURE_ARRAY_ID, record.fixtureId).as<Fixture>() &&
            isConfigured(*configured, record.fixtureId) && !isPending(record.fixtureId))
            m_pendingFixtures.push_back(record.fixtureId);
    }
}

void MirelAdjacencyManager::onPanelCommsTimerTimeout()
{
    const auto adjacent = Archive::getObject(mirelAdjacentFixturesRef).shareAs<MirelAdjacentFixtures>();
    // Equal counters mean that everything was confirmed, so there is nothing to write off. During
    // a finish, finishAdjustments takes over.
    if (!adjacent || adjacent->finishRequested || adjacent->parameterTotal == adjacent->parametersSent)
        return;
    const auto configured = Archive::getObject(configuredFixturesRef).shareAs<ConfiguredFixtures>();
    if (!configured)
        return;
    // What was not confirmed so far is written off, so that the progress reaches its end.
    setParameterTotal(adjacent->parametersSent);
    // A non-zero count means that the one retry has already run. The rest is given up, and the
    // count goes back to 0 so that later links get a retry of their own.
    if (m_retryCount != 0) {
        m_retryCount = 0;
        clearPendingTransmission();
        return;
    }
    // The ids are gathered before the map is cleared and computed only after that, because
    // computeAdjacency builds its new pending map on top of the stored one and would carry the
    // written-off items along.
    std::vector<quint32> outstanding;
    for (const auto &entry : adjacent->pendingTransmission)
        if (isConfigured(*configured, entry.first))
            outstanding.push_back(entry.first);
    clearPendingTransmission();
    for (quint32 fixtureId : outstanding)
        computeAdjacency(fixtureId);
    // Starting here replaces any start made by computeAdjacency above, so the longer or shorter
    // retry interval is the one that applies.
    m_panelCommsTimer.start(TransmissionRetryMs);
    ++m_retryCount;
}

void MirelAdjacencyManager::finishAdjustments()
{
    const auto configured = Archive::getObject(configuredFixturesRef).shareAs<ConfiguredFixtures>();
    const auto adjacent = Archive::getObject(mirelAdjacentFixturesRef).shareAs<MirelAdjacentFixtures>();
    if (!configured || !adjacent)
        return;
    // Every pending fixture in one go: up to n squared candidate tests on the main thread.
    const ScopedWatchdogOverride watchdog;
    // The loop empties the queue itself, so a tick still due would find nothing to do.
    if (m_adjacencyTimer.isActive())
        m_adjacencyTimer.stop();
    const quint32 total = adjacent->parameterTotal;
    const quint32 sent = adjacent->parametersSent;
    const quint32 count = quint32(m_pendingFixtures.size());
    m_retryCount = 0;
    try {
        Archive::EditTransaction transaction;
        if (auto *edited = Archive::editObject(mirelAdjacentFixturesRef).as<MirelAdjacentFixtures>()) {
            edited->parametersSent = 0;
            // The request is withdrawn before the loop, so computeAdjacency sees a normal state.
            // The change signal this causes goes from on to off and does not trigger another run.
            edited->finishRequested = false;
            // What is still unsent becomes the new total, counted from 0: a total of 10 with 4
            // sent leaves 6. The detour through the signed type catches more sent than expected: 4
            // - 6 wraps around as unsigned, reads as -2 when signed, and is raised to 0.
            edited->parameterTotal = quint32(std::max<qint32>(qint32(total - sent), 0));
            edited->fixturesPending = count;
            transaction.commit();
        }
    } catch (const Archive::archive_exception &) {
        // Only this step is abandoned.
    }
    // The queue can grow during the loop, as a deleted fixture adds its neighbours, so the loop
    // runs until it is empty instead of counting up to the size read above.
    while (!m_pendingFixtures.empty()) {
        const quint32 fixtureId = m_pendingFixtures.front();
        if (isConfigured(*configured, fixtureId))
            computeAdjacency(fixtureId);
        m_pendingFixtures.erase(m_pendingFixtures.begin());
    }
    m_panelCommsTimer.start(TransmissionRetryMs);
    // If the queue was empty at the start, the count stored above was already 0.
    if (count != 0)
        setFixturesPending(0);
}

void MirelAdjacencyManager::setFixturesPending(quint32 count)
{
    try {
        Archive::EditTransaction transaction;
        auto *edited = Archive::editObject(mirelAdjacentFixturesRef).as<MirelAdjacentFixtures>();
        // Commits only a real change, so an unchanged count causes no change signal. A failed edit
        // is swallowed, since the queue itself does not depend on this number.
        if (edited && edited->fixturesPending != count) {
            edited->fixturesPending = count;
            transaction.commit();
        }
    } catch (const Archive::archive_exception &) { }
}

void MirelAdjacencyManager::setParameterTotal(quint32 total)
{
    try {
        Archive::EditTransaction transaction;
        auto *edited = Archive::editObject(mirelAdjacentFixturesRef).as<MirelAdjacentFixtures>();
        if (edited && edited->parameterTotal != total) {
            edited->parameterTotal = total;
            transaction.commit();
        }
    } catch (const Archive::archive_exception &) { }
}

// Empties the map that pauses the adjacency ticks. The totals are not touched here, so callers
// adjust them separately.
void MirelAdjacencyManager::clearPendingTransmission()
{
    try {
        Archive::EditTransaction transaction;
        if (auto *edited = Archive::editObject(mirelAdjacentFixturesRef).as<MirelAdjacentFixtures>()) {
            edited->pendingTransmission.clear();
            transaction.commit();
        }
    } catch (const Archive::archive_exception &) { }
}
