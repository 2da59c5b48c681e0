/*
 * Plays drags, arrow keys and clicks against the canvas scene and checks two views of each result:
 * what the project stores and where the items are shown. The typical path is to add objects, load,
 * select, press and move, then commit or release; selection and press come before the move.
 * Commits pass through the project's executor, which a test can make refuse, and the stack count
 * then tells how many undo steps came out. Snapping, clamping and click counting are also called
 * directly with tables of numbers. Archive, geometry cache and live control tracker are reached by
 * static calls, so no test holds two projects at once.
 */
#include "widgets/canvas/tests/CanvasDragProject.h"

#include "widgets/canvas/CanvasToolTip.h"

#include "live_control/LiveControlTracker.h"
#include "vortan_widgets/PositionUnitMapper.h"
#include "zentavo_objects/LiveControlProfile.h"

#include "archive/ObjectChangeSignal.h"

#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using canvas_drag_test::DragProject;

namespace {

// This lies (20, 20) inside a fixture whose corner is at (100, 100). Moves are written as Press
// plus an offset, so the expected corner is 100 plus that same offset unless snapping or clamping
// steps in.
const QPointF Press(120, 120);

// Compares each axis with a tolerance of 1e-9, because rotated and scaled cases do not come out as
// exact doubles. A mismatch is reported with the given text and the test goes on.
void expectPoint(const QPointF &actual, const QPointF &expected, const std::string &what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
}

int fixtureCount()
{
    int count = 0;
    // Walks the slots of the archive rather than the scene's items, so copies made during a drag
    // count even before they are committed. The comparison adds 0 or 1.
    for (quint32 id = 0; id < CanvasScenePrivate::FixtureSlots; ++id)
        count += Archive::getObject(FIXTURE_ARRAY_ID, id).as<Fixture>() != nullptr;
    return count;
}

// Group 0 of fixtures 0 at (100, 100) and 1 at (140, 100), selected and pressed.
CanvasScenePrivate &pressPairedGroup(DragProject &project)
{
    // Both fixtures are placed in group 0 and the group lists both of them. The objects exist
    // before the load, and the group is selected before it is pressed, so the next move drags the
    // whole group. The returned record belongs to the project, which has to outlive it.
    project.addFixture(0, QPointF(100, 100), 0, 0);
    project.addFixture(1, QPointF(140, 100), 0, 0);
    project.addGroup(0, {0, 1});
    project.load();
    project.selectGroups({0});
    project.pressGroup(0, Press);
    return project.record();
}

} // namespace

// Timed commits within one gesture must merge into a single undo step, while two gestures must
// not. The merge id is what tells them apart: it reads 1 after the first drag and 2 after the
// second.
TEST(CanvasSceneDrags, TimedCommitsShareOneMergeIdAndTheNextDragGetsTheNext)
{
    DragProject project;
    project.addFixture(0, QPointF(100, 100));
    project.addFixture(1, QPointF(300, 100));
    CanvasScenePrivate &record = project.loadSelected({0});

    project.press(0, Press);
    EXPECT_EQ(record.state, CanvasScenePrivate::MovingSelection);
    project.move(Press + QPointF(30, 0));
    ASSERT_TRUE(record.dragStarted);
    EXPECT_NE(record.dragTimer, -1) << "a move starts the commit timer";
    EXPECT_TRUE(project.scene->canvasFixture(0)->state() & CanvasFixture::Moving);
    // Between commits the two views differ on purpose: the item is shown at 130 while the stored
    // position is still 100.
    expectPoint(project.itemCorner(0), QPointF(130, 100), "the preview moves the item");
    expectPoint(project.position(0), QPointF(100, 100), "the project is unchanged between commits");

    // The timer's commit (run here in place of the 250 ms timer).
    record.commitDragStep();
    // A value of -1 stands for no running timer. The commit ends the timer that the move started.
    EXPECT_EQ(record.dragTimer, -1);
    EXPECT_EQ(project.stack.count(), 1);
    expectPoint(project.position(0), QPointF(130, 100), "first commit");
    expectPoint(project.itemCorner(0), QPointF(130, 100), "the item stays where it was seen");

    // Offsets count from the press, not from the last commit. The fixture was committed at 130,
    // and this move takes it to 100 + 50 = 150, not to 180.
    project.move(Press + QPointF(50, 0));
    record.commitDragStep();
    expectPoint(project.position(0), QPointF(150, 100), "second commit");
    EXPECT_EQ(project.stack.count(), 1) << "both commits merged into one step";

    // Nothing moved since the last commit: the release adds no command.
    record.releaseDrag();
    EXPECT_EQ(project.stack.count(), 1);
    EXPECT_EQ(record.state, CanvasScenePrivate::Idle);
    EXPECT_FALSE(record.dragStarted);
    EXPECT_FALSE(project.scene->canvasFixture(0)->state() & CanvasFixture::Moving);
    EXPECT_EQ(CanvasGeometryCache::instance().dragMode, CanvasGeometryCache::DragNothing);
    EXPECT_EQ(record.dragCommandId, 1u);

    // The merged step holds the place before the first commit, so undo goes from 150 straight to
    // 100 and does not stop at 130.
    project.stack.undo();
    expectPoint(project.position(0), QPointF(100, 100), "one undo takes the whole drag back");
    // The redo puts the fixture back at (150, 100), which is where the second drag starts: 40 down
    // from there gives the (150, 140) expected below.
    project.stack.redo();

    // The next drag has the next merge id: its own undo step.
    project.press(0, Press);
    project.move(Press + QPointF(0, 40));
    record.releaseDrag();
    EXPECT_EQ(project.stack.count(), 2);
    expectPoint(project.position(0), QPointF(150, 140), "second drag");
    EXPECT_EQ(record.dragCommandId, 2u);
}

