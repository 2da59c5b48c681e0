/*
 * Keeps one graphics item per fixture, group and layer of the open project in step with the
 * archive, and holds the canvas geometry, background picture, status tips and cursor that go with
 * them. CanvasScene is a thin front that forwards to CanvasScenePrivate, which owns the tables
 * from object id to item. reload applies the canvas properties first and then creates the items;
 * after that, change sets arrive as pairs of old and new objects, and the handlers create, update
 * or remove items and refresh the links, groups and tools that depend on them. While a drag is
 * being committed, fixture, group and preset changes are queued instead of applied. projectClosed
 * empties the tables, and the scene can then take another reload.
 */
#include "widgets/canvas/CanvasScene.h"

#include "widgets/canvas/CanvasArrayTool.h"
#include "widgets/canvas/CanvasBackgroundDecode.h"
#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasGroup.h"
#include "widgets/canvas/CanvasLayer.h"
#include "widgets/canvas/CanvasScenePrivate.h"
#include "widgets/canvas/CanvasToolTip.h"
#include "widgets/canvas/EditTopologyTool.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/layers/LayerCache.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/settings/Preferences.h"
#include "appengine/settings/ZentavoPreferences.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/ArrayToolPropertyModel.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "appengine/tools/FixturePainter.h"

#include "models/PanelModel.h"
#include "platform_definitions/PlatformDefinition.h"
#include "property_model_core/AbstractPropertyModel.h"
#include "property_models/PropertyModelRoles.h"
#include "zentavo_objects/ArchiveImageData.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FuzzyEqual.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArrayChange.h"
#include "archive/ConstArrayIterator.h"
#include "vortan_core/Log.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsView>
#include <QPainter>
#include <QStatusTipEvent>

#include <algorithm>
#include <cmath>

// Runs while the public scene is still being constructed, but its QGraphicsScene base is complete
// by then, so items can be added. The two tool tips become items of the scene and start hidden.
CanvasScenePrivate::CanvasScenePrivate(QGraphicsScene &scene, const ZentavoAppEngine &engine)
    : scene(&scene), engine(engine)
{
    dragToolTip = new CanvasToolTip;
    dragToolTip->setCorner(0);
    sizeToolTip = new CanvasToolTip;
    sizeToolTip->setCorner(3);
    for (CanvasToolTip *tip : {dragToolTip, sizeToolTip}) {
        tip->hide();
        scene.addItem(tip);
    }
    const QPixmap addCursor(QStringLiteral(":/cursors/add_cursor.png"));
    // A missing cursor image falls back to the cross cursor. The hot spot (0, 0) makes the top
    // left pixel of the image the pointing one.
    addFixtureCursor = addCursor.isNull() ? QCursor(Qt::CrossCursor) : QCursor(addCursor, 0, 0);
    if (ActionManager *actions = ActionManager::instance()) {
        if (QAction *rotate = actions->action(ActionManager::RotateSelection))
            connect(rotate, &QAction::toggled, this, &CanvasScenePrivate::setRotationToolVisible);
    }
    connectRotateTool();
    createDisplayActions();
    createDrawingResources();
    // The canvas preferences (snapping to fixtures and to the grid, the grid shown, the band's
    // selection mode) are read once here and followed from then on.
    if (ZentavoPreferences *preferences = ZentavoPreferences::instance()) {
        for (const unsigned id : {ZentavoPreferences::CanvasSnapToFixture, ZentavoPreferences::CanvasShowGrid,
                                  ZentavoPreferences::CanvasSnapToGrid, ZentavoPreferences::CanvasSelectionMode}) {
            // The start values go through the same handler as later changes, so there is one place
            // that maps a preference to its field.
            handlePreferenceValueChange(id, preferences->value(id));
        }
        connect(preferences, &Preferences::valueChanged, this, &CanvasScenePrivate::handlePreferenceValueChange);
    }
    initialStatusTip();
}

CanvasScenePrivate::~CanvasScenePrivate()
{
    // The topology tool's handles are items of this scene: they go while the scene still holds them.
    if (topologyTool && topologyTool->isActive())
        topologyTool->end();
    // Takes the entry off directly and not through popStatusTip, which would send the view another
    // status tip event during destruction.
    if (!statusTips.empty())
        statusTips.pop_back();
    clearItems();
}

// The new state is stored before stateChanged runs, so whatever that sets off already sees the new
// state. Setting the current state again does nothing.
void CanvasScenePrivate::setState(State newState)
{
    if (newState == state)
        return;
    const State oldState = state;
    state = newState;
    stateChanged(oldState, newState);
}

// Recording a preset can interrupt another state, which is remembered in stateBeforePreset until
// recording ends. The rotate handle is hidden only on the way out of Idle: Idle to RecordingPreset
// hides it, Idle to MovingSelection keeps it, and SelectingRect to RecordingPreset leaves it as it
// is.
void CanvasScenePrivate::stateChanged(State oldState, State newState)
{
    if (newState == RecordingPreset) {
        stateBeforePreset = oldState;
        if (oldState != Idle)
            return;
    } else if (oldState == RecordingPreset) {
        stateBeforePreset = Idle;
        return;
    }
    if (oldState != Idle)
        return;
    if (newState == SelectingRect || newState == ZoomingRect || newState == MovingSelection)
        return;
    // Leaving idle for anything but a rubber band, a zoom rectangle or a plain move hides the
    // rotate handle.
    if (ActionManager *actions = ActionManager::instance()) {
        // Unchecking the action emits toggled if it was checked, and the connection made in the
        // constructor passes that on to setRotationToolVisible. The handle and the action
        // therefore stay in agreement.
        if (QAction *rotate = actions->action(ActionManager::RotateSelection))
            rotate->setChecked(false);
    }
}

// Returns the distance to add to the point, not the snapped point, and each axis snaps on its own.
// With a spacing of 10 and a pixel scale of 2 the step is 20: x = 27 rounds to one step and gives
// -7, while x = 30 lies halfway, rounds away from zero to 40 and gives +10. A spacing of 0 returns
// no offset, which also avoids a division by zero.
QPointF CanvasScenePrivate::gridSnapOffset(const QPointF &point) const
{
    if (!gridSnapping || gridSpacing == 0)
        return QPointF();
    const double step = gridSpacing * pixelScale;
    return QPointF(std::round(point.x() / step) * step - point.x(), std::round(point.y() / step) * step - point.y());
}

