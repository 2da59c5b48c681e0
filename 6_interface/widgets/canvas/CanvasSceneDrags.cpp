// Drags of the selection on the canvas, their snapping to the grid, the canvas and the other
// fixtures, their commits as undoable commands, copy drags and the arrow-key moves.
//
// A drag never moves project objects: the geometry cache's preview carries it, and every 250 ms
// (and at the release) the offset accumulated since the last commit becomes one command; the
// preview offset then returns to zero, so the items stay where the user sees them. Every command
// of one drag carries the same merge id, so the undo stack keeps the drag as one step.
#include "widgets/canvas/CanvasScenePrivate.h"

#include "widgets/canvas/CanvasArrayTool.h"
#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasGroup.h"
#include "widgets/canvas/CanvasToolTip.h"
#include "widgets/dialogs/ZentavoMessageBox.h"
#include "widgets/main_window/MainWindow.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/tools/FixturePainter.h"
#include "command_helpers/FixtureSetSnapshot.h"
#include "command_helpers/StepCommitActions.h"
#include "commands/CommandExecutor.h"
#include "commands/FixtureDeletionCommands.h"
#include "commands/FixtureObjectEvents.h"
#include "commands/FixturePlacementCommands.h"
#include "commands/GroupCopyCommands.h"
#include "commands/GroupPropertyCommands.h"
#include "live_control/LiveControlTracker.h"
#include "models/ClipboardHelper.h"
#include "vortan_widgets/PositionUnitMapper.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectChangeSignal.h"
#include "vortan_core/Log.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QTimerEvent>

#include <chrono>
#include <cmath>

namespace {

constexpr int canvasDragsCommitMs = 250;

// A steady clock, because a change of the system time must not turn two clicks into a double click
// or part them.
qint64 canvasDragsMonotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ZentavoSelectionManager *canvasDragsSelection()
{
    return ZentavoSelectionManager::instance();
}

// The result has the asked number of bits even without a selection manager, so callers can combine
// and test it against other sets of that size.
Bitvector canvasDragsSelected(ZentavoSelectionManager::TypeId kind, size_t bits)
{
    ZentavoSelectionManager *selection = canvasDragsSelection();
    Bitvector ids = selection ? selection->selection(kind) : Bitvector(bits);
    ids.resize(bits);
    return ids;
}

qint32 canvasDragsKind()
{
    ZentavoSelectionManager *selection = canvasDragsSelection();
    return selection ? selection->currentKind() : ZentavoSelectionManager::NoKind;
}

// A selection of panels is dragged and nudged through its fixtures, so both kinds take the fixture
// path.
bool canvasDragsFixtureKind(qint32 kind)
{
    return kind == ZentavoSelectionManager::Fixtures || kind == ZentavoSelectionManager::Panels;
}

// The member fixtures of the groups (2200 bits).
Bitvector canvasDragsMembers(const Bitvector &groupIds)
{
    // Groups that no longer exist and member ids beyond the fixture slots are passed over, so the
    // set can be used as an index into the slots.
    Bitvector members(CanvasScenePrivate::FixtureSlots);
    for (const quint32 groupId : groupIds) {
        const Archive::ConstObjectPtr object = Archive::getObject(GROUP_ARRAY_ID, groupId);
        const auto *group = object.as<Group>();
        if (!group)
            continue;
        for (const quint32 fixtureId : group->fixtures) {
            if (fixtureId < CanvasScenePrivate::FixtureSlots)
                members.set(fixtureId);
        }
    }
    return members;
}

// Subtracting the image of the origin removes the translation, which must not act on a distance:
// with scale 2 and a shift of 50, the vector (3, 0) maps to 56 - 50 = 6.
QPointF canvasDragsMapVector(const QTransform &transform, const QPointF &vector)
{
    return transform.map(vector) - transform.map(QPointF());
}

// A grid spacing of 0 (a project may hold one) counts as 1: snapping and nudging never divide by
// zero or stand still.
double canvasDragsSpacing(quint32 spacing)
{
    return spacing == 0 ? 1.0 : double(spacing);
}

} // namespace

void CanvasScenePrivate::ClickCounter::registerPress(const QGraphicsSceneMouseEvent &event)
{
    registerPress(event.screenPos(), int(event.button()), canvasDragsMonotonicMs());
}

// Counts successive presses of one button at one place. With an interval of 400 ms, presses at 0,
// 300 and 600 ms count 1, 2, 3, as each is timed from the press before it; one at 1100 ms starts
// again at 1.
void CanvasScenePrivate::ClickCounter::registerPress(const QPoint &screen, int pressedButton, qint64 now)
{
    const QPoint moved = screen - screenPosition;
    // The reach is 2 screen pixels, across and down added together. Measuring from the first click
    // keeps a series of small shifts from drifting away unnoticed.
    if (pressedButton == button && std::abs(moved.x()) + std::abs(moved.y()) <= 2) {
        // The position stays that of the first click.
        count = now - time > QApplication::doubleClickInterval() ? 1 : count + 1;
        time = now;
        return;
    }
    button = pressedButton;
    screenPosition = screen;
    count = 1;
    time = now;
}