// When the executor refuses a command, the preview must not stay on screen, or the item would show
// a place that the project does not hold.
TEST(CanvasSceneDrags, ARefusedMoveShowsTheItemsAtTheCommittedPlace)
{
    DragProject project;
    project.addFixture(0, QPointF(100, 100));
    CanvasScenePrivate &record = project.loadSelected({0});
    project.press(0, Press);
    project.move(Press + QPointF(30, 0));
    record.commitDragStep();
    project.move(Press + QPointF(60, 0));
    expectPoint(project.itemCorner(0), QPointF(160, 100), "preview");
    // Refusal is switched on only after one commit was taken, so the place to fall back to is 130,
    // the last commit, and neither the start at 100 nor the preview at 160.
    project.executor.refuseAll = true;
    record.releaseDrag();
    EXPECT_EQ(project.stack.count(), 1);
    expectPoint(project.position(0), QPointF(130, 100), "the first commit stands");
    expectPoint(project.itemCorner(0), QPointF(130, 100), "the item is back at the committed place");
    EXPECT_EQ(record.state, CanvasScenePrivate::Idle);
}

// The delta is passed in and changed in place so that origin plus delta lands on the grid. The
// cell is spacing times scale: 4 * 2.5 = 10 in the scaled row.
TEST(CanvasSceneDrags, SnapToGridRoundsWholeCells)
{
    struct Row
    {
        const char *name;
        bool gridSnapping;
        quint32 spacing;
        double scale;
        QPointF origin;
        QPointF delta;
        QPointF expected;
    };
    // The expected column is the corrected delta, not the final place. For 103 + 4 = 107 the
    // target is 110, so the delta becomes 7. Below zero the result is not the nearest line: -103 -
    // 4 = -107 ends at -100, hence a delta of 3, and -16 in the scaled row ends at -10. With the
    // grid off, 10.25 + 4.5 = 14.75 goes to 15, which gives 4.75.
    const Row rows[] = {
        {"grid 10: 103 + 4 ends at 110", true, 10, 1, {103, 0}, {4, 0}, {7, 0}},
        {"grid 10: 103 + 1 goes back to 100", true, 10, 1, {103, 50}, {1, 4}, {-3, 0}},
        {"negative coordinates truncate toward zero", true, 10, 1, {-103, 0}, {-4, 0}, {3, 0}},
        {"grid off: whole canvas pixels", false, 10, 1, {10.25, 3}, {4.5, 0.2}, {4.75, 0}},
        {"scale 2.5 multiplies the cell", true, 4, 2.5, {0, 0}, {12, -16}, {10, -10}},
        {"spacing 0 snaps as spacing 1", true, 0, 1, {10, 10}, {3.4, -2.6}, {3, -3}},
    };
    for (const Row &row : rows) {
        DragProject project;
        CanvasScenePrivate &record = project.record();
        record.gridSnapping = row.gridSnapping;
        record.gridSpacing = row.spacing;
        record.pixelScale = row.scale;
        QPointF delta = row.delta;
        record.snapToGrid(row.origin, delta);
        expectPoint(delta, row.expected, row.name);
        // A spacing of 0 used as a divisor would yield infinity or NaN, so the result is also
        // checked to be finite.
        EXPECT_TRUE(std::isfinite(delta.x()) && std::isfinite(delta.y())) << row.name;
    }
}