// Compares the new set with the one kept from the last call, so the Moving state is taken only
// from items that this method gave it to. An empty set ends the marking for all of them.
void CanvasScenePrivate::setDraggedFixtures(const Bitvector &fixtureIds)
{
    for (quint32 fixtureId = 0; fixtureId < FixtureSlots; ++fixtureId) {
        CanvasFixture *item = fixtureItems[fixtureId];
        // The set passed in may be shorter than the slot table, so its size is checked before the
        // bit is read.
        const bool dragged = fixtureId < fixtureIds.size() && fixtureIds.test(fixtureId);
        if (!item)
            continue;
        if (dragged)
            item->setState(CanvasFixture::Moving);
        else if (draggedFixtures.test(fixtureId))
            item->clearState(CanvasFixture::Moving);
    }
    // Rebuilt at full slot size and not assigned from the argument, because the next call tests it
    // for every slot that holds an item.
    draggedFixtures = Bitvector(FixtureSlots);
    for (const quint32 fixtureId : fixtureIds) {
        if (fixtureId < FixtureSlots)
            draggedFixtures.set(fixtureId);
    }
}

// Replaces the picture only when decoding succeeds. Every other outcome takes away the picture
// shown before, and data that is too large or has a bad scale or position is also logged.
void CanvasScenePrivate::setBackgroundImage(const QPointF &position, const QByteArray &data, double scale)
{
    const CanvasBackgroundDecode::Result decoded = CanvasBackgroundDecode::decode(data, position, scale);
    if (decoded.outcome == CanvasBackgroundDecode::Outcome::Decoded) {
        backgroundPixmap = QPixmap::fromImage(decoded.image);
        backgroundRect = decoded.rect;
        invalidateAll();
        return;
    }
    if (decoded.outcome == CanvasBackgroundDecode::Outcome::TooLarge)
        logMessage(LogPriorities::Warning, "Canvas scene: the background image is larger than %d x %d, not shown",
                   CanvasBackgroundDecode::MaxSide, CanvasBackgroundDecode::MaxSide);
    else if (decoded.outcome == CanvasBackgroundDecode::Outcome::BadGeometry)
        logMessage(LogPriorities::Warning,
                   "Canvas scene: the background image's scale or position is out of range, "
                   "not shown");
    // The repaint is skipped when there was no picture to take away.
    if (!backgroundPixmap.isNull()) {
        backgroundPixmap = QPixmap();
        backgroundRect = QRect();
        invalidateAll();
    }
}

// Tips form a stack whose top is the one shown. Each is a function that yields its text, called
// when the tip is sent, so a refresh after a language change gets the new wording.
void CanvasScenePrivate::pushStatusTip(StatusTip tip)
{
    statusTips.push_back(std::move(tip));
    refreshStatusTip();
}

// Has to be paired with an earlier pushStatusTip. A call on an empty stack is logged and ignored,
// since pop_back on an empty container is undefined behaviour.
void CanvasScenePrivate::popStatusTip()
{
    if (statusTips.empty()) {
        logMessage(LogPriorities::Warning, "Canvas scene: a status tip was removed that was never shown");
        return;
    }
    statusTips.pop_back();
    refreshStatusTip();
}

void CanvasScenePrivate::refreshStatusTip()
{
    // Without a view the tip stays on the stack, and setView sends it once a view is set.
    if (statusTips.empty() || !view)
        return;
    QStatusTipEvent event(statusTips.back()());
    QCoreApplication::sendEvent(view, &event);
}

void CanvasScenePrivate::initialStatusTip()
{
    pushStatusTip([] { return tr("Ctrl+wheel to zoom, Space+drag to pan"); });
}

// Moves the cursor and the status tip from one view to another. The old view gets its own cursor
// and a blank tip before the pointer changes, and the new one then receives the stored cursor and
// the top tip. Null means that no view is left, and passing the same view again does nothing.
void CanvasScenePrivate::setView(QWidget *widget)
{
    if (widget == view)
        return;
    // The pointer left every view: an array's resize handle goes with it.
    if (!widget && fixturePainter) {
        if (auto *tool = qobject_cast<CanvasArrayTool *>(fixturePainter->arrayTool()))
            tool->pointerLeft();
    }
    if (view) {
        if (cursorSet)
            view->unsetCursor();
        QStatusTipEvent event{QString()};
        QCoreApplication::sendEvent(view, &event);
    }
    view = widget;
    if (!view)
        return;
    if (cursorSet)
        view->setCursor(cursor);
    // The painter's position is taken from the global mouse position because the new view may not
    // have had a mouse move yet. mapToScene expects viewport coordinates, hence the mapping
    // through the viewport first.
    if (auto *graphicsView = qobject_cast<QGraphicsView *>(view.data())) {
        if (fixturePainter) {
            const QPoint local = graphicsView->viewport()->mapFromGlobal(QCursor::pos());
            fixturePainter->setPosition(graphicsView->mapToScene(local));
        }
    }
    refreshStatusTip();
}

// The cursor is stored as well as applied, so that it can be set before there is a view and
// follows the pointer to the next one.
void CanvasScenePrivate::setViewCursor(const QCursor &shape)
{
    cursor = shape;
    cursorSet = true;
    if (view)
        view->setCursor(cursor);
}

void CanvasScenePrivate::unsetViewCursor()
{
    // Without a cursor set from here the view is left alone, so a cursor it got elsewhere is not
    // removed.
    if (!cursorSet)
        return;
    cursorSet = false;
    cursor = QCursor();
    if (view)
        view->unsetCursor();
}

// Adds the Online state to the listed fixtures and does not clear it on the others. It works on
// existing items, so reload calls it after createProjectItems.
void CanvasScenePrivate::applyConfiguredFixtures(const ConfiguredFixtures &configured)
{
    for (quint32 fixtureId = 0; fixtureId < FixtureSlots; ++fixtureId) {
        CanvasFixture *item = fixtureItems[fixtureId];
        if (!item)
            continue;
        // Root nodes are kept in the secondary map, every other fixture in the primary one.
        const auto &map = item->fixtureClass() == 1 ? configured.secondaryFixtures() : configured.fixtures();
        const bool listed = map.count(fixtureId) != 0;
        if (listed)
            item->setState(CanvasFixture::Online);
    }
}

// Returns to the condition without a project. The Mirel mode is left while the items still exist.
// The canvas size, pixel scale and grid values stay, and applyCanvasProperties compares the next
// project's values with them.
void CanvasScenePrivate::reset()
{
    mirelTool.leaveMode();
    clearItems();
    backgroundPixmap = QPixmap();
    backgroundRect = QRect();
    liveControlEnabled = false;
    videoFrame = QImage();
    videoBlanked = false;
    videoFrozen = false;
    videoBlackout = false;
}