// Prepares a drag without starting it: moveDrag starts it once the pointer has gone far enough.
// dragLast is the place of the last commit and dragCurrent that of the last handled move; their
// difference is what the next command carries.
void CanvasScenePrivate::pressSelection(CanvasFixture *fixture, CanvasGroup *group, const QPointF &scenePos,
                                        const QPoint &screenPos)
{
    pressedFixture = fixture;
    pressedGroup = group;
    dragLast = scenePos;
    dragCurrent = scenePos;
    pressScreenPosition = screenPos;
    bool fixed = !editsEnabled || selectionContainsLocked();
    // The tracker is asked only while live control is on, and only groups can be held by it; a
    // fixture selection leaves the set empty.
    if (!fixed && liveControlEnabled) {
        const Bitvector groups = canvasDragsSelected(ZentavoSelectionManager::Groups, GroupSlots);
        fixed = groups.any() && LiveControlTracker::instance().isAnyGroupPositionControlled(groups);
    }
    if (fixed) {
        // moveDrag ignores this state, so the press can still count as a click but never moves
        // anything.
        setState(PressedWithoutDrag);
        return;
    }
    setState(MovingSelection);
    pushStatusTip([] { return tr("Hold Ctrl and drag to duplicate the selected fixtures"); });
    // Remembers that a tip is on the stack, so that exactly one of moveDrag, releaseDrag and
    // endInteraction pops it.
    dragTipPushed = true;
}

// The fixtures that move with the selection: the members when groups are selected, else the
// selected fixtures themselves.
Bitvector CanvasScenePrivate::draggedFixtureIds() const
{
    if (canvasDragsKind() == ZentavoSelectionManager::Groups)
        return canvasDragsMembers(canvasDragsSelected(ZentavoSelectionManager::Groups, GroupSlots));
    return canvasDragsSelected(ZentavoSelectionManager::Fixtures, FixtureSlots);
}

// One pointer move: past the start distance the drag is set up once, then each step is snapped,
// clamped to the scene and shown through the geometry cache's preview. No project object is moved
// here; commitDragStep and releaseDrag do that.
void CanvasScenePrivate::moveDrag(const QPointF &scenePos, const QPoint &screenPos, Qt::KeyboardModifiers modifiers)
{
    if (state != MovingSelection && state != CopyingSelection)
        return;
    CanvasGeometryCache &cache = CanvasGeometryCache::instance();
    const bool groups = canvasDragsKind() == ZentavoSelectionManager::Groups;
    if (!dragStarted) {
        // Measured in screen pixels, so the zoom does not matter. dragCurrent stays at the press
        // until the drag starts, so the first step covers the whole way and the items catch up
        // with the pointer.
        const QPoint travelled = screenPos - pressScreenPosition;
        if (travelled.manhattanLength() < QApplication::startDragDistance())
            return;
        dragStarted = true;
        if (dragTipPushed) {
            popStatusTip();
            dragTipPushed = false;
        }
        // Ctrl is read at this moment alone; pressing or letting go of it later does not change
        // the kind of drag. The copies are made and selected before the drag sets are read below,
        // so the drag carries the copies and the originals stay.
        if (modifiers & Qt::ControlModifier) {
            const bool copied = groups ? duplicateSelectedGroups() : duplicateSelectedFixtures();
            // Nothing was copied, so there is nothing to drag; the gesture ends here and further
            // moves do nothing.
            if (!copied) {
                endInteraction();
                return;
            }
            setState(CopyingSelection);
        } else {
            setMovingSet(draggedFixtureIds(), true);
        }
        // Kept for the whole drag, for updatePositionToolTipSide.
        pressedFixtureRotation = pressedFixture && pressedFixture->fixtureId() >= 0
            ? cache.fixtureRotation(quint32(pressedFixture->fixtureId()), true)
            : 0.0;
        // The ids tell the cache what the preview offset applies to. dragRect is the box around
        // them at the last committed place, against which the offset is clamped.
        if (groups) {
            cache.dragMode = CanvasGeometryCache::DragGroups;
            cache.dragIds = canvasDragsSelected(ZentavoSelectionManager::Groups, GroupSlots);
            dragRect = cache.groupsBoundingRect(cache.dragIds);
        } else {
            cache.dragMode = CanvasGeometryCache::DragFixtures;
            cache.dragIds = canvasDragsSelected(ZentavoSelectionManager::Fixtures, FixtureSlots);
            dragRect = cache.fixturesBoundingRect(cache.dragIds, true);
        }
    }
    QPointF step = scenePos - dragCurrent;
    const bool toggle = modifiers & Qt::AltModifier;
    if (groups && pressedGroup)
        snapGroupDrag(pressedGroup, step, toggle);
    else if (!groups && pressedFixture)
        snapFixtureDrag(pressedFixture, step, toggle);
    if (ClipboardHelper *clipboard = ClipboardHelper::instance())
        clipboard->movePasteOffset(step);
    // The snapped step may still leave the scene. This shortens it in place and returns the whole
    // offset since the last commit, which is what the cache expects.
    dragPreviewOffset = clampedDragDelta(step);
    cache.setDragOffset(dragPreviewOffset);
    if (groups) {
        updateGroupGeometry(cache.dragIds);
    } else {
        refreshFixtureGeometry(cache.dragIds);
        updateDragToolTip();
    }
    // A move is committed in steps while it runs; a copy drag makes its one command at the
    // release.
    if (state == MovingSelection)
        startDragTimer();
    clearPendingSelections();
    // Advances by the corrected step, not to the pointer, so the part that snapping held back is
    // in the next step. With a grid of 10 and an item at 0, the pointer at 4 moves nothing; at 6
    // the step is 6 and the item jumps to 10.
    dragCurrent += step;
}

// Returns the cache to its state without a drag. It commits nothing, so an offset not yet turned
// into a command is lost; releaseDrag therefore makes its command first.
void CanvasScenePrivate::endDragPreview()
{
    CanvasGeometryCache &cache = CanvasGeometryCache::instance();
    cache.dragMode = CanvasGeometryCache::DragNothing;
    cache.dragIds = Bitvector(FixtureSlots);
    cache.setDragOffset(QPointF(0, 0));
    dragPreviewOffset = QPointF(0, 0);
}