// Snapping corrects the delta by the distance between a candidate edge and a target edge, one axis
// at a time, and only within the reach of 5 passed below. An axis that does not snap keeps its
// incoming delta.
TEST(CanvasSceneDrags, SnapEdgesTakesTheRightAndBottomEdgesWhenBothSnap)
{
    struct Row
    {
        const char *name;
        QRectF rect;
        int edges;
        QRectF target;
        QPointF expected;
        bool snappedX;
        bool snappedY;
    };
    // The candidate rectangles are already moved by the delta (2, 3) given in.
    const QPointF in(2, 3);
    // With a left edge at 3 and a target edge at 0, the x delta 2 becomes 2 - 3 = -1. In the first
    // row where both edges reach, the left edge at 2 would give 0, but the right edge at 102 is 1
    // short of 103 and gives 2 + 1 = 3. In the last row the right edge at -2 is near 0, yet only
    // the left edge at -12 is asked for, so nothing snaps.
    const Row rows[] = {
        {"left to left", {3, 100, 10, 10}, 15, {0, 0, 50, 50}, {-1, 3}, true, false},
        {"left to right", {52, 100, 10, 10}, 15, {0, 0, 50, 50}, {0, 3}, true, false},
        {"right to left", {-12, 100, 10, 10}, 15, {0, 0, 50, 50}, {4, 3}, true, false},
        {"both within reach: the right edge wins", {2, 200, 100, 10}, 15, {0, 0, 103, 50}, {3, 3}, true, false},
        {"both within reach: the bottom edge wins", {200, 2, 10, 100}, 15, {0, 0, 50, 103}, {2, 4}, false, true},
        {"top to bottom", {200, 53, 10, 10}, 15, {0, 0, 50, 50}, {2, 0}, false, true},
        {"out of reach", {10, 100, 10, 10}, 15, {0, 0, 50, 50}, {2, 3}, false, false},
        {"only the left edge asked", {-12, 100, 10, 10}, 2, {0, 0, 50, 50}, {2, 3}, false, false},
    };
    for (const Row &row : rows) {
        // The output starts as a copy of the input because the rows out of reach expect the delta
        // to come back unchanged.
        QPointF out = in;
        bool snappedX = false;
        bool snappedY = false;
        CanvasScenePrivate::snapEdges(row.rect, row.edges, row.target, in, out, 5, snappedX, snappedY);
        expectPoint(out, row.expected, row.name);
        EXPECT_EQ(snappedX, row.snappedX) << row.name;
        EXPECT_EQ(snappedY, row.snappedY) << row.name;
    }
    // An axis that snapped already is left alone.
    QPointF out = in;
    bool snappedX = true;
    bool snappedY = false;
    // The left edge at 3 would turn the x delta into -1 if x were still open. The flag set
    // beforehand keeps it at 2, so a later target cannot override an earlier snap.
    CanvasScenePrivate::snapEdges({3, 100, 10, 10}, 15, {0, 0, 50, 50}, in, out, 5, snappedX, snappedY);
    expectPoint(out, in, "x kept");
}