// The source word completes the log line: "added" gives "fixture id N added is outside the canvas,
// skipped". Callers must stop on false, since the slot table and the bit vectors are indexed with
// the id without a further check.
bool CanvasScenePrivate::isFixtureSlot(quint32 fixtureId, const char *source) const
{
    if (fixtureId < FixtureSlots)
        return true;
    logMessage(LogPriorities::Warning, "Canvas scene: fixture id %u %s is outside the canvas, skipped", fixtureId,
               source);
    return false;
}

bool CanvasScenePrivate::isGroupSlot(quint32 groupId, const char *source) const
{
    if (groupId < GroupSlots)
        return true;
    logMessage(LogPriorities::Warning, "Canvas scene: group id %u %s is outside the canvas, skipped", groupId, source);
    return false;
}

// An id beyond the slots gives null without a log entry, so callers need a single null check for
// both an invalid id and an empty slot.
CanvasFixture *CanvasScenePrivate::fixtureItem(quint32 fixtureId) const
{
    return fixtureId < FixtureSlots ? fixtureItems[fixtureId] : nullptr;
}

CanvasGroup *CanvasScenePrivate::groupItem(quint32 groupId) const
{
    // A lookup with find does not create an entry. The index operator would leave a null item in
    // the map, and loops such as updateGroupVisibility use every entry without a null check.
    const auto found = groupItems.find(groupId);
    return found == groupItems.end() ? nullptr : found->second;
}

CanvasLayer *CanvasScenePrivate::layerItem(quint32 layerId) const
{
    const auto found = layerItems.find(layerId);
    return found == layerItems.end() ? nullptr : found->second;
}

// An item waits for at most one layer. If a fixture moves to layer 5 and then to layer 6 before
// either has an item, it is listed under 6 alone, and a later layer 5 does not claim it.
void CanvasScenePrivate::addWaiting(quint32 layerId, CanvasFixture *item)
{
    stopWaiting(item);
    waitingItems[layerId].push_back(item);
}

// Searches every list, because an item does not record where it waits. Lists that become empty are
// erased, and the loop goes on from the iterator that erase returns, as the erased one is no
// longer valid.
void CanvasScenePrivate::stopWaiting(CanvasFixture *item)
{
    for (auto entry = waitingItems.begin(); entry != waitingItems.end();) {
        entry->second.remove(item);
        entry = entry->second.empty() ? waitingItems.erase(entry) : std::next(entry);
    }
}

// Layers stack in the order of their signed index (a new project's first layer has -100, the
// layers made after it 0, 100 and so on), every one of them under the group outlines, so that a
// selected group takes the clicks on its members.
double CanvasScenePrivate::layerZValue(const Layer &layer)
{
    return double(layer.index);
}

// Layers and fixtures may arrive in either order. Fixtures that came first are collected from the
// waiting list here, and a current layer chosen before its item existed is now completed and
// handed to the painter.
void CanvasScenePrivate::createLayerItem(const Layer &layer)
{
    const quint32 layerId = layer.id();
    auto *item = new CanvasLayer(layerId);
    item->setVisible(layer.visible);
    item->setZValue(layerZValue(layer));
    scene->addItem(item);
    // The index operator adds a null entry for a new id, so a slot that is not null means the
    // layer already had an item.
    CanvasLayer *&slot = layerItems[layerId];
    if (slot) {
        // A second creation for the id: its fixture items move to the new item.
        for (CanvasFixture *fixture : fixtureItems) {
            // Has to happen before the old item is deleted, because a QGraphicsItem deletes its
            // children and the slot table would keep pointers to them.
            if (fixture && fixture->parentItem() == slot)
                fixture->setParentItem(item);
        }
        if (currentLayerItem == slot)
            currentLayerItem = nullptr;
        delete slot;
    }
    slot = item;
    const auto waiting = waitingItems.find(layerId);
    if (waiting != waitingItems.end()) {
        for (CanvasFixture *fixture : waiting->second)
            fixture->setParentItem(item);
        waitingItems.erase(waiting);
    }
    if (layerId == currentLayerId) {
        currentLayerItem = item;
        handLayerToPainter();
    }
}

// Returns null only for an id outside the slots. The item enters the scene through its layer item;
// with no such layer yet it stays outside the scene on the waiting list, but is already in its
// slot, so updates reach it.
CanvasFixture *CanvasScenePrivate::createFixtureItem(const Fixture &fixture)
{
    const quint32 fixtureId = fixture.id();
    if (!isFixtureSlot(fixtureId, "added"))
        return nullptr;
    // A second creation for the slot replaces the first item.
    dropFixtureItem(fixtureId);
    auto *item = new CanvasFixture;
    if (CanvasLayer *layer = layerItem(fixture.layerId))
        item->setParentItem(layer);
    else
        addWaiting(fixture.layerId, item);
    item->setZOrder(fixture.zOrder);
    if (!onlineStateVisible)
        item->clearState(CanvasFixture::ShowOnlineState);
    item->updateFromFixture(fixture);
    item->setDisplayMode(displayMode);
    fixtureItems[fixtureId] = item;
    // Only a lock needs recording here: dropFixtureItem has already cleared the bit of an earlier
    // item in this slot. Locks that come from a group are kept apart in lockedGroupMembers.
    if (fixture.locked) {
        lockedFixtures.set(fixtureId);
        lockCacheDirty = true;
    }
    return item;
}

// A second creation for the same id replaces the first item, and deleting the null of a new slot
// has no effect. The group is shown at first in display modes 0 and 1; updateGroupVisibility later
// also takes the visibility of its members into account.
void CanvasScenePrivate::createGroupItem(const Group &group)
{
    const quint32 groupId = group.id();
    if (!isGroupSlot(groupId, "added"))
        return;
    auto *item = new CanvasGroup;
    item->updateFromGroup(group);
    item->setShowName(groupNamesVisible);
    item->setVisible(displayMode < 2);
    CanvasGroup *&slot = groupItems[groupId];
    delete slot;
    slot = item;
    if (group.locked)
        markGroupLocked(group, true);
    scene->addItem(item);
}

// Works from the difference between the two objects, so the layer, error and lock steps run only
// when their field changed. The collected link repaint is left to the caller, which calls
// flushLinkDirtyRect after its whole loop.
void CanvasScenePrivate::updateFixtureItem(const Fixture &oldFixture, const Fixture &fixture)
{
    const quint32 fixtureId = fixture.id();
    CanvasFixture *item = fixtureItem(fixtureId);
    if (!item)
        return;
    item->updateFromFixtureChange(oldFixture, fixture);
    diffFixtureLinks(oldFixture, fixture);
    updateLinksOfFixture(fixtureId, item);
    if (oldFixture.layerId != fixture.layerId) {
        if (CanvasLayer *layer = layerItem(fixture.layerId)) {
            // The item may still be listed for an earlier layer that had no item. Left there, it
            // would be pulled onto that layer as soon as the layer was created.
            stopWaiting(item);
            item->setParentItem(layer);
        } else {
            // Keeps its old parent until the new layer's item is made.
            addWaiting(fixture.layerId, item);
        }
    }
    if (oldFixture.nodeAddress != fixture.nodeAddress)
        updateFixtureErrorSeverity(fixture, item);
    if (oldFixture.locked != fixture.locked) {
        if (fixture.locked)
            lockedFixtures.set(fixtureId);
        else
            lockedFixtures.reset(fixtureId);
        lockCacheDirty = true;
    }
}