// Ends a drag or a rotation with its last command, then resets the gesture. The order matters:
// command, preview, execution, and the fields that making the command reads last.
void CanvasScenePrivate::releaseDrag()
{
    const bool copying = state == CopyingSelection;
    const bool groups = canvasDragsKind() == ZentavoSelectionManager::Groups;
    // Copied now because endDragPreview empties the cache's set, and a refused command still needs
    // the ids to redraw the items.
    const Bitvector previewIds = CanvasGeometryCache::instance().dragIds;
    // The command takes the preview's offset over first, which marks the dragged entries of the
    // geometry cache for recomputing: a refused command then shows them at their committed place.
    std::unique_ptr<ArchiveCommand> command = finishDrag();
    if (dragStarted)
        endDragPreview();
    bool refused = false;
    // Passes false: the preview is already over, so the changes of this commit reach the items in
    // the normal way.
    if (command)
        refused = !executeDragCommand(std::move(command), false);
    if (refused && previewIds.size() != 0) {
        // The items go back to the committed places.
        if (groups)
            updateGroupGeometry(previewIds);
        else
            refreshFixtureGeometry(previewIds);
    }
    setMovingSet(Bitvector(FixtureSlots), false);
    // A new merge id keeps the next drag a separate undo step. A press that never became a drag
    // used none.
    if (dragStarted)
        ++dragCommandId;
    dragToolTip->hide();
    dragStarted = false;
    if (dragTipPushed) {
        popStatusTip();
        dragTipPushed = false;
    }
    pressedFixture = nullptr;
    pressedGroup = nullptr;
    pressedAnchor = nullptr;
    pressedFixtureRotation = 0;
    setState(Idle);
    if (copying) {
        // A refused duplicate command would leave the copies outside the undo history: they go.
        if (refused)
            discardDragCopies();
        // Also emptied after success, since the copies then belong to the undo history and a later
        // endInteraction must not remove them.
        dragCopyFixtures = Bitvector(FixtureSlots);
        dragCopyGroups = Bitvector(GroupSlots);
    }
}

// Abandons the gesture without a last command: the offset since the last commit is dropped, while
// steps committed earlier stay. It may be called with nothing under way and then changes little.
void CanvasScenePrivate::endInteraction()
{
    if (dragStarted) {
        endDragPreview();
        dragToolTip->hide();
        dragStarted = false;
        // Steps committed before the gesture was abandoned do not merge with the next drag.
        ++dragCommandId;
    }
    // A timer left running would later try to commit a drag that is gone.
    if (dragTimer != -1) {
        killTimer(dragTimer);
        dragTimer = -1;
    }
    setMovingSet(Bitvector(FixtureSlots), false);
    if (dragTipPushed) {
        popStatusTip();
        dragTipPushed = false;
    }
    if (dragCopyFixtures.any() || dragCopyGroups.any()) {
        // The copies of an abandoned copy drag would stay outside the undo history. This may run
        // inside the delivery of a change set, where the project cannot be edited: they go once
        // the delivery is over.
        QMetaObject::invokeMethod(this, &CanvasScenePrivate::discardDragCopies, Qt::QueuedConnection);
    }
    pressedFixture = nullptr;
    pressedGroup = nullptr;
    pressedAnchor = nullptr;
    pressedFixtureRotation = 0;
    // The state is set only on a real change, so a call in the idle state does not enter it again.
    if (state != Idle)
        setState(Idle);
}

// Removes the copies of a copy drag that was not completed, outside the undo history. It runs
// directly after a refused command and queued after an abandoned gesture.
void CanvasScenePrivate::discardDragCopies()
{
    Bitvector fixtures = dragCopyFixtures;
    fixtures.resize(FixtureSlots);
    const Bitvector groups = dragCopyGroups;
    // Emptied before the removal starts, so a second call, such as one still queued, finds nothing
    // and returns.
    dragCopyFixtures = Bitvector(FixtureSlots);
    dragCopyGroups = Bitvector(GroupSlots);
    // Copied groups bring copied members, which have to go with them.
    fixtures |= canvasDragsMembers(groups);
    if (fixtures.none() && groups.none())
        return;
    // Announced before the transaction opens, while the objects are still in the project.
    sendFixturesRemoved(fixtures, groups);
    try {
        // Declared before the transaction, so it outlives it. Its actions run after the commit
        // alone: an exception on the way skips both.
        StepCommitActions afterCommit;
        Archive::EditTransaction transaction;
        FixtureSetSnapshot snapshot;
        FixtureSetSnapshot::remove(fixtures, snapshot);
        // Copies of groups without members are not taken with their last fixture.
        Bitvector remaining(GroupSlots);
        // Checked after the fixtures are removed, since a group may have gone together with its
        // last member; what is still found is removed here.
        for (const quint32 groupId : groups) {
            if (Archive::getObject(GROUP_ARRAY_ID, groupId).as<Group>())
                remaining.set(groupId);
        }
        if (remaining.any())
            removeGroups(remaining);
        transaction.commit();
        afterCommit.run();
    } catch (const Archive::archive_exception &failure) {
        // The failure ends in the log. The sets are already empty, so the removal is not tried
        // again.
        logMessage(LogPriorities::Error, "Canvas scene: removing the copies of an abandoned copy drag failed: %s",
                   failure.what());
    }
}