// Alt turns the snapping preference around for the move it is held in: it switches snapping off
// when the preference is on, and on when it is off.
TEST(CanvasSceneDrags, DragSnapsToFixturesAndCanvasAltInvertsThePreference)
{
    struct Row
    {
        const char *name;
        bool fixtureSnapping;
        Qt::KeyboardModifiers modifiers;
        QPointF start;
        QPointF pointer;
        QPointF expected;
    };
    // Fixture 1 stands at (200, 100); fixture 0, 40 wide, is dragged to within 3 pixels of it.
    const Row rows[] = {
        {"snapping on", true, Qt::NoModifier, {100, 100}, {57, 0}, {160, 100}},
        {"snapping on, Alt held", true, Qt::AltModifier, {100, 100}, {57, 0}, {157, 100}},
        {"snapping off", false, Qt::NoModifier, {100, 100}, {57, 0}, {157, 100}},
        {"snapping off, Alt held", false, Qt::AltModifier, {100, 100}, {57, 0}, {160, 100}},
        {"the canvas edge", true, Qt::NoModifier, {40, 500}, {-37, 0}, {0, 500}},
    };
    for (const Row &row : rows) {
        DragProject project;
        project.addFixture(0, row.start);
        project.addFixture(1, QPointF(200, 100));
        project.load();
        project.selectFixtures({0});
        project.record().fixtureSnapping = row.fixtureSnapping;
        // The press is taken relative to the row's own start, since the last row begins at (40,
        // 500). There the move by -37 leaves the corner at 3, and the canvas edge pulls it to 0.
        // In the other rows the right edge reaches 100 + 57 + 40 = 197, and snapping closes the
        // last 3 to put the corner at 160.
        const QPointF press = row.start + QPointF(20, 20);
        project.press(0, press);
        project.move(press + row.pointer, row.modifiers);
        project.record().releaseDrag();
        expectPoint(project.position(0), row.expected, row.name);
    }
}

// For turned fixtures the distance between edges has to be measured along their shared rotation.
// Measured along the canvas axes, these edges would not line up.
TEST(CanvasSceneDrags, RotatedFixturesSnapEdgeToEdgeInTheirOwnFrame)
{
    DragProject project;
    QTransform turn;
    // Offsets given in the fixtures' frame are mapped through this rotation to get canvas
    // coordinates, for the places, the press and the move alike.
    turn.rotate(30);
    const QPointF origin(400, 400);
    project.addFixture(0, origin, 30);
    // Fixture 1 lies 10 pixels beyond fixture 0's right edge, along their common frame.
    project.addFixture(1, origin + turn.map(QPointF(50, 0)), 30);
    project.load();
    project.selectFixtures({0});
    project.record().fixtureSnapping = true;
    const QPointF press = origin + turn.map(QPointF(20, 20));
    project.press(0, press);
    // The right edge goes from 40 to 47 in the frame, while the neighbour starts at 50. The gap of
    // 3 is within reach, so the move of 7 is extended to 10.
    project.move(press + turn.map(QPointF(7, 0)));
    project.record().releaseDrag();
    // The gap closes along the frame: moved by 10 in it.
    expectPoint(project.position(0), origin + turn.map(QPointF(10, 0)), "edge to edge");
}

// The selection has to stay inside the scene in the preview and in the stored result, and the
// remembered pointer place is cut by the same amount.
TEST(CanvasSceneDrags, DeltaIsCutAtTheSceneEdges)
{
    DragProject project;
    // The scene reaches one canvas beyond the canvas: x up to 3840.
    project.addFixture(0, QPointF(3700, 100));
    CanvasScenePrivate &record = project.loadSelected({0});
    const QPointF press(3720, 120);
    project.press(0, press);
    // The fixture is 40 wide, so its right edge stands at 3740 and has 100 left to 3840. Of the
    // 500 asked for, 100 remain.
    project.move(press + QPointF(500, 0));
    expectPoint(record.dragCurrent, press + QPointF(100, 0), "the pointer's place never runs ahead");
    expectPoint(project.itemCorner(0), QPointF(3800, 100), "the preview stops at the edge");
    record.releaseDrag();
    expectPoint(project.position(0), QPointF(3800, 100), "the committed move is cut too");

    // The clamp itself, on both axes and both sides.
    QPointF delta(-5000, 5000);
    // The clamp changes the delta in place and returns the part it cut off, so the two add up to
    // the original: -1920 - 3080 = -5000 and 2060 + 2940 = 5000. The numbers put the scene's left
    // edge at -1920 and its bottom at 2160, less the rectangle's height of 100.
    const QPointF excess = record.clampDeltaToScene(delta, QRectF(0, 0, 100, 100));
    expectPoint(delta, QPointF(-1920, 2060), "clamped");
    expectPoint(excess, QPointF(-3080, 2940), "excess");
}