void CanvasScenePrivate::updateLayerItem(const Layer &oldLayer, const Layer &layer)
{
    CanvasLayer *item = layerItem(layer.id());
    if (!item)
        return;
    if (oldLayer.visible != layer.visible)
        item->setVisible(layer.visible);
    if (oldLayer.index != layer.index)
        item->setZValue(layerZValue(layer));
}

// 3 refreshes the colour and transform of the members; 7 adds the lock bit and is used only when
// the group's lock changed, so the lock cache is not marked for nothing.
void CanvasScenePrivate::updateGroupItem(const Group &oldGroup, const Group &group)
{
    CanvasGroup *item = groupItem(group.id());
    if (!item)
        return;
    item->updateFromGroup(group);
    updateGroupMembers(group, oldGroup.locked == group.locked ? 3 : 7);
}

// The flags add up: 1 sets the group colour, 2 updates the transform and the links, 4 copies the
// group's lock to the members. refreshGroupGeometry passes 2 for a pure change of position.
// Members without an item are skipped, and the link repaint is flushed once after the loop.
void CanvasScenePrivate::updateGroupMembers(const Group &group, int flags)
{
    for (const quint32 fixtureId : group.fixtures) {
        CanvasFixture *item = fixtureItem(fixtureId);
        if (!item)
            continue;
        if (flags & 1)
            item->setGroupColour(group);
        if (flags & 2) {
            item->updateTransform();
            updateLinksOfFixture(fixtureId, item);
        }
        if (flags & 4) {
            if (group.locked)
                lockedGroupMembers.set(fixtureId);
            else
                lockedGroupMembers.reset(fixtureId);
            lockCacheDirty = true;
        }
    }
    flushLinkDirtyRect();
}

// Works on ids alone, so the members need no items yet. Ids beyond the slots are skipped because
// the bit vector ends there.
void CanvasScenePrivate::markGroupLocked(const Group &group, bool locked)
{
    for (const quint32 fixtureId : group.fixtures) {
        if (fixtureId >= FixtureSlots)
            continue;
        if (locked)
            lockedGroupMembers.set(fixtureId);
        else
            lockedGroupMembers.reset(fixtureId);
    }
    lockCacheDirty = true;
}

// The id must be below FixtureSlots, which the callers ensure. An empty slot is left as it is. The
// slot, the links, the waiting list, the lock bit and the selection bit are all cleared together,
// so none of them outlives the item.
void CanvasScenePrivate::dropFixtureItem(quint32 fixtureId)
{
    CanvasFixture *&slot = fixtureItems[fixtureId];
    if (!slot)
        return;
    forgetFixtureLinks(fixtureId);
    // The waiting list holds plain item pointers, so the item must come off it before it is
    // deleted.
    stopWaiting(slot);
    delete slot;
    slot = nullptr;
    if (lockedFixtures.test(fixtureId)) {
        lockedFixtures.reset(fixtureId);
        lockCacheDirty = true;
    }
    selectedFixtures.reset(fixtureId);
}

void CanvasScenePrivate::removeFixtureItem(const Fixture &fixture)
{
    const quint32 fixtureId = fixture.id();
    if (fixtureId >= FixtureSlots)
        return;
    // Needs the fixture object for its links and therefore runs before the item and the rest of
    // its entries are dropped.
    removeLinksFrom(fixture);
    dropFixtureItem(fixtureId);
    // A pending selection or deselection must not name a fixture that no longer exists, or one
    // created later under the same id would receive it.
    for (PendingSelection *pending : {&pendingSelect, &pendingDeselect}) {
        if (pending->array == FIXTURE_ARRAY_ID && pending->object == fixtureId)
            *pending = PendingSelection();
    }
}

void CanvasScenePrivate::removeLayerItem(const Layer &layer)
{
    const quint32 layerId = layer.id();
    if (CanvasLayer *item = layerItem(layerId)) {
        // The pointer is cleared before the item is deleted below, so that later visibility
        // updates do not compare with or use a deleted layer item.
        if (item == currentLayerItem)
            currentLayerItem = nullptr;
        // The fixture items on the layer go with it; their slots must not keep them.
        for (quint32 fixtureId = 0; fixtureId < FixtureSlots; ++fixtureId) {
            if (fixtureItems[fixtureId] && fixtureItems[fixtureId]->parentItem() == item)
                dropFixtureItem(fixtureId);
        }
        delete item;
        layerItems.erase(layerId);
    }
    // The waiting items stay in their slots, outside the scene, until they are removed or moved.
    waitingItems.erase(layerId);
}

// The members lose their GroupSelected state while the group's item can still be asked whether it
// was selected. The lock bits are cleared even if the group had no item, because markGroupLocked
// works from the ids.
void CanvasScenePrivate::removeGroupItem(const Group &group)
{
    const quint32 groupId = group.id();
    if (CanvasGroup *item = groupItem(groupId)) {
        if (item->isSelected()) {
            for (const quint32 fixtureId : group.fixtures) {
                if (CanvasFixture *fixture = fixtureItem(fixtureId))
                    fixture->clearState(CanvasFixture::GroupSelected);
            }
        }
        delete item;
        groupItems.erase(groupId);
    }
    if (group.locked)
        markGroupLocked(group, false);
    for (PendingSelection *pending : {&pendingSelect, &pendingDeselect}) {
        if (pending->array == GROUP_ARRAY_ID && pending->object == groupId)
            *pending = PendingSelection();
    }
}

