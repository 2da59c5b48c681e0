// Pointer input of the Mirel mode: hit tests of seams, modules and panels under a point or in a
// band, hover, click and band selection, and the module context menu.

#include "widgets/canvas/MirelModeTool.h"

#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasScenePrivate.h"
#include "widgets/canvas/MirelToolHooks.h"
#include "widgets/canvas/MirelToolItems.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/actions/ContextMenuTarget.h"
#include "mirel/MirelModeCache.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The first view's viewport transform, which the scene's item queries need for items that
// ignore transformations.
QTransform pointerViewTransform(const QGraphicsScene &scene)
{
    // The views share one scene, and the transform is taken from the first of them. A scene
    // without a view gets the identity transform.
    const QList<QGraphicsView *> views = scene.views();
    return views.isEmpty() ? QTransform() : views.first()->viewportTransform();
}

// Appends the id unless the list holds it already.
void appendPointerItem(std::vector<qint32> &list, qint32 id)
{
    if (std::find(list.begin(), list.end(), id) == list.end())
        list.push_back(id);
}

// Adds the seam and its continuation on an adjacent fixture.
void addSeamWithPartner(FixtureToMirelMap &hits, quint32 fixtureId, qint32 seamId)
{
    appendPointerItem(hits[fixtureId], seamId);
    // The partner comes packed in 64 bits, the fixture in the low half and the seam in the high
    // half: 0x0000000500000002 is seam 5 of fixture 2. -1 means there is no partner, so it must be
    // ruled out before unpacking.
    const qint64 partner = MirelModeCache::instance().adjacentSeam(seamId);
    if (partner != -1)
        appendPointerItem(hits[quint32(partner & 0xFFFFFFFF)], qint32(quint64(partner) >> 32));
}

// Whether the record of the item says it is selected.
bool pointerItemSelected(qint32 id)
{
    const MirelModeCache &cache = MirelModeCache::instance();
    const qint32 kind = mirelItemKindMask(id);
    if (kind & 0x3C)
        return cache.seam(id).selected;
    if (kind == 1)
        return cache.module(id).selected;
    // Ids that are neither seam nor module are taken as panels, whose ids count up from
    // FirstPanelId by fixture id.
    return cache.fixtureItem(quint32(id - MirelItems::FirstPanelId)).selected;
}

// The panel item of the fixture, or -1.
qint32 pointerPanelId(const MirelModeCache::Entry &entry, quint32 fixtureId)
{
    // The id stored in the entry counts only when it equals the one derived from the fixture id.
    const qint32 id = entry.fixtureItem.id;
    return id == MirelItems::FirstPanelId + qint32(fixtureId) ? id : -1;
}

// Sends a request with no band and with -1 for the cursor and the colours. Until the application
// installs its own hooks, the default ones ignore it.
void sendPointerRedraw()
{
    MirelRedrawRequest request;
    request.cursorPoint = QPointF(-1.0, -1.0);
    request.red = request.green = request.blue = -1;
    request.bandActive = false;
    request.cursorHidden = false;
    request.cursorPitch = -1.0;
    MirelToolHooks::instance().requestMirelRedraw(request);
}

} // namespace