// A copy drag must be committed even when the pointer returns to its start, because the copy
// itself is the change. This differs from a plain move, where a release without further movement
// adds no command.
TEST(CanvasSceneDrags, CopyDragReleasedInPlaceIsOneUndoStep)
{
    DragProject project;
    project.addFixture(0, QPointF(100, 100));
    CanvasScenePrivate &record = project.loadSelected({0});

    project.press(0, Press);
    project.move(Press + QPointF(40, 0), Qt::ControlModifier);
    ASSERT_EQ(record.state, CanvasScenePrivate::CopyingSelection);
    // The copy is in the archive as soon as the drag starts, before there is an undo step for it.
    // That is why a drag that fails has to remove it again.
    EXPECT_EQ(fixtureCount(), 2);
    EXPECT_EQ(record.dragTimer, -1) << "a copy drag commits only at the release";
    ASSERT_NE(record.pressedFixture, nullptr);
    // The id is read while the gesture is still running, since the checks after the release look
    // the copy up by it.
    const qint32 copy = record.pressedFixture->fixtureId();
    EXPECT_NE(copy, 0) << "the copy is dragged";
    project.move(Press, Qt::ControlModifier);
    record.releaseDrag();
    EXPECT_EQ(project.stack.count(), 1);
    expectPoint(project.position(quint32(copy)), QPointF(100, 100), "released in place");

    project.stack.undo();
    EXPECT_EQ(fixtureCount(), 1) << "undo removes the copy";
    project.stack.redo();
    EXPECT_EQ(fixtureCount(), 2);
}

TEST(CanvasSceneDrags, CopiesOfAnAbandonedOrRefusedCopyDragAreRemoved)
{
    // Abandoned: a remote client removes one of the dragged objects' originals.
    {
        DragProject project;
        project.addFixture(0, QPointF(100, 100));
        project.addFixture(1, QPointF(300, 100));
        CanvasScenePrivate &record = project.loadSelected({0, 1});
        project.press(0, Press);
        project.move(Press + QPointF(40, 0), Qt::ControlModifier);
        // Two originals and two copies. Taking away the removed original and both copies leaves
        // the single fixture expected below.
        ASSERT_EQ(fixtureCount(), 4);
        {
            // The removal is committed straight to the archive without a command, as a change from
            // elsewhere would be, so the stack count stays at 0.
            Archive::EditTransaction transaction(project.database.id());
            Archive::removeObject(FIXTURE_ARRAY_ID, Archive::getObject(FIXTURE_ARRAY_ID, 1));
            transaction.commit();
        }
        EXPECT_EQ(record.state, CanvasScenePrivate::Idle);
        EXPECT_EQ(CanvasGeometryCache::instance().dragMode, CanvasGeometryCache::DragNothing);
        // The gesture ends within the transaction's commit, but the copies are counted only after
        // pending events have run, so their removal may wait for the event loop.
        QCoreApplication::processEvents();
        EXPECT_EQ(fixtureCount(), 1) << "only fixture 0 is left";
        EXPECT_EQ(project.stack.count(), 0);
        // A release may still come after the gesture was given up. It has to find nothing to
        // commit.
        record.releaseDrag();
        EXPECT_EQ(project.stack.count(), 0) << "the abandoned gesture commits nothing";
    }
    // Refused: the executor does not take the duplicate command.
    {
        DragProject project;
        project.addFixture(0, QPointF(100, 100));
        CanvasScenePrivate &record = project.loadSelected({0});
        project.press(0, Press);
        project.move(Press + QPointF(40, 0), Qt::ControlModifier);
        ASSERT_EQ(fixtureCount(), 2);
        project.executor.refuseAll = true;
        record.releaseDrag();
        EXPECT_EQ(fixtureCount(), 1);
        EXPECT_EQ(project.stack.count(), 0);
        expectPoint(project.itemCorner(0), QPointF(100, 100), "the original stays");
    }
}

TEST(CanvasSceneDrags, ChangesArrivingDuringACommitReachTheItems)
{
    DragProject project;
    project.addFixture(0, QPointF(100, 100));
    project.addFixture(1, QPointF(300, 100));
    project.addFixture(2, QPointF(500, 100));
    CanvasScenePrivate &record = project.loadSelected({0});
    // While the executor runs (as under an error box's event loop) another client moves fixture 1
    // and removes fixture 2.
    project.executor.duringExecute = [&project] {
        Archive::EditTransaction transaction(project.database.id());
        const Archive::ObjectPtr edited = Archive::editObject(FIXTURE_ARRAY_ID, 1);
        edited.as<Fixture>()->position = QPointF(300, 400);
        Archive::removeObject(FIXTURE_ARRAY_ID, Archive::getObject(FIXTURE_ARRAY_ID, 2));
        transaction.commit();
        project.executor.duringExecute = nullptr;
    };
    project.press(0, Press);
    project.move(Press + QPointF(30, 0));
    record.commitDragStep();
    expectPoint(project.position(0), QPointF(130, 100), "the commit");
    expectPoint(project.itemCorner(0), QPointF(130, 100), "the dragged item stays under the pointer");
    expectPoint(project.itemCorner(1), QPointF(300, 400), "the other client's move is shown");
    EXPECT_EQ(project.scene->canvasFixture(2), nullptr) << "the other client's removal is shown";
    // Changes held back during the commit have to be applied by the time it returns. A leftover
    // entry here would mean an item showing an outdated place, and a flag left set would mark a
    // commit as still running.
    EXPECT_TRUE(record.deferredFixtureChanges.empty());
    EXPECT_FALSE(record.committingDrag);
    record.releaseDrag();
}