// The order matters: new items first, then links between them, then removals and changes, and only
// then the steps that look at the result as a whole, such as visibility, group outlines and the
// tools. Groups are collected along the way and refreshed once at the end, however many of their
// fixtures changed.
void CanvasScenePrivate::handleFixtureChanges(const Archive::ArrayChangeSet &changes)
{
    if (committingDrag) {
        // Applied, less the drag's own objects, once the commit returns.
        deferredFixtureChanges.push_back(changes);
        return;
    }
    // Collects the groups whose outline may have changed. Ids outside the group slots are left
    // out.
    Bitvector touchedGroups(GroupSlots);
    const auto touch = [&touchedGroups](quint32 groupId) {
        if (groupId < GroupSlots)
            touchedGroups.set(groupId);
    };
    const auto change = Archive::ArrayChange<Fixture>::fromChangeSet(changes);
    for (const auto &fixture : change.added) {
        if (CanvasFixture *item = createFixtureItem(*fixture)) {
            updateFixtureErrorSeverity(*fixture, item);
            touch(fixture->groupId);
        }
    }
    // Links of new fixtures once all of them have items, and into them.
    Bitvector addedIds(FixtureSlots);
    for (const auto &fixture : change.added) {
        addLinksOfFixture(*fixture, true);
        if (fixture->id() < FixtureSlots)
            addedIds.set(fixture->id());
    }
    addLinksIntoFixtures(addedIds);
    for (const auto &fixture : change.removed) {
        removeFixtureItem(*fixture);
        touch(fixture->groupId);
    }
    // A gesture whose objects may be gone is abandoned.
    if (!change.removed.empty() &&
        (state == MovingSelection || state == CopyingSelection || state == MovingGroupAnchor ||
         state == PressedWithoutDrag))
        endInteraction();
    for (const auto &modification : change.changed) {
        updateFixtureItem(*modification.oldObject, *modification.newObject);
        // Both groups are marked: a fixture that moves from group 2 to group 5 changes the outline
        // of each.
        touch(modification.oldObject->groupId);
        touch(modification.newObject->groupId);
    }
    processPendingLinks();
    if (state != MirelMode) {
        updateLinkVisibility();
        updateGroupVisibility();
    }
    flushLinkDirtyRect();
    // Members are not updated again here, since the loops above have already brought their items
    // up to date.
    refreshGroupGeometry(touchedGroups, false);
    updateRotateSelectionAction();
    // The handle follows the fixtures it turns: a new angle, kept when they no longer agree. Its
    // own gesture keeps the angle it commits from.
    const bool handleDragged =
        rotateTool.state() == RotateTool::MovingAnchor || rotateTool.state() == RotateTool::Rotating;
    if (rotateTool.isVisible() && !handleDragged) {
        initialiseRotateToolFromSelection(false, true, false);
        invalidateAll();
    }
    // The topology mode's handles follow the fixtures.
    if (state == EditingTopology && topologyTool && topologyTool->isActive()) {
        for (const auto &fixture : change.removed)
            topologyTool->removeFixture(fixture->id());
        for (const auto &fixture : change.added)
            topologyTool->addFixture(fixture->id());
        for (const auto &modification : change.changed) {
            topologyTool->updateFixture(modification.newObject->id());
            // Changed links can make the tool's current selection refer to a connection that is
            // gone, so it is cleared.
            if (modification.oldObject->links != modification.newObject->links)
                topologyTool->clearSelection();
        }
    }
}

// Which of the two objects is present tells the kind of change: both mean an update, only the new
// one an addition, only the old one a removal.
void CanvasScenePrivate::handleGroupChanges(const Archive::ArrayChangeSet &changes)
{
    if (committingDrag) {
        deferredGroupChanges.push_back(changes);
        return;
    }
    for (const Archive::ArrayObjectChange &entry : changes) {
        const Group *newGroup = entry.newObject.as<Group>();
        const Group *oldGroup = entry.oldObject.as<Group>();
        if (newGroup && oldGroup)
            updateGroupItem(*oldGroup, *newGroup);
        else if (newGroup)
            createGroupItem(*newGroup);
        else if (oldGroup)
            removeGroupItem(*oldGroup);
    }
    updateRotateSelectionAction();
}

void CanvasScenePrivate::handleLayerChanges(const Archive::ArrayChangeSet &changes)
{
    for (const Archive::ArrayObjectChange &entry : changes) {
        const Layer *newLayer = entry.newObject.as<Layer>();
        const Layer *oldLayer = entry.oldObject.as<Layer>();
        if (newLayer && oldLayer)
            updateLayerItem(*oldLayer, *newLayer);
        else if (newLayer)
            createLayerItem(*newLayer);
        else if (oldLayer)
            removeLayerItem(*oldLayer);
    }
    // Runs after the loop because updateLayerItem applies just the layer's own flag. This pass
    // adds the exception for a hidden layer on which fixtures are being placed, and links and
    // groups then follow the new visibility.
    updateLayerVisibility();
    updateLinkVisibility();
    if (state != MirelMode)
        updateGroupVisibility();
}

// Finds the groups placed differently by the two presets and moves them with their members.
// Nothing is done unless both presets have a position part. Example: with groups 1, 3, 4 before
// and 2, 3, 4 after, groups 1 and 2 are passed over and 3 and 4 are compared.
void CanvasScenePrivate::handleCurrentPresetChange(const Preset *oldPreset, const Preset *preset)
{
    if (!oldPreset || !preset || committingDrag)
        return;
    if (!oldPreset->positionPreset || !preset->positionPreset)
        return;
    const auto &before = oldPreset->positionPreset->placements();
    const auto &after = preset->positionPreset->placements();
    Bitvector changed(GroupSlots);
    // Both maps are ordered by group id: walk them together; a group in only one is skipped.
    auto a = before.begin();
    auto b = after.begin();
    while (a != before.end() && b != after.end()) {
        if (a->first < b->first) {
            ++a;
        } else if (b->first < a->first) {
            ++b;
        } else {
            const GroupPlacement &x = a->second;
            const GroupPlacement &y = b->second;
            // Offsets and anchors are compared with a tolerance, so rounding differences cause no
            // refresh; the rotation has to match exactly.
            const bool same =
                fuzzyEqual(x.offset, y.offset) && fuzzyEqual(x.anchorPos, y.anchorPos) && x.rotation == y.rotation;
            if (!same && a->first < GroupSlots)
                changed.set(a->first);
            ++a;
            ++b;
        }
    }
    refreshGroupGeometry(changed, true);
}

// The id is kept even if the layer has no item yet. currentLayerItem is then null until
// createLayerItem makes the item and hands it to the painter.
void CanvasScenePrivate::setCurrentLayer(quint32 layerId)
{
    if (layerId == currentLayerId)
        return;
    currentLayerId = layerId;
    CanvasLayer *old = currentLayerItem;
    currentLayerItem = layerItem(layerId);
    // Both calls come after currentLayerItem has changed, because the visibility rule depends on
    // it: the former layer loses its dimmed display and the new one may gain it. A null item is
    // accepted.
    updateLayerItemVisibility(old);
    updateLayerItemVisibility(currentLayerItem);
    handLayerToPainter();
}