// Adds to hits what lies under a scene point, for the current selection mode. Fixtures that
// overlap there all contribute, since the loop does not stop at the topmost one. Seam modes have a
// second pass that runs only while hits is empty, so callers should pass in an empty map.
void MirelModeTool::itemsAtPoint(const QPointF &point, FixtureToMirelMap &hits)
{
    if (!canvas || !canvas->scene)
        return;
    QGraphicsScene &scene = *canvas->scene;
    const QTransform viewTransform = pointerViewTransform(scene);
    const bool cellTest = selectionMode & (HorizontalSeams | VerticalSeams);
    const QList<QGraphicsItem *> found =
        scene.items(point, Qt::IntersectsItemShape, Qt::DescendingOrder, viewTransform);
    for (QGraphicsItem *graphicsItem : found) {
        auto *item = qgraphicsitem_cast<CanvasFixture *>(graphicsItem);
        // The cast gives null for items of other types, which mirelEntryTakingPart accepts and
        // answers with null.
        const MirelModeCache::Entry *entry = mirelEntryTakingPart(item);
        if (!entry)
            continue;
        const quint32 fixtureId = quint32(item->fixtureId());
        const QSizeF cell = mirelCellSize(item->rect(), *entry);
        // Measured from the top left corner of the item's rectangle, so that dividing by the cell
        // size gives column and row directly.
        const QPointF local = item->sceneTransform().inverted().map(point) - item->rect().topLeft();
        if (cellTest) {
            if (cell.isEmpty())
                continue;
            // With cells 50 wide, x = 120 gives column 2 and 20 inside the cell. The empty cell
            // was skipped above because of this division.
            const int column = int(local.x() / cell.width());
            const int row = int(local.y() / cell.height());
            const QPointF inCell(local.x() - column * cell.width(), local.y() - row * cell.height());
            const std::optional<MirelCellSeam> pick = mirelCellSeamAt(inCell, cell, column, row, selectionMode);
            if (!pick)
                continue;
            // The pick is only a position with an orientation. It becomes a hit when the fixture
            // has a seam record there, otherwise this fixture adds nothing.
            for (const MirelModeCache::SeamInfo &seam : entry->seams) {
                if (seam.column == pick->column && seam.row == pick->row && bool(seam.vertical) == pick->vertical)
                    addSeamWithPartner(hits, fixtureId, seam.id);
            }
        } else if (selectionMode == Modules) {
            for (const MirelModeCache::ModuleInfo &module : entry->modules) {
                // The rectangle is relative to the same corner as the local point.
                // QRectF::contains includes the edges, so a point exactly on the border of two
                // modules hits both.
                const QRectF moduleRect(module.column * cell.width(), module.row * cell.height(), cell.width(),
                                        cell.height());
                if (!cell.isEmpty() && moduleRect.contains(local))
                    appendPointerItem(hits[fixtureId], module.id);
            }
        } else if (selectionMode == Panels) {
            // A panel needs no cell: being under the point is enough, even for a fixture whose
            // grid is empty.
            const qint32 panel = pointerPanelId(*entry, fixtureId);
            if (panel >= 0)
                appendPointerItem(hits[fixtureId], panel);
        }
    }
    if (!hits.empty() || !(selectionMode & SeamBits))
        return;

    // Nothing under the point: the nearest visible seam within a diamond of 100 units.
    const double reach = 100.0;
    // The diamond decides which fixtures are searched, not how far away the seam may be: every
    // visible seam of a fixture that touches it competes.
    const QPolygonF diamond({QPointF(point.x(), point.y() - reach), QPointF(point.x() + reach, point.y()),
                             QPointF(point.x(), point.y() + reach), QPointF(point.x() - reach, point.y())});
    double nearest = std::numeric_limits<double>::max();
    quint32 nearestFixture = 0;
    qint32 nearestSeam = -1;
    for (QGraphicsItem *graphicsItem :
         scene.items(diamond, Qt::IntersectsItemShape, Qt::DescendingOrder, viewTransform)) {
        auto *item = qgraphicsitem_cast<CanvasFixture *>(graphicsItem);
        const MirelModeCache::Entry *entry = mirelEntryTakingPart(item);
        if (!entry)
            continue;
        const QSizeF cell = mirelCellSize(item->rect(), *entry);
        if (cell.isEmpty())
            continue;
        // The ends of the seam are mapped to the scene, where the point is given, so that
        // distances compare across fixtures with different transforms.
        const QTransform transform = item->sceneTransform();
        for (const MirelModeCache::SeamInfo &seam : entry->seams) {
            if (!seam.visible)
                continue;
            QPointF from;
            QPointF to;
            mirelSeamSegment(item->rect(), cell, seam, from, to);
            const double distance = mirelDistanceToSegment(point, transform.map(from), transform.map(to));
            // The strict comparison leaves a tie with the seam found first, which is the one on
            // the upper fixture.
            if (distance < nearest) {
                nearest = distance;
                nearestFixture = quint32(item->fixtureId());
                nearestSeam = seam.id;
            }
        }
    }
    if (nearestSeam >= 0)
        addSeamWithPartner(hits, nearestFixture, nearestSeam);
}