// Dragging a group stores one offset on the group and leaves the members' own positions alone. The
// shown place of a member is its position plus that offset: (140, 100) + (30, 20) = (170, 120).
TEST(CanvasSceneDrags, GroupDragCommitsGroupOffsets)
{
    DragProject project;
    CanvasScenePrivate &record = pressPairedGroup(project);
    project.move(Press + QPointF(30, 20));
    EXPECT_EQ(CanvasGeometryCache::instance().dragMode, CanvasGeometryCache::DragGroups);
    expectPoint(project.itemCorner(1), QPointF(170, 120), "members follow the preview");
    record.commitDragStep();
    expectPoint(project.groupOffset(0), QPointF(30, 20), "committed offset");
    // As with fixtures, the offset is counted from the press, so the release stores (40, 20) and
    // not the sum of both moves.
    project.move(Press + QPointF(40, 20));
    record.releaseDrag();
    expectPoint(project.groupOffset(0), QPointF(40, 20), "released");
    EXPECT_EQ(project.stack.count(), 1);
    expectPoint(project.itemCorner(1), QPointF(180, 120), "members at the committed place");

    // The release of an anchor drag: the anchor moves, the members stay.
    record.commitGroupAnchorMove(0, QPointF(200, 150));
    EXPECT_EQ(project.stack.count(), 2);
    const Archive::ConstObjectPtr preset = Archive::getObject(editPresetRef);
    const GroupPlacement placement = preset.as<Preset>()->positionPreset->groupPlacement(0);
    // The anchor's place on the canvas is the sum of the two fields. Checking the sum leaves open
    // how the move is split between them.
    expectPoint(placement.anchorPos + placement.offset, QPointF(200, 150), "anchor on the canvas");
    expectPoint(project.position(1), QPointF(140, 100), "members keep their positions");
}

// A press on a selection that may not move still enters a pressed state, but one that a later move
// cannot turn into a drag.
TEST(CanvasSceneDrags, PressesThatMayNotMoveTheSelection)
{
    struct Row
    {
        const char *name;
        bool editsEnabled;
        bool locked;
    };
    // The second row leaves edits enabled, so that the lock alone must stop the drag.
    const Row rows[] = {{"edits disabled", false, false}, {"a locked fixture selected", true, true}};
    for (const Row &row : rows) {
        DragProject project([&row](CanvasProperties &canvas) { canvas.editsEnabled = row.editsEnabled; });
        project.addFixture(0, QPointF(100, 100), 0, Archive::INVALID_OBJECT, row.locked);
        CanvasScenePrivate &record = project.loadSelected({0});
        project.press(0, Press);
        EXPECT_EQ(record.state, CanvasScenePrivate::PressedWithoutDrag) << row.name;
        project.move(Press + QPointF(50, 0));
        EXPECT_FALSE(record.dragStarted) << row.name;
        record.releaseDrag();
        expectPoint(project.position(0), QPointF(100, 100), row.name);
        EXPECT_EQ(project.stack.count(), 0) << row.name;
    }
}

