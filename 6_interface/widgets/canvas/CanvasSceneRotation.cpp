// Rotation of the selection on the canvas: when the rotate handle shows and what anchor and angle
// it starts from, the preview of its angle on the fixtures through the geometry cache, and the
// undoable rotations that commit it, at most every 250 ms while the handle moves and once more at
// its release, all of one gesture under one merge id.
#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasScenePrivate.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/CommandExecutor.h"
#include "commands/FixturePlacementCommands.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QGraphicsScene>

void CanvasScenePrivate::connectRotateTool()
{
    connect(&rotateTool, &RotateTool::stateChanged, this, &CanvasScenePrivate::rotateToolStateChanged);
    connect(&rotateTool, &RotateTool::anchorPosChanged, this, &CanvasScenePrivate::updateRotationAnchor);
    connect(&rotateTool, &RotateTool::angleChanged, this, &CanvasScenePrivate::updateRotationOfSelection);
    connect(&rotateTool, &RotateTool::editingAngleFinished, this, &CanvasScenePrivate::commitRotationOfSelection);
}

void CanvasScenePrivate::setRotationToolVisible(bool visible)
{
    if (visible == rotateTool.isVisible())
        return;
    rotateTool.setVisible(visible);
    if (visible) {
        initialiseRotateToolFromSelection(true, true, true);
    } else {
        // A hidden handle gets no release: a drag of it ends here.
        rotateTool.reset();
    }
    invalidateAll();
}

Bitvector CanvasScenePrivate::rotationSelection() const
{
    const ZentavoSelectionManager *selection = ZentavoSelectionManager::instance();
    return selection ? selection->fixturesOfCurrentKind() : Bitvector();
}

void CanvasScenePrivate::initialiseRotateToolFromSelection(bool anchor, bool angle, bool force)
{
    initialiseRotateTool(rotationSelection(), anchor, angle, force);
}

void CanvasScenePrivate::initialiseRotateTool(const Bitvector &fixtureIds, bool anchor, bool angle, bool force)
{
    if (fixtureIds.size() == 0)
        return;
    if (anchor)
        rotateTool.setAnchorPos(CanvasGeometryCache::instance().fixturesBoundingRect(fixtureIds, true).center());
    if (!angle)
        return;
    // The scene sets the angle itself: no angleChanged may come back as a rotation.
    const bool blocked = rotateTool.blockSignals(true);
    bool first = true;
    bool agree = true;
    for (const quint32 fixtureId : fixtureIds) {
        const Fixture *fixture = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>();
        if (!fixture)
            continue;
        if (first) {
            committedAngle = fixture->rotation;
            first = false;
        } else if (!(fixture->rotation == committedAngle)) {
            // Also a NaN: the rotations differ.
            committedAngle = 0;
            agree = false;
            break;
        }
    }
    rotationsDiffer = !agree;
    if (agree || force)
        rotateTool.setAngle(committedAngle);
    rotateTool.blockSignals(blocked);
}

void CanvasScenePrivate::updateRotationAnchor(const QPointF &anchor)
{
    CanvasGeometryCache::instance().rotationPivot = anchor;
}

void CanvasScenePrivate::rotateToolStateChanged(RotateTool::State oldState, RotateTool::State newState)
{
    CanvasGeometryCache &cache = CanvasGeometryCache::instance();
    if (newState == RotateTool::Rotating) {
        if (rotationSupport == 2) {
            pushStatusTip([] { return tr("Hold Shift for 1%1 precision").arg(QStringLiteral("°")); });
            rotationTipPushed = true;
        }
        // The canvas's fixture slots of the selection.
        Bitvector turned(FixtureSlots);
        for (const quint32 fixtureId : rotationSelection()) {
            if (fixtureId < FixtureSlots)
                turned.set(fixtureId);
        }
        setDraggedFixtures(turned);
        cache.rotationPivot = rotateTool.anchorPos();
        cache.dragMode = CanvasGeometryCache::DragFixtures;
        cache.dragIds = turned;
        currentAngle = rotateTool.angle();
        // Fixtures standing at different angles have no common angle: the gesture turns them from
        // where the handle stands, so its first step does not jump by the handle's angle.
        if (rotationsDiffer)
            committedAngle = currentAngle;
    } else if (oldState == RotateTool::Rotating) {
        // The preview ends while the dragged entries are still marked, so they are recomputed
        // without it.
        cache.setDragRotation(0);
        const Bitvector turned = draggedFixtures;
        cache.dragMode = CanvasGeometryCache::DragNothing;
        cache.dragIds = Bitvector(FixtureSlots);
        setDraggedFixtures(Bitvector(FixtureSlots));
        refreshFixtureGeometry(turned);
        if (rotationTipPushed)
            popStatusTip();
        rotationTipPushed = false;
    }
    invalidateAll();
}

void CanvasScenePrivate::updateRotationOfSelection(double angle)
{
    currentAngle = angle;
    // Only a drag of the handle turns the fixtures; an angle set otherwise (a platform that turns
    // by quarter turns rounding it) previews nothing.
    if (rotateTool.state() != RotateTool::Rotating)
        return;
    CanvasGeometryCache::instance().setDragRotation(currentAngle - committedAngle);
    refreshFixtureGeometry(draggedFixtures);
    startDragTimer();
}

std::unique_ptr<ArchiveCommand> CanvasScenePrivate::makeRotateCommand()
{
    const double from = committedAngle;
    const double to = currentAngle;
    committedAngle = to;
    rotationCommitFrom = from;
    if (to - from == 0 || draggedFixtures.none())
        return nullptr;
    CanvasGeometryCache::instance().setDragRotation(0);
    return std::make_unique<RotateFixturesAboutPointCommand>(draggedFixtures, to - from, rotateTool.anchorPos(),
                                                             dragCommandId);
}

void CanvasScenePrivate::rotationCommandRefused()
{
    // The fixtures stay where the last accepted command put them; the next step previews from
    // there.
    committedAngle = rotationCommitFrom;
    CanvasGeometryCache::instance().setDragRotation(currentAngle - committedAngle);
    refreshFixtureGeometry(draggedFixtures);
}

void CanvasScenePrivate::commitRotationOfSelection()
{
    if (dragTimer != -1) {
        killTimer(dragTimer);
        dragTimer = -1;
    }
    CanvasGeometryCache::instance().setDragRotation(0);
    if (std::unique_ptr<ArchiveCommand> command = makeRotateCommand()) {
        if (!executeCommand(command)) {
            // The fixtures stay where the last accepted command put them, and the handle goes
            // back there.
            committedAngle = rotationCommitFrom;
            const bool blocked = rotateTool.blockSignals(true);
            rotateTool.setAngle(committedAngle);
            rotateTool.blockSignals(blocked);
            currentAngle = rotateTool.angle();
            refreshFixtureGeometry(draggedFixtures);
        }
    }
    // The next gesture starts a new undo step.
    ++dragCommandId;
}