// Collects what the band catches. The band is in scene coordinates and point is where the drag
// ended; the start is read from lastPointerPosition, which must still hold the press. Seams are
// added without their partners here, as each seam is tested by its own segment.
FixtureToMirelMap MirelModeTool::itemsInRect(const QRectF &band, const QPointF &point)
{
    FixtureToMirelMap hits;
    // An empty band (a click without a drag) catches nothing.
    if (!canvas || !canvas->scene || !(band.width() > 0) || !(band.height() > 0))
        return hits;
    QGraphicsScene &scene = *canvas->scene;
    Qt::ItemSelectionMode mode = Qt::ContainsItemBoundingRect;
    // Touching is enough in canvas mode 1, and in mode 2 when the drag went left: pressed at x =
    // 300 and released at 120 it touches, the other way round an item must lie wholly inside.
    // Other modes ask for wholly inside.
    if (canvasSelectionMode == 1 || (canvasSelectionMode == 2 && lastPointerPosition.x() > point.x()))
        mode = Qt::IntersectsItemShape;
    // For panels the scene query is already the answer. For modules and seams it only finds
    // candidate fixtures, so touching must do: a fixture that sticks out of the band can still
    // have modules wholly inside it.
    const Qt::ItemSelectionMode query = selectionMode == Panels ? mode : Qt::IntersectsItemShape;
    const auto caught = [&](const QRectF &r) {
        return mode == Qt::ContainsItemBoundingRect ? band.contains(r) : band.intersects(r);
    };
    for (QGraphicsItem *graphicsItem : scene.items(band, query, Qt::DescendingOrder, pointerViewTransform(scene))) {
        auto *item = qgraphicsitem_cast<CanvasFixture *>(graphicsItem);
        const MirelModeCache::Entry *entry = mirelEntryTakingPart(item);
        if (!entry)
            continue;
        const quint32 fixtureId = quint32(item->fixtureId());
        const QTransform transform = item->sceneTransform();
        const QSizeF cell = mirelCellSize(item->rect(), *entry);
        if (selectionMode == Panels) {
            const qint32 panel = pointerPanelId(*entry, fixtureId);
            if (panel >= 0)
                appendPointerItem(hits[fixtureId], panel);
        } else if (selectionMode == Modules) {
            if (cell.isEmpty())
                continue;
            for (const MirelModeCache::ModuleInfo &module : entry->modules) {
                // Unlike in itemsAtPoint, the corner includes the rectangle's own offset, because
                // the transform expects item coordinates.
                const QPointF corner(item->rect().left() + module.column * cell.width(),
                                     item->rect().top() + module.row * cell.height());
                // A rotated or mirrored fixture can swap the mapped corners, which would give a
                // negative width or height; normalized() puts them in order.
                const QRectF mapped =
                    QRectF(transform.map(corner), transform.map(corner + QPointF(cell.width(), cell.height())))
                        .normalized();
                if (caught(mapped))
                    appendPointerItem(hits[fixtureId], module.id);
            }
        } else if (selectionMode & SeamBits) {
            if (cell.isEmpty())
                continue;
            // A seam is a line: test it as two slivers of 0.01 local units, one on each side.
            const double sliver = 0.01;
            for (const MirelModeCache::SeamInfo &seam : entry->seams) {
                if (!seam.visible || !seam.enabled)
                    continue;
                QPointF from;
                QPointF to;
                mirelSeamSegment(item->rect(), cell, seam, from, to);
                // QRectF::contains and intersects return false for a rectangle without width or
                // height, so a bare line would never be caught. A vertical seam at x = 50 is
                // tested as 50 to 50.01 and as 49.99 to 50. Either one suffices, so a band whose
                // edge runs along the seam still catches it.
                const QPointF one = seam.vertical ? QPointF(to.x() + sliver, to.y()) : QPointF(to.x(), to.y() + sliver);
                const QPointF other =
                    seam.vertical ? QPointF(to.x() - sliver, to.y()) : QPointF(to.x(), to.y() - sliver);
                const QPointF start = transform.map(from);
                if (caught(QRectF(start, transform.map(one)).normalized()) ||
                    caught(QRectF(start, transform.map(other)).normalized()))
                    appendPointerItem(hits[fixtureId], seam.id);
            }
        }
    }
    return hits;
}