void CanvasScenePrivate::handLayerToPainter()
{
    if (fixturePainter)
        fixturePainter->setLayerItem(currentLayerItem, currentLayerId);
}

// A group is shown in display modes 0 and 1 as long as at least one member is visible: with
// members 3 and 8 and only 8 on a hidden layer it stays. The selection manager is locked around
// the whole loop, so every path has to reach the unlock at the end.
void CanvasScenePrivate::updateGroupVisibility()
{
    ZentavoSelectionManager *selection = ZentavoSelectionManager::instance();
    if (selection)
        selection->lock();
    const Bitvector &visibleFixtures = LayerCache::instance()->visibleFixtures();
    for (auto &[groupId, item] : groupItems) {
        bool visible = false;
        if (displayMode <= 1) {
            if (const Group *group = Archive::getObject(GROUP_ARRAY_ID, groupId).as<Group>()) {
                visible = std::any_of(group->fixtures.begin(), group->fixtures.end(),
                                      [&visibleFixtures](quint32 id) { return visibleFixtures.test(id); });
            }
        }
        // Read before setVisible changes it, so that only a group that is being hidden now gets
        // deselected.
        const bool wasVisible = item->isVisible();
        item->setVisible(visible);
        // Only a selected group is deselected: the manager's group call also clears selected fixtures.
        if (wasVisible && !visible && selection && selection->isSelected(ZentavoSelectionManager::Groups, groupId))
            selection->selectGroup(groupId, SelectionManager::Deselect);
    }
    if (selection)
        selection->unlock();
}

// A layer missing from the archive counts as hidden. The second branch also sets the opacity back
// to 1.0, which ends the dimming once placing is over or another layer is current.
void CanvasScenePrivate::updateLayerItemVisibility(CanvasLayer *item)
{
    if (!item)
        return;
    const Layer *layer = Archive::getObject(LAYER_ARRAY_ID, item->layerId()).as<Layer>();
    const bool visible = layer && layer->visible;
    const bool placing =
        state == AddingOfflineFixtures || state == AddingOnlineFixtures || state == AssociatingFixtures;
    if (!visible && placing && item == currentLayerItem) {
        // Fixtures being placed on a hidden layer stay in sight.
        item->setVisible(true);
        item->setOpacity(0.4);
    } else {
        item->setVisible(visible);
        item->setOpacity(1.0);
    }
}

void CanvasScenePrivate::updateLayerVisibility()
{
    for (const auto &[layerId, item] : layerItems)
        updateLayerItemVisibility(item);
}

// Recomputes the outlines of the given groups. withMembers is for changes that move a group as a
// whole, such as a new preset; callers that have already updated the fixtures pass false. An empty
// set returns early and saves a repaint of the whole scene.
void CanvasScenePrivate::refreshGroupGeometry(const Bitvector &groupIds, bool withMembers)
{
    if (groupIds.none())
        return;
    for (const quint32 groupId : groupIds) {
        CanvasGroup *item = groupItem(groupId);
        if (!item)
            continue;
        item->refreshGeometry();
        item->updateBounds();
        if (withMembers) {
            if (const Group *group = Archive::getObject(GROUP_ARRAY_ID, groupId).as<Group>())
                updateGroupMembers(*group, 2);
        }
    }
    invalidateAll();
}

// Brings the transforms, links and group outlines up to date for fixtures whose objects are not
// passed in. Groups come last because each is refreshed once, after all its listed members have
// moved. A negative group id is tested before the cast, which would turn it into a large positive
// number.
void CanvasScenePrivate::refreshFixtureGeometry(const Bitvector &fixtureIds)
{
    Bitvector groupIds(GroupSlots);
    for (const quint32 fixtureId : fixtureIds) {
        CanvasFixture *item = fixtureItem(fixtureId);
        if (!item)
            continue;
        item->updateTransform();
        updateLinksOfFixture(fixtureId, item);
        if (item->groupId() >= 0 && quint32(item->groupId()) < GroupSlots)
            groupIds.set(size_t(item->groupId()));
    }
    flushLinkDirtyRect();
    refreshGroupGeometry(groupIds, false);
}

// Compares each value with the stored one and does only the work that the difference calls for, so
// it can be run on every change of the properties. Repaint requests are gathered into one call at
// the end.
void CanvasScenePrivate::applyCanvasProperties(const CanvasProperties &properties)
{
    const double scale = properties.interpolated ? properties.pixelPitch : 1.0;
    bool changed = false;
    if (scale != pixelScale) {
        changed = true;
        pixelScale = scale;
        halfPixel = {scale / 2, scale / 2};
        // Item geometry depends on the pixel scale, so the items are refreshed for a new scale but
        // not for a new resolution.
        for (CanvasFixture *item : fixtureItems) {
            if (item)
                item->refreshGeometry();
        }
    }
    const QSize resolution = properties.capacity.resolution;
    if (resolution != canvasSize) {
        canvasSize = resolution;
        changed = true;
    }
    if (changed) {
        // With a pixel scale of 2.5 and a resolution of 400 x 200 the canvas measures 1000 x 500,
        // and the scene rectangle runs from (-1000, -500) with a size of 3000 x 1500.
        const double width = canvasSize.width() * pixelScale;
        const double height = canvasSize.height() * pixelScale;
        canvasRect = QRectF(0, 0, width, height);
        canvasPath = QPainterPath();
        canvasPath.addRect(canvasRect);
        // One canvas size beyond the canvas on every side.
        sceneRect = QRectF(-width, -height, 3 * width, 3 * height);
        scene->setSceneRect(sceneRect);
    }
    bool repaint = false;
    if (quint32(properties.gridSpacing) != gridSpacing) {
        gridSpacing = properties.gridSpacing;
        // A new spacing or colour needs a repaint only while the grid is shown.
        repaint = repaint || showGrid;
    }
    if (properties.gridColour != gridColour) {
        gridColour = properties.gridColour;
        repaint = repaint || showGrid;
    }
    if (properties.backgroundVisible != backgroundVisible) {
        backgroundVisible = properties.backgroundVisible;
        repaint = true;
    }
    if (properties.editsEnabled != editsEnabled) {
        editsEnabled = properties.editsEnabled;
        updateRotateSelectionAction();
    }
    if (properties.groupNamesVisible != groupNamesVisible) {
        groupNamesVisible = properties.groupNamesVisible;
        for (const auto &[groupId, item] : groupItems)
            item->setShowName(groupNamesVisible);
        // The name display can change through the project as well as through the menu action, so
        // the action's check mark is brought into line here.
        setDisplayActionChecked(ShowGroupNames, groupNamesVisible);
        repaint = true;
    }
    if (repaint)
        invalidateAll();
}