// Shortens delta so that the moved rectangle stays in the scene, and returns the part cut off.
// With the scene starting at 0, a left edge at 10 and a delta of -25, delta becomes -10 and the
// excess is -15.
QPointF CanvasScenePrivate::clampDeltaToScene(QPointF &delta, const QRectF &rect) const
{
    QPointF excess(0, 0);
    double dx = delta.x();
    if (sceneRect.left() > rect.left() + dx) {
        const double before = dx;
        dx = sceneRect.left() - rect.left();
        excess.setX(before - dx);
    }
    // Checked after the left side, so for a rectangle wider than the scene the right edge is the
    // one that ends up aligned.
    if (rect.right() + dx > sceneRect.right()) {
        const double before = dx;
        dx = sceneRect.right() - rect.right();
        excess.setX(before - dx);
    }
    double dy = delta.y();
    if (sceneRect.top() > rect.top() + dy) {
        const double before = dy;
        dy = sceneRect.top() - rect.top();
        excess.setY(before - dy);
    }
    if (rect.bottom() + dy > sceneRect.bottom()) {
        const double before = dy;
        dy = sceneRect.bottom() - rect.bottom();
        excess.setY(before - dy);
    }
    delta = QPointF(dx, dy);
    return excess;
}

// Limits the whole offset since the last commit and takes the excess off the step. With 30 already
// moved, a step of 20 and room for 40, the offset is 40 and the step shrinks to 10, so dragCurrent
// does not run ahead of the items.
QPointF CanvasScenePrivate::clampedDragDelta(QPointF &step) const
{
    QPointF offset = dragCurrent + step - dragLast;
    step -= clampDeltaToScene(offset, dragRect);
    return offset;
}

void CanvasScenePrivate::startDragTimer()
{
    // finishDrag stops the timer at each commit and the next move starts it again, so a pointer at
    // rest causes no further commands.
    if (dragTimer == -1)
        dragTimer = startTimer(canvasDragsCommitMs, Qt::CoarseTimer);
}

// Turns the offset since the last commit into a command and makes the current place the new base.
// Calling it twice without a move between gives null the second time, except in a copy drag.
std::unique_ptr<ArchiveCommand> CanvasScenePrivate::makeDragCommand()
{
    QPointF delta = dragCurrent - dragLast;
    clampDeltaToScene(delta, dragRect);
    dragLast = dragCurrent;
    // Moves along with the commit; otherwise the next clamp would measure from a place the items
    // have left.
    dragRect.translate(delta);
    // A copy drag needs its command even without an offset, because the copies already exist and
    // the command is what brings them into the undo history.
    if (delta == QPointF(0, 0) && state != CopyingSelection)
        return nullptr;
    CanvasGeometryCache::instance().setDragOffset(QPointF(0, 0));
    dragPreviewOffset = QPointF(0, 0);
    const qint32 kind = canvasDragsKind();
    if (kind == ZentavoSelectionManager::Groups) {
        const Bitvector groups = canvasDragsSelected(ZentavoSelectionManager::Groups, GroupSlots);
        // Noted for applyDeferredDragChanges, which uses them to tell the commit's own changes
        // from others. A group move counts its member fixtures as its own too.
        committedGroups = groups;
        committedFixtures = canvasDragsMembers(groups);
        if (state == CopyingSelection)
            return std::make_unique<DuplicateGroupsCommand>(dragCopyGroups.any() ? dragCopyGroups : groups, delta);
        return std::make_unique<SetGroupOffsetCommand>(groups, delta, dragCommandId);
    }
    if (canvasDragsFixtureKind(kind)) {
        const Bitvector fixtures = canvasDragsSelected(ZentavoSelectionManager::Fixtures, FixtureSlots);
        committedFixtures = fixtures;
        committedGroups = Bitvector(GroupSlots);
        if (state == CopyingSelection)
            return std::make_unique<DuplicateFixturesCommand>(dragCopyFixtures.any() ? dragCopyFixtures : fixtures,
                                                              delta);
        // The shared id lets the steps of one drag merge into one undo entry.
        return std::make_unique<MoveFixturesCommand>(fixtures, delta, dragCommandId);
    }
    return nullptr;
}

// Collects what is left to commit, for the timer and the release alike. A rotation goes before a
// drag, and null means there is nothing to execute.
std::unique_ptr<ArchiveCommand> CanvasScenePrivate::finishDrag()
{
    if (dragTimer != -1) {
        killTimer(dragTimer);
        dragTimer = -1;
    }
    const RotateTool::State rotation = rotateTool.state();
    if (rotation == RotateTool::MovingAnchor || rotation == RotateTool::Rotating)
        return makeRotateCommand();
    if (state == MovingSelection || state == CopyingSelection)
        return makeDragCommand();
    return nullptr;
}

void CanvasScenePrivate::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != dragTimer) {
        QObject::timerEvent(event);
        return;
    }
    commitDragStep();
}

// The commit while the button is still down. The drag goes on afterwards, so the state, the
// pressed items and the merge id stay as they are.
void CanvasScenePrivate::commitDragStep()
{
    const RotateTool::State rotation = rotateTool.state();
    const bool rotating = rotation == RotateTool::MovingAnchor || rotation == RotateTool::Rotating;
    std::unique_ptr<ArchiveCommand> command = finishDrag();
    if (!command)
        return;
    // A refused rotation step has its own way back; a refused move step needs no further call
    // here.
    if (!executeDragCommand(std::move(command), true) && rotating)
        rotationCommandRefused();
}