// Starts a gesture. The selection maps are updated at once, but newly hit items are only marked at
// the release for a left press. The items added are also kept in the press-added map, which the
// release needs for toggling with Ctrl.
void MirelModeTool::handleMousePress(QGraphicsSceneMouseEvent *event)
{
    const Qt::MouseButtons buttons = event->buttons();
    // buttons() holds all buttons that are down, so a press with a second button held is ignored
    // as well.
    if (buttons != Qt::LeftButton && buttons != Qt::RightButton) {
        event->ignore();
        return;
    }
    const bool right = buttons == Qt::RightButton;
    // Right presses act only on modules.
    if (right && selectionMode != Modules)
        return;
    // Both are null in a mode without an item kind; the selection step is then skipped, while the
    // gesture still starts.
    FixtureToMirelMap *selected = mirelKindMap(selectionMode, selectedSeams, selectedModules, selectedPanels);
    FixtureToMirelMap *pressAdded = mirelKindMap(selectionMode, pressAddedSeams, pressAddedModules, pressAddedPanels);
    leftButtonDown = !right;
    FixtureToMirelMap hits;
    itemsAtPoint(event->scenePos(), hits);
    if (selected && pressAdded) {
        // Without Ctrl everything selected so far goes.
        FixtureToMirelMap deselection;
        // With 10 and 11 selected, a plain click on 12 puts 10 and 11 here and 12 into the
        // selection, which ends as 12 alone. With Ctrl this starts empty, so only hit items that
        // were already selected go.
        if (!(event->modifiers() & Qt::ControlModifier))
            deselection = *selected;
        bool onSelected = false;
        for (const auto &[fixtureId, ids] : hits) {
            for (qint32 id : ids) {
                if (pointerItemSelected(id)) {
                    appendPointerItem(deselection[fixtureId], id);
                    onSelected = true;
                } else {
                    appendPointerItem((*selected)[fixtureId], id);
                    appendPointerItem((*pressAdded)[fixtureId], id);
                }
            }
        }
        if (right && onSelected) {
            // The context menu acts on the whole selection: keep it and mark it again.
            setItemsSelected(*selected, true);
        } else {
            for (const auto &[fixtureId, ids] : deselection) {
                const auto list = selected->find(fixtureId);
                if (list == selected->end())
                    continue;
                auto &kept = list->second;
                // The init capture is needed because C++17 does not let a lambda capture a
                // structured binding by name.
                kept.erase(std::remove_if(
                               kept.begin(), kept.end(),
                               [&ids = ids](qint32 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }),
                           kept.end());
                // Fixtures left without items are dropped, so no empty lists stay behind in the
                // selection.
                if (kept.empty())
                    selected->erase(list);
            }
            setItemsSelected(deselection, false);
            // A left press shows the new items selected only at the release.
            if (right)
                setItemsSelected(*selected, true);
        }
    }
    sendPointerRedraw();
    updateCursor(true, event->scenePos().x(), event->scenePos().y());
    if (canvas && canvas->scene)
        canvas->scene->update();
    // Start of the band and reference for its direction; moves leave it alone, so it stays valid
    // until the release.
    lastPointerPosition = event->scenePos();
}