// Without Shift a key moves by one grid cell, here 10, and with Shift by one pixel. The return
// value says whether the key was taken, which is not the same as whether something moved.
TEST(CanvasSceneDrags, ArrowKeysMoveByACellOrAPixelEachItsOwnStep)
{
    DragProject project;
    project.addFixture(0, QPointF(100, 100), 0, 0);
    project.addGroup(0, {0});
    project.load();
    project.selectGroups({0});
    CanvasScenePrivate &record = project.record();
    struct Row
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        QPointF offset;
    };
    // The offsets add up from row to row: the last one starts at (9, 1) and goes up by 10 to (9,
    // -9).
    const Row rows[] = {
        {Qt::Key_Right, Qt::NoModifier, {10, 0}},
        {Qt::Key_Down, Qt::ShiftModifier, {10, 1}},
        {Qt::Key_Left, Qt::ShiftModifier, {9, 1}},
        {Qt::Key_Up, Qt::NoModifier, {9, -9}},
    };
    int steps = 0;
    for (const Row &row : rows) {
        EXPECT_TRUE(record.handleArrowKey(row.key, row.modifiers));
        expectPoint(project.groupOffset(0), row.offset, "key " + std::to_string(row.key));
        // Unlike the timed commits of a drag, key presses in quick succession must stay separate
        // undo steps.
        EXPECT_EQ(project.stack.count(), ++steps) << "never merged";
    }
    EXPECT_FALSE(record.handleArrowKey(Qt::Key_A, Qt::NoModifier));

    // A live-controlled group position keeps its place while live control is on; the key is taken.
    LiveControlTracker::instance().addGroupControls(0, 1u << 14);
    // Hands the scene a change signal with a freshly built profile, so live control can be
    // switched on and off here without storing a profile in the archive.
    const auto profileEnabled = [&project](bool enabled) {
        auto profile = std::make_unique<LiveControlProfile>();
        profile->enabled = enabled;
        project.scene->handleLiveControlProfileChange(Archive::ObjectChangeSignal(
            project.database.id(), liveControlProfileRef.arrayId, liveControlProfileRef.objectId,
            Archive::ConstObjectPtr(std::move(profile)), Archive::ConstObjectPtr()));
    };
    profileEnabled(true);
    EXPECT_TRUE(record.handleArrowKey(Qt::Key_Right, Qt::NoModifier));
    EXPECT_EQ(project.stack.count(), steps);
    profileEnabled(false);
    EXPECT_TRUE(record.handleArrowKey(Qt::Key_Right, Qt::NoModifier));
    EXPECT_EQ(project.stack.count(), ++steps);
    // The tracker is a shared instance that outlives this test. Without this, group 0 would remain
    // registered for tests that run later in the same process.
    LiveControlTracker::instance().removeGroup(0);

    // Not in idle: not handled.
    record.setState(CanvasScenePrivate::SelectingRect);
    EXPECT_FALSE(record.handleArrowKey(Qt::Key_Right, Qt::NoModifier));
    record.setState(CanvasScenePrivate::Idle);
}

// A spacing of 0 must still move the selection, by one pixel, or the arrow keys would seem dead.
TEST(CanvasSceneDrags, ArrowKeysWithZeroSpacingAndLockedSelection)
{
    DragProject project([](CanvasProperties &canvas) { canvas.gridSpacing = 0; });
    project.addFixture(0, QPointF(100, 100));
    project.addFixture(1, QPointF(300, 100), 0, Archive::INVALID_OBJECT, true);
    project.load();
    CanvasScenePrivate &record = project.record();
    project.selectFixtures({0});
    EXPECT_TRUE(record.handleArrowKey(Qt::Key_Right, Qt::NoModifier));
    expectPoint(project.position(0), QPointF(101, 100), "spacing 0 moves by one pixel");

    // A locked fixture in the selection swallows the key.
    project.selectFixtures({0, 1});
    EXPECT_TRUE(record.handleArrowKey(Qt::Key_Right, Qt::NoModifier));
    expectPoint(project.position(0), QPointF(101, 100), "nothing moved");
    EXPECT_EQ(project.stack.count(), 1);
}