// Runs the command and returns whether the executor took it. With heldBack, the changes that
// arrive during the commit are set aside and applied afterwards, so the items under the pointer do
// not jump.
bool CanvasScenePrivate::executeDragCommand(std::unique_ptr<ArchiveCommand> command, bool heldBack)
{
    committingDrag = heldBack;
    executeCommand(command);
    // Lowered before the deferred changes are applied, since those go back through the ordinary
    // change handlers.
    committingDrag = false;
    // The executor empties the pointer when it takes the command; one it refused is deleted here.
    const bool taken = !command;
    command.reset();
    if (heldBack)
        applyDeferredDragChanges();
    return taken;
}

void CanvasScenePrivate::applyDeferredDragChanges()
{
    // Changes that came in while the commit ran (the commit's own and, through a nested event
    // loop such as an error box, those of other clients): the drag's own objects already show
    // their place; every other change is applied now.
    auto fixtureSets = std::move(deferredFixtureChanges);
    // The lists are moved into locals first: the handlers called below may cause new changes,
    // which must not alter a list being walked.
    auto groupSets = std::move(deferredGroupChanges);
    auto presetChanges = std::move(deferredPresetChanges);
    // A moved-from container has no promised content, so it is emptied explicitly.
    deferredFixtureChanges.clear();
    deferredGroupChanges.clear();
    deferredPresetChanges.clear();
    const auto others = [](const Archive::ArrayChangeSet &changes, const Bitvector &own) {
        Archive::ArrayChangeSet rest;
        // Example: the commit moved fixtures 3 and 4. Of a set that changes 3, 4 and 9, just 9 is
        // passed on; a removal of 4 would be passed on too, as it has no new object.
        for (const Archive::ArrayObjectChange &entry : changes) {
            // Only changes of the moved objects are the commit's; additions and removals never are.
            const bool ownObject = own.test(entry.objectId) && entry.newObject && entry.oldObject;
            if (!ownObject)
                rest.insert(entry);
        }
        return rest;
    };
    for (const Archive::ArrayChangeSet &changes : fixtureSets) {
        const Archive::ArrayChangeSet rest = others(changes, committedFixtures);
        if (!rest.empty())
            handleFixtureChanges(rest);
    }
    for (const Archive::ArrayChangeSet &changes : groupSets) {
        const Archive::ArrayChangeSet rest = others(changes, committedGroups);
        if (!rest.empty())
            handleGroupChanges(rest);
    }
    // Preset changes are not filtered, as they carry no ids to compare.
    for (const auto &[oldPreset, preset] : presetChanges)
        handleCurrentPresetChange(oldPreset.as<Preset>(), preset.as<Preset>());
}

void CanvasScenePrivate::setMovingSet(const Bitvector &fixtureIds, bool on)
{
    // Switching off ignores the ids passed and clears the whole set.
    setDraggedFixtures(on ? fixtureIds : Bitvector(FixtureSlots));
}

// Makes and selects the copies a Ctrl drag carries, and moves the press over to the copy. Returns
// false after an error, which is shown, or when nothing was copied, which is silent; moveDrag then
// ends the gesture.
bool CanvasScenePrivate::duplicateSelectedFixtures()
{
    const Bitvector fixtures = canvasDragsSelected(ZentavoSelectionManager::Fixtures, FixtureSlots);
    // Goes in as the pressed fixture's id, or as the invalid id without one, and is read again
    // after the call to find the item the drag holds from then on.
    quint32 focus = pressedFixture && pressedFixture->fixtureId() >= 0 ? quint32(pressedFixture->fixtureId())
                                                                       : Archive::INVALID_OBJECT;
    const CopyResult copies = createFixtureDuplicates(fixtures, focus);
    if (!copies) {
        ZentavoMessageBox::critical(MainWindow::instance(), tr("Duplicate Fixtures"), copies.error());
        return false;
    }
    if (copies.value().none())
        return false;
    // Kept so that the copies can be removed if the drag is abandoned or its command refused.
    dragCopyFixtures = copies.value();
    dragCopyFixtures.resize(FixtureSlots);
    // The later steps of the drag read the selection, so it has to name the copies before the drag
    // goes on.
    if (ZentavoSelectionManager *selection = canvasDragsSelection())
        selection->selectFixtures(copies.value(), SelectionManager::SelectionFlags(5));
    // The copies' items come with the change set of the duplication.
    pressedFixture = focus < FixtureSlots ? fixtureItem(focus) : nullptr;
    return true;
}

// The group counterpart of duplicateSelectedFixtures, with the same results and the same hand-over
// of the pressed item; here -1 stands for no pressed group.
bool CanvasScenePrivate::duplicateSelectedGroups()
{
    const Bitvector groups = canvasDragsSelected(ZentavoSelectionManager::Groups, GroupSlots);
    int primary = pressedGroup ? pressedGroup->groupId() : -1;
    const CopyResult copies = duplicateGroups(groups, primary);
    if (!copies) {
        ZentavoMessageBox::critical(MainWindow::instance(), tr("Duplicate Groups"), copies.error());
        return false;
    }
    if (copies.value().none())
        return false;
    dragCopyGroups = copies.value();
    dragCopyGroups.resize(GroupSlots);
    if (ZentavoSelectionManager *selection = canvasDragsSelection())
        selection->selectGroups(copies.value(), SelectionManager::SelectionFlags(5));
    pressedGroup = primary >= 0 ? groupItem(quint32(primary)) : nullptr;
    return true;
}

// Follows the pressed fixture, so a drag without one leaves the tip as it is.
void CanvasScenePrivate::updateDragToolTip()
{
    if (!pressedFixture)
        return;
    const QPointF corner = pressedFixture->mapToScene(pressedFixture->rect().topLeft());
    dragToolTip->setPos(corner);
    // The fixture's own position: its local origin (the centre of its first pixel, about which it
    // turns) less half a pixel, whatever its rotation.
    const QPointF position = pressedFixture->mapToScene(QPointF(0, 0)) - QPointF(halfPixel[0], halfPixel[1]);
    dragToolTip->setText(PositionUnitMapper::formatPosition(position));
    updatePositionToolTipSide();
    dragToolTip->show();
}