// With a button down this draws the band and leaves hits empty, which switches the hover highlight
// off. Without one it looks up the items under the pointer and passes on only the differences to
// the last hover.
void MirelModeTool::handleMouseMove(QGraphicsSceneMouseEvent *event)
{
    const QPointF pos = event->scenePos();
    if (leftButtonDown && canvas) {
        // The band runs from the press, which lastPointerPosition holds during a gesture.
        const QRectF old = canvas->rubberBand;
        // Normalized, so that dragging up or left works too: from (100, 80) to (40, 20) gives a 60
        // by 60 band at (40, 20).
        canvas->rubberBand = QRectF(lastPointerPosition, pos).normalized();
        if (canvas->scene)
            canvas->scene->invalidate(old.united(canvas->rubberBand), QGraphicsScene::ForegroundLayer);
    }
    FixtureToMirelMap hits;
    if (event->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)) {
        const QPointF moved = pos - lastPointerPosition;
        // The distance is the sum of both axes: a move by (12, 9) counts as 21 and clears, (20, 0)
        // does not. This also drops the item under the press, which then returns only if the band
        // catches it.
        if (!(event->modifiers() & Qt::ControlModifier) && leftButtonDown &&
            std::abs(moved.x()) + std::abs(moved.y()) > 20) {
            // The drag selects afresh.
            selectedSeams.clear();
            selectedModules.clear();
            selectedPanels.clear();
        }
    } else {
        itemsAtPoint(pos, hits);
    }

    QRectF dirty;
    FixtureToMirelMap *highlighted =
        mirelKindMap(selectionMode, highlightedSeams, highlightedModules, highlightedPanels);
    if (highlighted) {
        // Sorted without duplicates, as the binary searches below require.
        for (auto &entry : hits) {
            std::sort(entry.second.begin(), entry.second.end());
            entry.second.erase(std::unique(entry.second.begin(), entry.second.end()), entry.second.end());
        }
        FixtureToMirelSettingsMap changes;
        std::vector<quint32> fixtures;
        for (const auto &entry : *highlighted)
            fixtures.push_back(entry.first);
        for (const auto &entry : hits)
            fixtures.push_back(entry.first);
        std::sort(fixtures.begin(), fixtures.end());
        fixtures.erase(std::unique(fixtures.begin(), fixtures.end()), fixtures.end());
        // Stands for a fixture missing from one of the maps. It lives outside the loop because the
        // after reference may bind to it.
        const std::vector<qint32> none;
        for (quint32 fixtureId : fixtures) {
            const auto oldEntry = highlighted->find(fixtureId);
            const auto newEntry = hits.find(fixtureId);
            std::vector<qint32> before = oldEntry == highlighted->end() ? none : oldEntry->second;
            std::sort(before.begin(), before.end());
            before.erase(std::unique(before.begin(), before.end()), before.end());
            const std::vector<qint32> &after = newEntry == hits.end() ? none : newEntry->second;
            std::vector<std::pair<qint32, bool>> settings;
            // If 4 and 7 were highlighted and now 7 and 9 are hit, the settings are 4 off and 9
            // on; 7 is left untouched.
            for (qint32 id : before) {
                if (!std::binary_search(after.begin(), after.end(), id))
                    settings.emplace_back(id, false);
            }
            for (qint32 id : after) {
                if (!std::binary_search(before.begin(), before.end(), id))
                    settings.emplace_back(id, true);
            }
            if (settings.empty())
                continue;
            changes[fixtureId] = std::move(settings);
            // Only fixtures whose highlight changed add to the area to repaint. The index is
            // checked because the canvas may hold no item for that fixture.
            if (canvas && fixtureId < canvas->fixtureItems.size() && canvas->fixtureItems[fixtureId])
                dirty = dirty.united(canvas->fixtureItems[fixtureId]->sceneBoundingRect());
        }
        *highlighted = hits;
        if (!changes.empty())
            setItemsHighlighted(changes);
    }
    updateCursor(false, pos.x(), pos.y());
    if (canvas && canvas->scene && dirty.width() > 0 && dirty.height() > 0)
        canvas->scene->update(dirty);
}

