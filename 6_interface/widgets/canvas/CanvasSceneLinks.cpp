// The topology links of the canvas: the scene's link table kept equal to the project's wiring as
// fixtures are added, changed, moved and removed, the links' visibility and error marks, and the
// repaint of the areas of changed links, gathered and issued once per operation.
#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasScenePrivate.h"
#include "widgets/canvas/EditTopologyTool.h"

#include "appengine/actions/ContextMenuActions.h"
#include "appengine/layers/LayerCache.h"
#include "appengine/tools/FixtureTopologyCorrectionsTool.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/ConstArrayIterator.h"

#include <QAction>
#include <QGraphicsScene>

namespace {

// The link's ends in the scene: the upstream item's output point and the downstream item's input
// point; the centre line joins the two items' centres.
struct LinksEnds
{
    QPointF start;
    QPointF end;
    QPointF centreFrom;
    QPointF centreTo;
};

// Each point is taken in its item's own coordinates and mapped to the scene, so the ends stay
// right whatever the item's position, rotation or parent layer item.
LinksEnds linksEndsOf(const CanvasFixture &upstream, quint8 linkPoint, const CanvasFixture &downstream)
{
    return {upstream.mapToScene(upstream.outputPoint(linkPoint)), downstream.mapToScene(downstream.inputPoint()),
            upstream.mapToScene(upstream.boundingRect().center()),
            downstream.mapToScene(downstream.boundingRect().center())};
}

QRectF linksLineRect(const QLineF &line)
{
    // A line running left or up gives a negative width or height, which normalized turns round;
    // from (10, 8) to (4, 2) the result is (4, 2) with size 6 by 6. A level or upright line keeps
    // one zero side.
    return QRectF(line.p1(), line.p2()).normalized();
}

} // namespace

// Writes to the table at once, so both items must exist. Nothing is repainted or highlighted here:
// the area waits in linkDirtyRect, and highlighting is left to the caller, as in
// processPendingLinks.
void CanvasScenePrivate::addLink(CanvasFixture *upstream, quint8 linkPoint, CanvasFixture *downstream)
{
    // The old lines have to be read before setLink, since afterwards the table no longer tells
    // where a replaced link was drawn.
    const LinksEnds ends = linksEndsOf(*upstream, linkPoint, *downstream);
    // A link replaced by this one (same output, or same downstream fixture) leaves its area dirty.
    if (const CanvasLink *same = links.link(quint32(upstream->fixtureId()), linkPoint))
        linkDirtyRect |= linksLineRect(same->line);
    if (const CanvasLink *into = links.linkTo(quint32(downstream->fixtureId())))
        linkDirtyRect |= linksLineRect(into->line);
    const QRectF area = links.setLink(quint32(upstream->fixtureId()), linkPoint, quint32(downstream->fixtureId()),
                                      ends.start, ends.end, ends.centreFrom, ends.centreTo);
    // Only a rectangle with both sides zero is skipped. A level link has height 0 and still needs
    // its repaint, so isEmpty would be the wrong test.
    if (area.width() != 0 || area.height() != 0)
        linkDirtyRect |= area;
}

// Covers the links leaving the fixture, not those entering it.
void CanvasScenePrivate::addLinksOfFixture(const Fixture &fixture, bool deferred)
{
    CanvasFixture *upstream = fixtureItem(fixture.id());
    if (!upstream || fixture.links.empty())
        return;
    for (const auto &[linkPoint, target] : fixture.links) {
        CanvasFixture *downstream = fixtureItem(target);
        // A target without an item is passed over, not remembered; addLinksIntoFixtures finds the
        // link again from the upstream side when the target is added.
        if (!downstream)
            continue;
        if (deferred)
            pendingLinks.push_back({upstream, linkPoint, downstream});
        else
            addLink(upstream, linkPoint, downstream);
    }
}

void CanvasScenePrivate::addLinksIntoFixtures(const Bitvector &addedIds)
{
    if (addedIds.none())
        return;
    // A fixture that arrives after the one feeding it named it gets its arrow too, so the table
    // keeps equal to the wiring whatever order the fixtures came in.
    for (auto it = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); it.next();) {
        const Fixture *fixture = it.object().as<Fixture>();
        // The outgoing links of the added fixtures themselves belong to addLinksOfFixture; taking
        // them here as well would queue a link between two added fixtures twice.
        if (!fixture || addedIds.test(fixture->id()))
            continue;
        CanvasFixture *upstream = fixtureItem(fixture->id());
        if (!upstream)
            continue;
        for (const auto &[linkPoint, target] : fixture->links) {
            if (!addedIds.test(target))
                continue;
            if (CanvasFixture *downstream = fixtureItem(target))
                pendingLinks.push_back({upstream, linkPoint, downstream});
        }
    }
}