// Called for every preference that changes, so ids without a case are ignored. Showing the grid is
// the one setting here that alters the picture at once and therefore repaints.
void CanvasScenePrivate::handlePreferenceValueChange(unsigned id, const QVariant &value)
{
    switch (id) {
    case 2:
        fixtureSnapping = value.toBool();
        break;
    case 3:
        if (value.toBool() != showGrid) {
            showGrid = value.toBool();
            invalidateAll();
        }
        break;
    case 4:
        gridSnapping = value.toBool();
        break;
    case 5:
        selectionMode = value.toInt();
        break;
    default:
        break;
    }
}

// The previous layer model is disconnected first, so that only the latest one can change the
// current layer; null leaves none connected. The panel model is set on the CanvasFixture class and
// thus shared by its items, and a list of another type is passed on as null.
void CanvasScenePrivate::setPlatformConfiguration(AbstractPropertyModel *layerModel, QAbstractItemModel *panelList)
{
    disconnect(layerConnection);
    if (layerModel) {
        // Property 0 of the layer model is the layer new fixtures go to.
        layerConnection = connect(layerModel, &AbstractPropertyModel::valueChanged, this,
                                  [this](int property, const QVariant &value) {
                                      if (property == 0)
                                          setCurrentLayer(value.toUInt());
                                  });
    }
    CanvasFixture::setPanelModel(dynamic_cast<ItemModels::PanelModel *>(panelList));
}

// The old painter is disconnected so that its ghost link no longer causes repaints. A new painter
// is given the current layer at once, since it would otherwise learn of it only at the next layer
// change.
void CanvasScenePrivate::setFixturePainter(FixturePainter *painter)
{
    if (fixturePainter)
        disconnect(fixturePainter, &FixturePainter::ghostLinkChanged, this, &CanvasScenePrivate::invalidateGhostLink);
    fixturePainter = painter;
    if (painter)
        connect(painter, &FixturePainter::ghostLinkChanged, this, &CanvasScenePrivate::invalidateGhostLink);
    handLayerToPainter();
}

// Layers come first so that the fixtures find their parent items and need not go through the
// waiting list. Iterates over the committed state of each array.
void CanvasScenePrivate::createProjectItems()
{
    for (auto it = Archive::ConstArrayIterator::committed(LAYER_ARRAY_ID); it.next();) {
        if (const Layer *layer = it.object().as<Layer>())
            createLayerItem(*layer);
    }
    for (auto it = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); it.next();) {
        if (const Fixture *fixture = it.object().as<Fixture>())
            createFixtureItem(*fixture);
    }
    // A second pass, once both ends of every link have their items.
    for (auto it = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); it.next();) {
        if (const Fixture *fixture = it.object().as<Fixture>())
            addLinksOfFixture(*fixture, false);
    }
    for (auto it = Archive::ConstArrayIterator::committed(GROUP_ARRAY_ID); it.next();) {
        if (const Group *group = it.object().as<Group>())
            createGroupItem(*group);
    }
    updateLayerVisibility();
    updateLinkVisibility();
}

// Used by the destructor and by reset. After the items are deleted, everything that refers to them
// by pointer or id is emptied too, so nothing from one project carries over into the next.
void CanvasScenePrivate::clearItems()
{
    // Fixture items first: deleting one takes it out of its layer item.
    for (CanvasFixture *&item : fixtureItems) {
        delete item;
        item = nullptr;
    }
    for (auto &[groupId, item] : groupItems)
        delete item;
    groupItems.clear();
    for (auto &[layerId, item] : layerItems)
        delete item;
    layerItems.clear();
    currentLayerItem = nullptr;
    // Without this, setCurrentLayer would take an equal layer id in the next project for no change
    // and return early, leaving the current layer item null.
    currentLayerId = NoLayer;
    waitingItems.clear();
    links.clear();
    pendingLinks.clear();
    linkDirtyRect = QRectF(0, 0, 0, 0);
    selectedFixtures = Bitvector(FixtureSlots);
    lockedFixtures = Bitvector(FixtureSlots);
    lockedGroupMembers = Bitvector(FixtureSlots);
    lockCacheDirty = false;
    // A timer id of -1 means that none is running. A running drag timer is stopped because the
    // items it serves are gone.
    if (dragTimer != -1) {
        killTimer(dragTimer);
        dragTimer = -1;
    }
}

// The absolute value is needed because a view mirrored left to right has a negative m11: -2 still
// means a scale of 2. Only the first view counts, and without a view the scale is 1.
double CanvasScenePrivate::viewScale() const
{
    const QList<QGraphicsView *> views = scene->views();
    return views.isEmpty() ? 1.0 : std::abs(views.first()->transform().m11());
}

void CanvasScenePrivate::invalidateAll()
{
    scene->invalidate(scene->sceneRect(), QGraphicsScene::ItemLayer);
}

CanvasScene::CanvasScene(const ZentavoAppEngine &engine) : d(std::make_unique<CanvasScenePrivate>(*this, engine))
{
    // The option only selects the tree explicitly; without it the framework's default stays.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--enable_bsp_index")) ||
        arguments.contains(QStringLiteral("-enable_bsp_index")))
        setItemIndexMethod(QGraphicsScene::BspTreeIndex);
}

// The items go before the scene's own destruction, which would delete them under the tables.
CanvasScene::~CanvasScene()
{
    d.reset();
}

const ZentavoAppEngine &CanvasScene::engine() const
{
    return d->engine;
}

// A null definition leaves the current platform in place. The rotate action is updated last, after
// the rotation support and the features have been taken over.
void CanvasScene::setPlatform(const std::shared_ptr<const PlatformDefinition> &definition, bool variant)
{
    if (!definition)
        return;
    d->rotationSupport = int(definition->rotationSupport());
    d->rotateTool.setPlatformDefinition(*definition);
    d->setPlatformFeatures(definition->features);
    CanvasScenePrivate::updateDisplayActionsForPlatform(true, variant);
    d->updateRotateSelectionAction();
}

void CanvasScene::setPlatformConfiguration(AbstractPropertyModel *layerModel, QAbstractItemModel *panelList)
{
    d->setPlatformConfiguration(layerModel, panelList);
}