void CanvasScenePrivate::updatePositionToolTipSide()
{
    int corner = rearView ? 1 : 0;
    const bool dragging = state == MovingSelection || state == CopyingSelection;
    // A fixture turned by more than 90 degrees has its own top-left corner on its lower side, so
    // the tip changes to another side. In the front view 120 degrees gives corner 3, while exactly
    // 90 keeps corner 0.
    if (dragging && pressedFixture && (pressedFixtureRotation > 90 || pressedFixtureRotation < -90))
        corner = rearView ? 2 : 3;
    dragToolTip->setCorner(corner);
}

// Rounds the place reached, not the distance, so an item off the grid lands on it. With a step of
// 10, origin 3 and delta 9, the place 12 goes to 10 and delta becomes 7. Without grid snapping the
// step is one canvas pixel.
void CanvasScenePrivate::snapToGrid(const QPointF &origin, QPointF &delta) const
{
    const double step = pixelScale * (gridSnapping ? canvasDragsSpacing(gridSpacing) : 1.0);
    const auto snap = [step](double o, double d) { return std::trunc((o + d) / step + 0.5) * step - o; };
    delta = QPointF(snap(origin.x(), delta.x()), snap(origin.y(), delta.y()));
}

// `rect` must already be moved by deltaIn; deltaOut then becomes deltaIn plus the gap to the
// target. With deltaIn 7, a left edge at 98, a target edge at 100 and a distance of 5, the result
// is 9. Axes that do not snap keep their value.
void CanvasScenePrivate::snapEdges(const QRectF &rect, int edges, const QRectF &target, const QPointF &deltaIn,
                                   QPointF &deltaOut, double distance, bool &snappedX, bool &snappedY)
{
    // The flag carries over between targets: the first one that snaps an axis decides it, and
    // later ones leave it alone.
    if (!snappedX) {
        bool snapped = false;
        // Each edge is compared with both sides of the target, so rectangles can line up or sit
        // side by side.
        if (edges & 2) {
            if (std::abs(rect.left() - target.left()) <= distance) {
                deltaOut.setX(target.left() - rect.left() + deltaIn.x());
                snapped = true;
            } else if (std::abs(rect.left() - target.right()) <= distance) {
                deltaOut.setX(target.right() - rect.left() + deltaIn.x());
                snapped = true;
            }
        }
        // The right edge is tried too, and wins when both snap.
        if (edges & 8) {
            if (std::abs(rect.right() - target.left()) <= distance) {
                deltaOut.setX(target.left() - rect.right() + deltaIn.x());
                snapped = true;
            } else if (std::abs(rect.right() - target.right()) <= distance) {
                deltaOut.setX(target.right() - rect.right() + deltaIn.x());
                snapped = true;
            }
        }
        snappedX = snapped;
    }
    // The same for top (1) and bottom (4), where the bottom edge wins when both snap.
    if (!snappedY) {
        bool snapped = false;
        if (edges & 1) {
            if (std::abs(rect.top() - target.top()) <= distance) {
                deltaOut.setY(target.top() - rect.top() + deltaIn.y());
                snapped = true;
            } else if (std::abs(rect.top() - target.bottom()) <= distance) {
                deltaOut.setY(target.bottom() - rect.top() + deltaIn.y());
                snapped = true;
            }
        }
        if (edges & 4) {
            if (std::abs(rect.bottom() - target.top()) <= distance) {
                deltaOut.setY(target.top() - rect.bottom() + deltaIn.y());
                snapped = true;
            } else if (std::abs(rect.bottom() - target.bottom()) <= distance) {
                deltaOut.setY(target.bottom() - rect.bottom() + deltaIn.y());
                snapped = true;
            }
        }
        snappedY = snapped;
    }
}

double CanvasScenePrivate::snapDistance() const
{
    // Five units on screen at any zoom: at a view scale of 2 this is 2.5 scene units.
    return 5.0 / viewScale();
}

double CanvasScenePrivate::snapToRect(const QRectF &rect, int edges, const QRectF &target, QPointF &delta,
                                      bool &snappedX, bool &snappedY) const
{
    const double distance = snapDistance();
    // A copy, because delta is also the output. If both were one object and the left and right
    // edges both snapped, the second correction would be added to the first.
    const QPointF deltaIn = delta;
    snapEdges(rect, edges, target, deltaIn, delta, distance, snappedX, snappedY);
    return distance;
}

void CanvasScenePrivate::snapToCanvas(const QRectF &rect, int edges, QPointF &delta, bool &snappedX,
                                      bool &snappedY) const
{
    snapToRect(rect, edges, canvasRect, delta, snappedX, snappedY);
}

void CanvasScenePrivate::snapToArrayPreview(const QRectF &rect, int edges, QPointF &delta, bool &snappedX,
                                            bool &snappedY) const
{
    const auto *tool = fixturePainter ? qobject_cast<const CanvasArrayTool *>(fixturePainter->arrayTool()) : nullptr;
    if (!tool)
        return;
    const QRectF outline = tool->outline();
    const double distance = snapDistance();
    // Covers the rectangle before and after the step, widened by the snap distance, so an outline
    // far from the path is not considered.
    const QRectF area = (rect | rect.translated(-delta)).adjusted(-distance, -distance, distance, distance);
    if (outline.isValid() && area.intersects(outline))
        snapToRect(rect, edges, outline, delta, snappedX, snappedY);
}