void CanvasScenePrivate::processPendingLinks()
{
    if (pendingLinks.empty())
        return;
    for (const PendingLink &pending : pendingLinks)
        addLink(pending.upstream, pending.linkPoint, pending.downstream);
    pendingLinks.clear();
    // The highlighting is applied once, after the whole queue is in the table, so that it also
    // covers the new links.
    if (state == EditingTopology && topologyTool)
        topologyTool->reapplyHighlighting();
}

// Works from the link map of the fixture passed in, so the caller must pass the state whose links
// are to go. Links entering the fixture stay.
void CanvasScenePrivate::removeLinksFrom(const Fixture &fixture)
{
    const quint32 from = fixture.id();
    bool removed = false;
    for (const auto &entry : fixture.links) {
        const CanvasLink *link = links.link(from, entry.first);
        if (!link)
            continue;
        // The link pointer refers into the table, so its line is gathered before removeLink takes
        // the entry away.
        linkDirtyRect |= linksLineRect(link->line);
        links.removeLink(from, entry.first);
        removed = true;
    }
    if (removed && state == EditingTopology && topologyTool)
        topologyTool->reapplyHighlighting();
}

// Unlike removeLinksFrom this asks the table itself, so links go even when the fixture's map no
// longer names them. Call it while the item is still alive, because the queue filter below reads
// ids through the stored item pointers.
void CanvasScenePrivate::forgetFixtureLinks(quint32 fixtureId)
{
    // A fixture whose item goes leaves no arrow at where it was, even while a fixture feeding it
    // still names it.
    auto &byFrom = links.links().get<CanvasLinkViews::ByFrom>();
    // The areas are gathered in a pass of their own, as erasing the key ends the validity of the
    // iterators of this range.
    for (auto [link, last] = byFrom.equal_range(fixtureId); link != last; ++link)
        linkDirtyRect |= linksLineRect(link->line);
    byFrom.erase(fixtureId);
    if (const CanvasLink *into = links.linkTo(fixtureId)) {
        linkDirtyRect |= linksLineRect(into->line);
        links.removeLinkTo(fixtureId);
    }
    // Queued links hold item pointers: none may outlive the item.
    pendingLinks.remove_if([fixtureId](const PendingLink &pending) {
        return quint32(pending.upstream->fixtureId()) == fixtureId ||
            quint32(pending.downstream->fixtureId()) == fixtureId;
    });
}

// Changed and vanished links leave the table at once, while new ones only join pendingLinks; the
// caller has to run processPendingLinks to get them drawn. For example, from {0: 5, 1: 7} to {1:
// 8, 2: 9}, output 0 is removed, output 1 is removed and queued towards 8, and output 2 is queued
// towards 9.
void CanvasScenePrivate::diffFixtureLinks(const Fixture &oldFixture, const Fixture &fixture)
{
    CanvasFixture *item = fixtureItem(fixture.id());
    if (!item || oldFixture.links == fixture.links)
        return;
    const quint32 from = fixture.id();
    const auto removeOld = [this, from](quint8 linkPoint) {
        if (const CanvasLink *link = links.link(from, linkPoint)) {
            linkDirtyRect |= linksLineRect(link->line);
            links.removeLink(from, linkPoint);
        }
    };
    const auto queueNew = [this, item](quint8 linkPoint, quint32 target) {
        if (CanvasFixture *downstream = fixtureItem(target))
            pendingLinks.push_back({item, linkPoint, downstream});
    };
    // Both maps are ordered by link point: walk them together.
    auto before = oldFixture.links.begin();
    auto after = fixture.links.begin();
    while (before != oldFixture.links.end() || after != fixture.links.end()) {
        // The end tests come before the comparison so that neither iterator is read at its end. If
        // after is exhausted, the loop condition guarantees that before still has an entry.
        if (after == fixture.links.end() || (before != oldFixture.links.end() && before->first < after->first)) {
            removeOld(before->first);
            ++before;
        } else if (before == oldFixture.links.end() || after->first < before->first) {
            queueNew(after->first, after->second);
            ++after;
        } else {
            // An output with an unchanged target is left alone and costs no repaint.
            if (before->second != after->second) {
                removeOld(before->first);
                queueNew(after->first, after->second);
            }
            ++before;
            ++after;
        }
    }
    // This pass accounts for the removals; processPendingLinks applies the highlighting again once
    // the queued links exist.
    if (state == EditingTopology && topologyTool)
        topologyTool->reapplyHighlighting();
}