// A press counts on only if button, place and time all fit the click before it; otherwise the
// count starts again at 1.
TEST(CanvasSceneDrags, ClickCounterCountsNearbyPressesWithinTheInterval)
{
    const int interval = QApplication::doubleClickInterval();
    struct Row
    {
        const char *name;
        QPoint second;
        int button;
        qint64 after;
        int count;
    };
    // The distances are the x and y differences added together: (101, 101) is 1 + 1 = 2 away and
    // still counts, while (102, 101) is 2 + 1 = 3 away and does not.
    const Row rows[] = {
        {"same place", {100, 100}, 1, 10, 2},
        {"2 pixels away", {101, 101}, 1, 10, 2},
        {"3 pixels away is a new first click", {102, 101}, 1, 10, 1},
        {"another button", {100, 100}, 2, 10, 1},
        {"after the interval", {100, 100}, 1, interval + 1, 1},
    };
    for (const Row &row : rows) {
        CanvasScenePrivate::ClickCounter counter;
        counter.registerPress(QPoint(100, 100), 1, 1000);
        counter.registerPress(row.second, row.button, 1000 + row.after);
        EXPECT_EQ(counter.count, row.count) << row.name;
    }
    // A third click counts on from the first click's place.
    CanvasScenePrivate::ClickCounter counter;
    counter.registerPress(QPoint(100, 100), 1, 0);
    counter.registerPress(QPoint(102, 100), 1, 5);
    // This place is 4 away from the second press but only 2 from the first. It counts because the
    // stored place is not moved along, which also keeps a series of clicks from drifting.
    counter.registerPress(QPoint(98, 100), 1, 10);
    EXPECT_EQ(counter.count, 3);
    EXPECT_EQ(counter.screenPosition, QPoint(100, 100));
}

// The tip's corner depends on the dragged fixture's rotation and on the rear view, so that it is
// placed outside the fixture.
TEST(CanvasSceneDrags, PositionTipShowsTheFixturePositionOutsideTheFixture)
{
    DragProject project;
    project.addFixture(0, QPointF(100, 100), 180);
    CanvasScenePrivate &record = project.loadSelected({0});
    project.press(0, Press);
    project.move(Press + QPointF(30, 0));
    ASSERT_TRUE(record.dragToolTip->isVisible());
    EXPECT_EQ(record.dragToolTip->corner(), 3) << "turned more than 90 degrees";
    // The expected text comes from the same formatter, so the check does not depend on the unit in
    // which positions are shown.
    EXPECT_EQ(record.dragToolTip->text(), PositionUnitMapper::formatPosition(QPointF(130, 100)));
    record.rearView = true;
    // The rear view is set directly on the record, so the side has to be worked out again by an
    // explicit call.
    record.updatePositionToolTipSide();
    EXPECT_EQ(record.dragToolTip->corner(), 2);
    record.releaseDrag();
    EXPECT_FALSE(record.dragToolTip->isVisible());
    record.updatePositionToolTipSide();
    EXPECT_EQ(record.dragToolTip->corner(), 1) << "rear view, no drag";
}

// Copying a group also copies its fixtures, so the undo and the refusal both have to remove the
// two kinds of object together.
TEST(CanvasSceneDrags, GroupCopyDragIsOneStepAndARefusedOneLeavesNoCopies)
{
    const auto groupCount = [] {
        int count = 0;
        for (quint32 id = 0; id < CanvasScenePrivate::GroupSlots; ++id)
            count += Archive::getObject(GROUP_ARRAY_ID, id).as<Group>() != nullptr;
        return count;
    };
    for (const bool refuse : {false, true}) {
        const std::string name = refuse ? "refused" : "taken";
        DragProject project;
        CanvasScenePrivate &record = pressPairedGroup(project);
        project.move(Press + QPointF(0, 60), Qt::ControlModifier);
        ASSERT_EQ(record.state, CanvasScenePrivate::CopyingSelection) << name;
        ASSERT_EQ(groupCount(), 2) << name;
        ASSERT_NE(record.pressedGroup, nullptr) << name;
        // Taken before the release, so that the copy's offset can be looked up afterwards.
        const auto copy = quint32(record.pressedGroup->groupId());
        EXPECT_NE(copy, 0u) << "the copy is dragged";
        // Set only after the copies exist, so that the refusal meets a drag that already has
        // something to clean up.
        project.executor.refuseAll = refuse;
        record.releaseDrag();
        if (refuse) {
            EXPECT_EQ(groupCount(), 1) << name;
            EXPECT_EQ(fixtureCount(), 2) << name;
            EXPECT_EQ(project.stack.count(), 0) << name;
            continue;
        }
        EXPECT_EQ(project.stack.count(), 1) << name;
        expectPoint(project.groupOffset(copy), QPointF(0, 60), name);
        expectPoint(project.groupOffset(0), QPointF(0, 0), "the original stays");
        project.stack.undo();
        EXPECT_EQ(groupCount(), 1) << "undo removes the copy";
        EXPECT_EQ(fixtureCount(), 2) << "and its fixtures";
    }
}