// Can be called again with other tools: the former active area is disconnected before the new one
// is stored. Null arguments are accepted and leave that tool unset.
void CanvasScene::attachTools(StateMachine *machine, EditTopologyTool *topologyTool, ArrayToolPropertyModel *arrayModel,
                              CanvasActiveArea *activeArea)
{
    d->topologyTool = topologyTool;
    d->arrayModel = arrayModel;
    if (d->activeArea)
        QObject::disconnect(d->activeArea, &CanvasActiveArea::geometryChanged, d.get(),
                            &CanvasScenePrivate::onActiveAreaGeometryChanged);
    d->activeArea = activeArea;
    d->stateMachine = machine;
    if (activeArea) {
        QObject::connect(activeArea, &CanvasActiveArea::geometryChanged, d.get(),
                         &CanvasScenePrivate::onActiveAreaGeometryChanged);
        // The signal reports later changes only, so the handler is called once by hand, with the
        // last known rectangle as the old one, to take over the present area.
        d->onActiveAreaGeometryChanged(d->activeAreaRect, activeArea->activeSceneRect());
    }
    // Comes last, so the tools are already stored when the mode states are built.
    if (machine)
        d->buildModeStates(*machine);
}

void CanvasScene::setFixtureTopology(const FixtureTopology *topology)
{
    // Only the pointer is kept, so the topology has to outlive its use by the scene or be replaced
    // through this method first.
    d->fixtureTopology = topology;
}

void CanvasScene::attachTopologyCorrections(FixtureTopologyCorrectionsTool *tool)
{
    d->setTopologyCorrections(tool);
}

void CanvasScene::setFixturePainter(FixturePainter *painter)
{
    d->setFixturePainter(painter);
}

// Builds the display of the open project. The canvas properties come first because the pixel scale
// and canvas size are the basis for the rest, and the configured fixtures come last because they
// mark items that must exist by then. Without an open database or canvas properties nothing is
// created.
void CanvasScene::reload()
{
    if (Archive::currentDatabaseId() == Archive::INVALID_ID)
        return;
    const auto *canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
    if (!canvas) {
        // Without its canvas the project has nothing the scene could place.
        logMessage(LogPriorities::Warning, "Canvas scene: the project has no canvas properties, nothing shown");
        return;
    }
    d->applyCanvasProperties(*canvas);
    if (const auto *profile = Archive::getObject(liveControlProfileRef).as<LiveControlProfile>())
        d->liveControlEnabled = profile->enabled;
    const auto *image = Archive::getObject(archiveImageDataRef).as<ArchiveImageData>();
    d->setBackgroundImage(canvas->backgroundPosition, image ? image->data : QByteArray(), canvas->backgroundScale);
    // A project without its state array has no video state: nothing is blanked.
    const bool hasStates = Archive::findArray(videoModeStateRef.arrayId) != nullptr;
    d->updateVideoBlanking(hasStates ? Archive::getObject(videoModeStateRef).as<VideoModeState>() : nullptr);
    d->createProjectItems();
    if (const auto *configured = Archive::getObject(configuredFixturesRef).as<ConfiguredFixtures>())
        d->applyConfiguredFixtures(*configured);
}

void CanvasScene::onBackgroundImageChanged(const Archive::ConstObjectPtr &oldImage,
                                           const Archive::ConstObjectPtr &newImage)
{
    const auto *image = newImage.as<ArchiveImageData>();
    if (!image)
        return;
    const auto *before = oldImage.as<ArchiveImageData>();
    // Equal data means that the picture on screen is still right, so the decoding is saved.
    if (before && before->data == image->data)
        return;
    const auto *canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
    if (!canvas)
        return;
    d->setBackgroundImage(canvas->backgroundPosition, image->data, canvas->backgroundScale);
}

void CanvasScene::onCanvasPropertiesChanged(const Archive::ConstObjectPtr &oldProperties,
                                            const Archive::ConstObjectPtr &newProperties)
{
    const auto *canvas = newProperties.as<CanvasProperties>();
    if (!canvas)
        return;
    d->applyCanvasProperties(*canvas);
    const auto *before = oldProperties.as<CanvasProperties>();
    // The picture is decoded again only if its scale or position changed, as the decoded rectangle
    // depends on both. Changing just the grid colour, for instance, stops here.
    if (before && before->backgroundScale == canvas->backgroundScale &&
        before->backgroundPosition == canvas->backgroundPosition)
        return;
    const auto *image = Archive::getObject(archiveImageDataRef).as<ArchiveImageData>();
    d->setBackgroundImage(canvas->backgroundPosition, image ? image->data : QByteArray(), canvas->backgroundScale);
}

void CanvasScene::projectClosed()
{
    d->reset();
}

void CanvasScene::retranslate()
{
    CanvasScenePrivate::retranslateDisplayActions();
    // Calls the tip function on top of the stack again, which yields the text in the new language.
    d->refreshStatusTip();
}

void CanvasScene::handleFixtureChanges(const Archive::ArrayChangeSet &changes)
{
    d->handleFixtureChanges(changes);
}

void CanvasScene::handleGroupChanges(const Archive::ArrayChangeSet &changes)
{
    d->handleGroupChanges(changes);
}

void CanvasScene::handleLayerChanges(const Archive::ArrayChangeSet &changes)
{
    d->handleLayerChanges(changes);
}

// The queue has to be filled here, because the private handler drops a preset change that arrives
// during a commit. The pair is stored as object pointers and cast to Preset only when it is
// applied.
void CanvasScene::handleCurrentPresetChange(const Archive::ConstObjectPtr &oldPreset,
                                            const Archive::ConstObjectPtr &preset)
{
    if (d->committingDrag) {
        d->deferredPresetChanges.emplace_back(oldPreset, preset);
        return;
    }
    d->handleCurrentPresetChange(oldPreset.as<Preset>(), preset.as<Preset>());
}

// Accepts the signed ids of callers that use a negative number for no fixture, and gives null for
// them as well as for ids beyond the slots.
CanvasFixture *CanvasScene::canvasFixture(qint32 fixtureId) const
{
    return fixtureId < 0 ? nullptr : d->fixtureItem(quint32(fixtureId));
}

CanvasGroup *CanvasScene::groupItem(quint32 groupId) const
{
    return d->groupItem(groupId);
}

CanvasLayer *CanvasScene::layerItem(quint32 layerId) const
{
    return d->layerItem(layerId);
}

AssociationCanvasItem *CanvasScene::fixtureItem(qint32 fixtureId) const
{
    return canvasFixture(fixtureId);
}

// Makes an item from a template and not from a project fixture. It gets no slot in the fixture
// table, so updates and clearItems do not look for it: a parent item deletes it along with itself,
// and without a parent the caller has to.
AssociationCanvasItem *CanvasScene::createFixtureItem(const FixTemplateKey &key, QGraphicsItem *parent)
{
    auto *item = new CanvasFixture(parent);
    item->setTemplate(key);
    item->setRearView(d->rearView);
    return item;
}

void CanvasScene::handleLiveControlProfileChange(const Archive::ObjectChangeSignal &change)
{
    d->handleLiveControlProfileChange(change);
}