// Snaps in scene axes, as the active area needs. Items come topmost first, so where several are in
// reach the upper one decides an axis.
void CanvasScenePrivate::snapToFixtures(const QRectF &rect, QPointF &delta, bool &snappedX, bool &snappedY,
                                        const ItemFilter &filter) const
{
    const double distance = snapDistance();
    const QRectF area = rect.united(rect.translated(-delta)).adjusted(-distance, -distance, distance, distance);
    // Fixed for the whole loop, so a snap on one axis does not shift the base for the next item.
    const QPointF deltaIn = delta;
    const QList<QGraphicsItem *> found =
        scene->items(QPolygonF(area), Qt::IntersectsItemBoundingRect, Qt::DescendingOrder);
    for (QGraphicsItem *item : found) {
        if (snappedX && snappedY)
            return;
        if (item->type() != CanvasFixture::Type || (filter && !filter(item)))
            continue;
        // The box around the item in scene axes; a turned fixture therefore offers its enclosing
        // rectangle, not its slanted sides.
        const QRectF target = item->mapRectToScene(item->boundingRect());
        snapEdges(rect, AllEdges, target, deltaIn, delta, distance, snappedX, snappedY);
    }
}

// Snaps in the axes of the dragged item, so that turned fixtures meet along their own edges. The
// delta is taken into that frame, corrected there and taken back; `localRect` must already contain
// it.
void CanvasScenePrivate::snapToFixturesTransformed(const QRectF &localRect, const QPolygonF &area,
                                                   const QTransform &transform, QPointF &delta, bool &snappedX,
                                                   bool &snappedY, const ItemFilter &filter) const
{
    bool invertible = false;
    const QTransform inverse = transform.inverted(&invertible);
    // Without an inverse there is no such frame, and delta keeps the value it came with.
    if (!invertible)
        return;
    const double distance = snapDistance();
    const QPointF deltaIn = canvasDragsMapVector(inverse, delta);
    QPointF deltaOut = deltaIn;
    const QList<QGraphicsItem *> found = scene->items(area, Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem *item : found) {
        if (snappedX && snappedY)
            break;
        if (item->type() != CanvasFixture::Type || (filter && !filter(item)))
            continue;
        // Qt applies the left factor first: from the other item to the scene, then into the
        // dragged item's frame.
        const QRectF target = (item->sceneTransform() * inverse).mapRect(item->boundingRect());
        snapEdges(localRect, AllEdges, target, deltaIn, deltaOut, distance, snappedX, snappedY);
    }
    // Mapped back only after a snap, so that rounding in the two transforms does not disturb a
    // place the grid has set.
    if (deltaOut != deltaIn)
        delta = canvasDragsMapVector(transform, deltaOut);
}

void CanvasScenePrivate::snapFixtureDrag(CanvasFixture *item, QPointF &delta, bool toggle) const
{
    if (item)
        snapItemDrag(*item, item->rect(), delta, toggle);
}

// Tries the grid first, then the array preview, the canvas and the other fixtures. A later snap
// replaces the grid's result on its axis, and an axis once snapped is closed to those after it.
void CanvasScenePrivate::snapItemDrag(const QGraphicsItem &item, const QRectF &rect, QPointF &delta, bool toggle) const
{
    // The same position the drag tool tip shows, so the grid is met by the numbers the user reads.
    const QPointF origin = item.mapToScene(QPointF(0, 0)) - QPointF(halfPixel[0], halfPixel[1]);
    snapToGrid(origin, delta);
    // Alt inverts the preference of snapping to fixtures.
    if (toggle == fixtureSnapping)
        return;
    const QTransform transform = item.sceneTransform();
    const QTransform inverse = transform.inverted();
    // The item being placed is not part of the selection, so it snaps by its own outline.
    const bool placement = fixturePainter && fixturePainter->ghost() == &item;
    QRectF local = rect;
    if (!placement) {
        const Bitvector selected = canvasDragsSelected(ZentavoSelectionManager::Fixtures, FixtureSlots);
        for (const quint32 fixtureId : selected) {
            const CanvasFixture *other = fixtureItem(fixtureId);
            // Joins the other selected fixtures, expressed in this item's frame, so the outer
            // edges of the whole selection snap to fixtures.
            if (other && other != &item)
                local |= inverse.mapRect(other->mapRectToScene(other->rect()));
        }
    }
    // The edge tests expect a rectangle already moved, so the grid's result is added first.
    local.translate(canvasDragsMapVector(inverse, delta));
    const double distance = snapDistance();
    const QRectF moved = item.mapRectToScene(rect).translated(delta);
    const QPolygonF area = transform.map(QPolygonF(local.adjusted(-distance, -distance, distance, distance)));
    bool snappedX = false;
    bool snappedY = false;
    snapToArrayPreview(moved, AllEdges, delta, snappedX, snappedY);
    if (!(snappedX && snappedY))
        snapToCanvas(moved, AllEdges, delta, snappedX, snappedY);
    if (snappedX && snappedY)
        return;
    // Keeps what is being dragged from snapping to itself. When neither placing nor dragging, the
    // filter stays empty and every fixture item counts.
    ItemFilter filter;
    const bool dragging = state == MovingSelection || state == CopyingSelection;
    if (placement) {
        const QGraphicsItem *ghost = fixturePainter->ghost();
        filter = [ghost](const QGraphicsItem *candidate) { return candidate != ghost; };
    } else if (dragging) {
        const Bitvector selected = canvasDragsSelected(ZentavoSelectionManager::Fixtures, FixtureSlots);
        filter = [selected](const QGraphicsItem *candidate) {
            if (candidate->isSelected())
                return false;
            // Items without a fixture id stay possible targets. The cast relies on the item type
            // being tested before the filter is called.
            const qint32 id = static_cast<const CanvasFixture *>(candidate)->fixtureId();
            return id < 0 || !selected.test(quint32(id));
        };
    }
    snapToFixturesTransformed(local, area, transform, delta, snappedX, snappedY, filter);
}