void CanvasScenePrivate::updateLinksOfFixture(quint32 fixtureId, CanvasFixture *item)
{
    if (!item)
        return;
    CanvasLinkTable::Container &table = links.links();
    const QPointF centre = item->mapToScene(item->boundingRect().center());
    auto &byFrom = table.get<CanvasLinkViews::ByFrom>();
    for (auto [link, last] = byFrom.equal_range(fixtureId); link != last; ++link) {
        // Both the old place, here, and the new place, after the change, must be gathered, or the
        // line would remain drawn where it was.
        linkDirtyRect |= linksLineRect(link->line);
        const QPointF start = item->mapToScene(item->outputPoint(link->linkPoint));
        // The centre line of the data output starts at the output point itself; that of the other
        // outputs starts at the item's centre.
        const QPointF centreFrom = link->linkPoint == CanvasLink::DataOutput ? start : centre;
        // Only the near end moves. The far end is kept from the stored line, so the item at the
        // other side is not needed.
        byFrom.modify(link, [&](CanvasLink &moved) {
            moved.place(QLineF(start, moved.line.p2()), QLineF(centreFrom, moved.centreLine.p2()));
        });
        linkDirtyRect |= linksLineRect(link->line);
    }
    auto &byTo = table.get<CanvasLinkViews::ByTo>();
    // A fixture has at most one link entering it, so a single find does where the outgoing side
    // needs a range.
    const auto into = byTo.find(fixtureId);
    if (into != byTo.end()) {
        linkDirtyRect |= linksLineRect(into->line);
        const QPointF end = item->mapToScene(item->inputPoint());
        byTo.modify(into, [&](CanvasLink &moved) {
            moved.place(QLineF(moved.line.p1(), end), QLineF(moved.centreLine.p1(), centre));
        });
        linkDirtyRect |= linksLineRect(into->line);
    }
}

void CanvasScenePrivate::flushLinkDirtyRect()
{
    if (linkDirtyRect.width() == 0 && linkDirtyRect.height() == 0)
        return;
    // Dividing by the view scale keeps the margin constant on screen: at scale 2 it is 3 scene
    // units, at scale 0.5 it is 12.
    const double margin = 6 / viewScale();
    scene->invalidate(linkDirtyRect.adjusted(-margin, -margin, margin, margin), QGraphicsScene::AllLayers);
    // A null rectangle is ignored by the next union, so the scene's origin is not drawn into the
    // following area.
    linkDirtyRect = QRectF(0, 0, 0, 0);
}

void CanvasScenePrivate::updateLinkVisibility()
{
    const Bitvector &visibleFixtures = LayerCache::instance()->visibleFixtures();
    const auto shown = [&visibleFixtures](quint32 fixtureId) {
        // An id beyond the end of the layer cache's bitvector counts as hidden; the size test must
        // come first to keep the lookup in range.
        return fixtureId < visibleFixtures.size() && visibleFixtures.test(fixtureId);
    };
    for (const CanvasLink &link : links.links()) {
        const bool visible = topologyVisible && shown(link.from) && shown(link.to);
        // Links whose state stays the same add nothing to the dirty area.
        if (visible == link.visible)
            continue;
        // Written through a const reference to the table's element, without modify, so this flag
        // must not become part of an index key.
        link.visible = visible;
        linkDirtyRect |= linksLineRect(link.line);
    }
    flushLinkDirtyRect();
}

void CanvasScenePrivate::setTopologyVisible(bool visible)
{
    if (visible == topologyVisible)
        return;
    // Stored before updateLinkVisibility, which reads it for each link.
    topologyVisible = visible;
    if (QAction *errors = ContextMenuActions::action(ContextMenuActions::ShowTopologyErrors))
        errors->setEnabled(visible);
    updateLinkVisibility();
    invalidateAll();
}

void CanvasScenePrivate::setTopologyErrorsVisible(bool visible)
{
    if (visible == topologyErrorsVisible)
        return;
    topologyErrorsVisible = visible;
    refreshTopologyErrors();
}

void CanvasScenePrivate::refreshTopologyErrors()
{
    // Without a tool the pointer is null and the loop clears the mark on every link.
    const TopologyCorrections *errors = topologyCorrections ? &topologyCorrections->topologyCorrections() : nullptr;
    // A finding is looked up by the upstream fixture and its output, not by the downstream
    // fixture.
    for (const CanvasLink &link : links.links())
        link.hasError = topologyErrorsVisible && errors && errors->isTopologyError(link.from, link.linkPoint);
    invalidateAll();
}

void CanvasScenePrivate::setTopologyCorrections(FixtureTopologyCorrectionsTool *tool)
{
    // Dropping the old connection first also keeps a tool that is set twice from being connected
    // twice.
    if (topologyCorrections)
        disconnect(topologyCorrections, nullptr, this, nullptr);
    topologyCorrections = tool;
    if (tool)
        connect(tool, &FixtureTopologyCorrectionsTool::topologyErrorsChanged, this,
                &CanvasScenePrivate::refreshTopologyErrors);
    // Run at once, also for a null tool, so that marks from the previous tool's findings do not
    // linger until the next signal.
    refreshTopologyErrors();
}