// Ends the gesture: adds what the band caught to the selection and marks the result. After a click
// without a drag the band is empty, so only the items chosen at the press are marked.
void MirelModeTool::handleMouseRelease(QGraphicsSceneMouseEvent *event)
{
    const QRectF band = canvas ? canvas->rubberBand : QRectF();
    const FixtureToMirelMap hits = itemsInRect(band, event->scenePos());
    FixtureToMirelMap *selected = mirelKindMap(selectionMode, selectedSeams, selectedModules, selectedPanels);
    FixtureToMirelMap *pressAdded = mirelKindMap(selectionMode, pressAddedSeams, pressAddedModules, pressAddedPanels);
    // Must be read before leftButtonDown is reset below.
    const bool toggling = leftButtonDown && (event->modifiers() & Qt::ControlModifier);
    if (selected && pressAdded) {
        for (const auto &[fixtureId, ids] : hits) {
            std::vector<qint32> &list = (*selected)[fixtureId];
            for (qint32 id : ids)
                appendPointerItem(list, id);
            // Ctrl with a drag toggles: what this press added leaves again.
            const auto added = pressAdded->find(fixtureId);
            if (toggling && added != pressAdded->end()) {
                // With 10 selected, a Ctrl press on 12 and a band over 12 and 13 give 10, 12, 13
                // here; 12 was added by the press and goes, leaving 10 and 13.
                const std::vector<qint32> &out = added->second;
                list.erase(
                    std::remove_if(list.begin(), list.end(),
                                   [&out](qint32 id) { return std::find(out.begin(), out.end(), id) != out.end(); }),
                    list.end());
            }
            // The lookup above creates the entry if it was missing, so an emptied one is removed.
            // This must come last, as it ends the life of the list reference.
            if (list.empty())
                selected->erase(fixtureId);
        }
    }
    leftButtonDown = false;
    // Cleared at each release so that the next Ctrl drag does not remove items of an earlier
    // press.
    if (pressAdded)
        pressAdded->clear();
    if (selected)
        setItemsSelected(*selected, true);
    sendPointerRedraw();
    if (canvas) {
        // Reset only after the hit test has used it; a band left over would make the next plain
        // click select again.
        canvas->rubberBand = QRectF(0, 0, 0, 0);
        if (canvas->scene)
            canvas->scene->update();
    }
    navigationHistory.clear();
}

// Opens the menu only over a selected module. This reads the selectedModules map, to which a right
// press adds the module it hits, so the menu can also open over a module that was not selected
// before.
void MirelModeTool::showContextMenu(QGraphicsSceneContextMenuEvent *event)
{
    if (selectionMode != Modules) {
        event->ignore();
        return;
    }
    FixtureToMirelMap hits;
    itemsAtPoint(event->scenePos(), hits);
    bool onSelected = false;
    for (const auto &[fixtureId, ids] : hits) {
        const auto selected = selectedModules.find(fixtureId);
        if (selected == selectedModules.end())
            continue;
        for (qint32 id : ids) {
            if (std::find(selected->second.begin(), selected->second.end(), id) != selected->second.end())
                onSelected = true;
        }
    }
    if (!onSelected) {
        event->ignore();
        return;
    }
    // The target names the mode's data object and the scene position, not the modules hit; the
    // menu itself is placed by screen position.
    ContextMenuTarget target;
    target.hasScenePosition = true;
    target.scenePosition = event->scenePos();
    target.arrayId = MISC_ARRAY_ID;
    target.objectId = mirelModeDataRef.objectId;
    event->accept();
    ActionManager::instance()->execContextMenu(target, event->screenPos());
}