// Like snapItemDrag, but the grid rounds the group's offset instead of a position, and the edges
// are those of the box around its members.
void CanvasScenePrivate::snapGroupDrag(CanvasGroup *item, QPointF &delta, bool toggle) const
{
    if (!item || item->groupId() < 0)
        return;
    const auto groupId = quint32(item->groupId());
    const CanvasGeometryCache &cache = CanvasGeometryCache::instance();
    // The preset holds the committed offset and the preview the rest, so their sum is the offset
    // the user sees. Without a position preset the preview alone counts.
    QPointF origin = dragPreviewOffset;
    const Archive::ConstObjectPtr presetObject = Archive::getObject(editPresetRef);
    if (const auto *preset = presetObject.as<Preset>(); preset && preset->positionPreset)
        origin += preset->positionPreset->groupPlacement(groupId).offset;
    snapToGrid(origin, delta);
    if (toggle == fixtureSnapping)
        return;
    const Bitvector members = canvasDragsMembers(makeBitvector(GroupSlots, groupId));
    const QTransform transform = cache.groupTransform(groupId);
    QRectF local = cache.fixturesBoundingRect(members, false);
    local.translate(canvasDragsMapVector(transform.inverted(), delta));
    const QRectF moved = item->mapRectToScene(item->boundingRect()).translated(delta);
    bool snappedX = false;
    bool snappedY = false;
    snapToCanvas(moved, AllEdges, delta, snappedX, snappedY);
    if (snappedX && snappedY)
        return;
    // The group's own members move with it, so they are no targets.
    const ItemFilter filter = [members](const QGraphicsItem *candidate) {
        const qint32 id = static_cast<const CanvasFixture *>(candidate)->fixtureId();
        return id < 0 || !members.test(quint32(id));
    };
    snapToFixturesTransformed(local, QPolygonF(moved), transform, delta, snappedX, snappedY, filter);
}

// Returns how far the ghost has to move to bring its centre to the point, after snapping; the
// ghost itself is not moved here. Without a ghost the result is zero.
QPointF CanvasScenePrivate::snapPlacementItem(const QPointF &point, Qt::KeyboardModifiers modifiers) const
{
    const QGraphicsRectItem *ghost = fixturePainter ? fixturePainter->ghost() : nullptr;
    if (!ghost)
        return QPointF();
    QPointF delta = point - ghost->mapToScene(ghost->rect().center());
    snapItemDrag(*ghost, ghost->rect(), delta, modifiers & Qt::AltModifier);
    return delta;
}

void CanvasScenePrivate::commitGroupAnchorMove(quint32 groupId, const QPointF &position)
{
    std::unique_ptr<ArchiveCommand> command = std::make_unique<SetGroupAnchorPosCommand>(groupId, position);
    executeCommand(command);
}

// True means the key is used up. A locked or live-controlled selection returns true without
// moving, so the key does nothing else; false leaves it to the caller.
bool CanvasScenePrivate::handleArrowKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (selectionContainsLocked())
        return true;
    if (state != Idle)
        return false;
    const qint32 kind = canvasDragsKind();
    if (liveControlEnabled && kind == ZentavoSelectionManager::Groups &&
        LiveControlTracker::instance().isAnyGroupPositionControlled(
            canvasDragsSelected(ZentavoSelectionManager::Groups, GroupSlots)))
        return true;
    // An arrow moves by one grid spacing whether or not grid snapping is on, and with Shift by one
    // canvas pixel: at a pixel scale of 10 and a spacing of 16, that is 160 or 10 scene units.
    const double s = pixelScale * ((modifiers & Qt::ShiftModifier) ? 1.0 : canvasDragsSpacing(gridSpacing));
    QPointF delta;
    switch (key) {
    case Qt::Key_Left:
        delta = QPointF(-s, 0);
        break;
    case Qt::Key_Up:
        delta = QPointF(0, -s);
        break;
    case Qt::Key_Right:
        delta = QPointF(s, 0);
        break;
    case Qt::Key_Down:
        delta = QPointF(0, s);
        break;
    default:
        return false;
    }
    // The commands get NoMergeId instead of dragCommandId, which keeps a nudge out of the merged
    // step of a drag.
    std::unique_ptr<ArchiveCommand> command;
    if (kind == ZentavoSelectionManager::Groups)
        command = std::make_unique<SetGroupOffsetCommand>(
            canvasDragsSelected(ZentavoSelectionManager::Groups, GroupSlots), delta, NoMergeId);
    else if (canvasDragsFixtureKind(kind))
        command = std::make_unique<MoveFixturesCommand>(
            canvasDragsSelected(ZentavoSelectionManager::Fixtures, FixtureSlots), delta, NoMergeId);
    else
        return false;
    executeCommand(command);
    return true;
}

void CanvasScenePrivate::handleLiveControlProfileChange(const Archive::ObjectChangeSignal &change)
{
    // A change without a profile leaves the flag as it was. A drag reads the flag at its press, so
    // a change in the middle of one counts from the next press on.
    if (const auto *profile = change.newObject.as<LiveControlProfile>())
        liveControlEnabled = profile->enabled;
}
