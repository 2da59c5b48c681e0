/*
 * Checks how the active area is edited on the canvas: finding the handle under the pointer,
 * resizing, moving, snapping, tool tips and the delayed commit. AreaEditProject::edit() sets a
 * handle, starts the gesture and feeds pointer positions to the scene's record; the outcome is
 * read from the record at once, or from the stored preset after the manual clock advances or the
 * gesture ends. Handles are sums of edges, 1 top, 2 left, 4 bottom and 8 right, so 3, 6, 9 and 12
 * are corners. Table tests build a new project for every row, so no gesture affects the next.
 */
#include "widgets/canvas/tests/CanvasDragProject.h"

#include "widgets/canvas/CanvasToolTip.h"
#include "widgets/canvas/RectConstrainers.h"

#include "appengine/tools/CanvasActiveArea.h"
#include "appengine/tools/PresetEditor.h"
#include "os/threads/WaitClock.h"
#include "platform_definitions/PlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/ActiveAreaPreset.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using canvas_drag_test::DragProject;

namespace {

using Lock = AspectRatioLock;

// Reaches to (1200, 750). The values are whole, so toRect() loses nothing, and 800 x 450 is
// exactly 16:9.
const QRectF Start(400, 300, 800, 450);

// Compares value by value, so a failure tells which coordinate is off. Cases with ratios such as
// 16000 / 9 pass a wider tolerance.
void expectRect(const QRectF &actual, const QRectF &expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// The drag project (1920 x 1080 canvas) with the edit preset's active area, a real preset editor
// on a manual clock, the canvas's active area and its constrainer, and a view for the cursor.
struct AreaEditProject
{
    // Declared first because the constructor edits the project's database before anything reads
    // the preset.
    DragProject project;
    // The editor refers to this clock, so it is declared before it; time passes when a test calls
    // advance().
    ManualWaitClock clock;
    PresetEditor editor{nullptr, 1000, clock};
    CanvasActiveArea area{&editor};
    std::unique_ptr<ActiveAreaRectConstrainer> constrainer;
    QWidget view;

    explicit AreaEditProject(Lock lock = Lock::Free, const QRectF &rect = Start)
    {
        {
            // The inner block ends the transaction before loadInputs() runs, so the editor starts
            // from the stored area.
            Archive::EditTransaction transaction(project.database.id());
            const Archive::ObjectPtr edited = Archive::editObject(editPresetRef);
            auto preset = std::make_unique<ActiveAreaPreset>();
            preset->area = rect.toRect();
            preset->flag = true;
            edited.as<Preset>()->activeAreaPreset = std::move(preset);
            transaction.commit();
        }
        editor.loadInputs();
        editor.setAspectRatioLock(lock);
        // The constrainer gets the same canvas size as the project. The area receives a plain
        // pointer to it, so ownership stays with this struct.
        constrainer = std::make_unique<ActiveAreaRectConstrainer>(int(lock), QSize(1920, 1080), false, rect.toRect());
        area.setConstrainer(constrainer.get());
        auto definition = std::make_shared<VarroPlatformDefinition>();
        definition->features = PlatformFeature::SourceScaling;
        area.setPlatform(definition, false);
        // Takes the rectangle both as scene values and as whole pixels. It is set before
        // attachTools(), and the scene's copy is expected to equal Start right after construction.
        area.setActiveRects(rect, rect.toRect());
        project.load();
        project.scene->attachTools(nullptr, nullptr, nullptr, &area);
        record().setView(&view);
        // Without this flag hovering finds no handle, as a test below shows.
        record().editsEnabled = true;
    }

    CanvasScenePrivate &record() { return project.record(); }

    // A press on the handle, then the pointer moves.
    void edit(int handle, const std::vector<QPointF> &points, bool ctrl = false, bool alt = false)
    {
        // The handle is set directly, without hovering, and must be in place before the edit
        // starts. Ctrl is passed once at the start, Alt with every move. The gesture stays open
        // afterwards, so a test can drag on or call endActiveAreaEdit(); an empty list of points
        // just starts it.
        record().activeAreaHandle = handle;
        record().startActiveAreaEdit(ctrl);
        for (const QPointF &point : points)
            record().dragActiveArea(point, alt);
    }
    void advance(uint64_t ms)
    {
        clock.advanceMs(ms);
        // Moving the clock may leave work waiting in the event loop; it runs here, before the
        // test's next check.
        QCoreApplication::processEvents();
    }
    QRect committedArea() const
    {
        const Archive::ConstObjectPtr object = Archive::getObject(editPresetRef);
        const auto *preset = object.as<Preset>();
        // Reads the archive, not the editor, so a change still waiting for the delay does not
        // show. A missing preset gives an empty rectangle.
        return preset && preset->activeAreaPreset ? preset->activeAreaPreset->area : QRect();
    }
};

// QRect counts its right and bottom pixels as inside, so corners(400, 300, 1199, 749) is 800 x
// 450. Writing the corners out makes that visible in the expected values.
QRect corners(int x1, int y1, int x2, int y2)
{
    QRect rect;
    rect.setCoords(x1, y1, x2, y2);
    return rect;
}

} // namespace

TEST(CanvasActiveAreaEdit, TipsAndTheEditorGetWholeCanvasPixels)
{
    // `edited` is in scene units; the texts and `committed` are in canvas pixels.
    struct Case
    {
        const char *name;
        double scale;
        QRectF edited;
        QString position;
        QString size;
        QRect committed;
    };
    // In the second row the position is 24 / 2.5 = 9.6 and 26 / 2.5 = 10.4, both rounded to 10,
    // and the height is 2698.7 / 2.5 = 1079.48, rounded to 1079. The committed corners follow as
    // 10 + 1920 - 1 = 1929 and 10 + 1079 - 1 = 1088. In the third row adding a half and cutting
    // off would turn -10 into -9, so negative values need rounding of their own.
    const std::vector<Case> cases = {
        {"scale 1", 1, QRectF(10, 20, 1920, 1080), "10px, 20px", "1920px x 1080px", corners(10, 20, 1929, 1099)},
        {"scale 2.5 adds half a pixel", 2.5, QRectF(24, 26, 4800, 2698.7), "10px, 10px", "1920px x 1079px",
         corners(10, 10, 1929, 1088)},
        {"a negative position rounds as a positive one", 1, QRectF(-10, -20.4, 100, 50), "-10px, -20px", "100px x 50px",
         corners(-10, -20, 89, 29)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AreaEditProject edit;
        CanvasScenePrivate &record = edit.record();
        record.pixelScale = c.scale;
        record.editedActiveArea = c.edited;
        // 15 is the sum of the four edges, so both tips are brought up to date.
        record.updateActiveAreaToolTips(15);
        EXPECT_EQ(record.dragToolTip->text(), c.position);
        EXPECT_EQ(record.sizeToolTip->text(), c.size);
        // The tips are placed in scene units without rounding: at scale 2.5 the first one reads
        // 10px, 10px but sits at (24, 26).
        EXPECT_EQ(record.dragToolTip->pos(), c.edited.topLeft());
        EXPECT_EQ(record.sizeToolTip->pos(), c.edited.bottomRight());
        // A drag step by the bottom edge waits for the editor's delay.
        record.commitActiveAreaToPresetEditor(4);
        // The editor holds the new area at once, so the clock need not move; the delay concerns
        // the stored preset.
        EXPECT_EQ(edit.editor.activeArea(), c.committed);
    }
}

TEST(CanvasActiveAreaEdit, TipsFollowTheMovedCornersAndTheRearView)
{
    AreaEditProject edit;
    CanvasScenePrivate &record = edit.record();
    record.editedActiveArea = QRectF(10, 20, 30, 40);
    // Fills both tips, so the next update can show which of them it leaves alone.
    record.updateActiveAreaToolTips(15);
    // Only the size changes by the bottom-right corner: the position tip stays.
    record.editedActiveArea = QRectF(50, 60, 70, 80);
    record.updateActiveAreaToolTips(12);
    EXPECT_EQ(record.dragToolTip->text(), QStringLiteral("10px, 20px"));
    EXPECT_EQ(record.sizeToolTip->text(), QStringLiteral("70px x 80px"));
    EXPECT_EQ(record.sizeToolTip->pos(), QPointF(120, 140));
    record.rearView = true;
    // The top edge changes the position, so that text is renewed. In the rear view the size tip
    // sits at the bottom-left corner, (50, 60 + 80), instead of the bottom-right one at (120,
    // 140).
    record.updateActiveAreaToolTips(1);
    EXPECT_EQ(record.dragToolTip->text(), QStringLiteral("50px, 60px"));
    EXPECT_EQ(record.sizeToolTip->pos(), QPointF(50, 140));
}

TEST(CanvasActiveAreaEdit, EdgesAndCornersResizeFreely)
{
    // The opposite edges stay fixed. Dragging the top to 250 gives the height 750 - 250 = 500, and
    // dragging the left edge to 1500 stops at 1200 - 32 = 1168. The upper limit applies to the
    // size, not the position: the right edge at 2600 would give 2200 and is cut to 1920, so the
    // area may reach past the canvas. The snapping row ends at 1920, which makes the width 1920 -
    // 400 = 1520.
    struct Case
    {
        const char *name;
        int handle;
        QPointF to;
        // In the front view the top-left corner moves the area; in the rear view it resizes.
        bool rear;
        bool alt;
        QRectF expected;
    };
    // Start: (400, 300) to (1200, 750). Ctrl is held, so corners keep no ratio.
    const std::vector<Case> cases = {
        {"top", 1, {700, 250}, false, false, {400, 250, 800, 500}},
        {"left", 2, {350, 500}, false, false, {350, 300, 850, 450}},
        {"bottom", 4, {700, 800}, false, false, {400, 300, 800, 500}},
        {"right", 8, {1300, 500}, false, false, {400, 300, 900, 450}},
        {"bottom-left", 6, {300, 700}, false, false, {300, 300, 900, 400}},
        {"top-right", 9, {1100, 200}, false, false, {400, 200, 700, 550}},
        {"bottom-right", 12, {1300, 800}, false, false, {400, 300, 900, 500}},
        {"top-left in the rear view", 3, {300, 200}, true, false, {300, 200, 900, 550}},
        {"right edge snaps to the canvas", 8, {1917, 500}, false, false, {400, 300, 1520, 450}},
        {"Alt skips the canvas edge", 8, {1917, 500}, false, true, {400, 300, 1517, 450}},
        {"not narrower than the minimum", 8, {410, 500}, false, false, {400, 300, 32, 450}},
        {"not past the other edge", 2, {1500, 500}, false, false, {1168, 300, 32, 450}},
        {"not wider than the canvas", 8, {2600, 500}, false, true, {400, 300, 1920, 450}},
        {"not taller than the canvas", 4, {700, 1600}, false, true, {400, 300, 800, 1080}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AreaEditProject edit;
        edit.record().rearView = c.rear;
        edit.edit(c.handle, {c.to}, true, c.alt);
        expectRect(edit.record().editedActiveArea, c.expected);
        // The clock has not moved, so the scene's own rectangle and path must follow the drag
        // without waiting for a commit.
        expectRect(edit.record().activeAreaRect, c.expected);
        EXPECT_EQ(edit.record().activeAreaPath.boundingRect(), edit.record().activeAreaRect);
    }
}

TEST(CanvasActiveAreaEdit, CornersKeepTheRatioAndCoverThePointer)
{
    struct Case
    {
        const char *name;
        Lock lock;
        QRectF start;
        int handle;
        QPointF to;
        QRectF expected;
    };
    // The side that needs the larger area decides. At (1000, 100) the width asks for a height of
    // 562.5 and the height for a width of about 178, so the width wins. The corner opposite the
    // handle stays put: in the top-right row the bottom is 680, so the top becomes 680 - 562.5 =
    // 117.5. Past the fixed corner the shorter side stops at 32 and the other follows the ratio.
    // The last row has no lock, but 400 x 200 sets 2:1 for the gesture.
    const std::vector<Case> cases = {
        {"16:9 wide pointer: the height follows",
         Lock::SixteenByNine,
         {0, 0, 320, 180},
         12,
         {1000, 100},
         {0, 0, 1000, 562.5}},
        {"16:9 tall pointer: the width follows",
         Lock::SixteenByNine,
         {0, 0, 320, 180},
         12,
         {1000, 1000},
         {0, 0, 16000.0 / 9.0, 1000}},
        {"16:9 top-right", Lock::SixteenByNine, {0, 500, 320, 180}, 9, {1000, 580}, {0, 117.5, 1000, 562.5}},
        {"16:9 bottom-left", Lock::SixteenByNine, {1000, 0, 320, 180}, 6, {320, 100}, {320, 0, 1000, 562.5}},
        {"4:3 bottom edge is the bottom-right corner",
         Lock::FourByThree,
         {0, 0, 400, 300},
         4,
         {100, 600},
         {0, 0, 800, 600}},
        {"past the fixed corner: the smallest size",
         Lock::SixteenByNine,
         {100, 100, 320, 180},
         12,
         {50, 50},
         {100, 100, 32 * 16.0 / 9.0, 32}},
        {"a corner without Ctrl keeps the current ratio",
         Lock::Free,
         {0, 0, 400, 200},
         12,
         {1000, 300},
         {0, 0, 1000, 500}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AreaEditProject edit(c.lock, c.start);
        edit.edit(c.handle, {c.to});
        // Holds for the row with Lock::Free too, since a corner dragged without Ctrl keeps its
        // ratio.
        EXPECT_TRUE(edit.record().ratioLocked);
        expectRect(edit.record().editedActiveArea, c.expected, 1e-6);
        edit.record().endActiveAreaEdit();
        EXPECT_FALSE(edit.record().ratioLocked);
        // The ratio kept during a gesture must not remain in the editor as a lock.
        EXPECT_EQ(edit.editor.aspectRatioLock(), c.lock);
    }
}

TEST(CanvasActiveAreaEdit, MovingSnapsToTheCanvasAndToFixtures)
{
    // In the snapping rows the pointer is 3 units from an edge. Alt reverses fixture snapping but
    // switches canvas snapping off. Staying on the canvas is no snapping, so the last row ends at
    // (0, 0) despite Alt. In the rear view the pointer holds the top-right corner, and 1300 - 800
    // puts the left edge at 500.
    struct Case
    {
        const char *name;
        QPointF to;
        bool rear;
        bool alt;
        bool fixtureSnapping;
        QPointF topLeft;
    };
    // A 40 x 40 fixture from (1000, 500): its right edge at 1040, beside the moved area.
    const std::vector<Case> cases = {
        {"free", {500, 400}, false, false, false, {500, 400}},
        {"to the canvas's left edge", {3, 400}, false, false, false, {0, 400}},
        {"Alt skips the canvas edge", {3, 400}, false, true, false, {3, 400}},
        {"fixture snapping off", {1043, 400}, false, false, false, {1043, 400}},
        {"Alt snaps to the fixture while off", {1043, 400}, false, true, false, {1040, 400}},
        {"fixture snapping on", {1043, 400}, false, false, true, {1040, 400}},
        {"Alt skips the fixture while on", {1043, 400}, false, true, true, {1043, 400}},
        {"the rear view holds the top-right corner", {1300, 400}, true, false, false, {500, 400}},
        {"kept on the canvas", {-200, -100}, false, true, false, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AreaEditProject edit;
        // The project is already loaded, so the item reaches the scene through the fixture
        // follower.
        edit.project.addFixture(0, QPointF(1000, 500));
        const QRectF fixture = edit.project.scene->canvasFixture(0)->sceneBoundingRect();
        // Confirms the edge the rows rely on; otherwise 1043 might be out of snapping range for
        // another reason.
        ASSERT_DOUBLE_EQ(fixture.right(), 1040);
        edit.record().rearView = c.rear;
        edit.record().fixtureSnapping = c.fixtureSnapping;
        // The corner that moves the area is the top-left one in the front view and the top-right
        // one in the rear view.
        edit.edit(c.rear ? 9 : 3, {c.to}, false, c.alt);
        expectRect(edit.record().editedActiveArea, QRectF(c.topLeft, Start.size()));
        EXPECT_EQ(edit.record().dragToolTip->text(),
                  QStringLiteral("%1px, %2px").arg(c.topLeft.x()).arg(c.topLeft.y()));
    }
}

TEST(CanvasActiveAreaEdit, HoverFindsTheHandleAndItsCursor)
{
    struct Case
    {
        const char *name;
        QPointF at;
        // With a fixed ratio an edge resizes like a corner, and its cursor says so: the top edge
        // shows the diagonal of the top-right corner, the bottom and right edges that of the
        // bottom-right one, the left edge that of the bottom-left one. KeepReference does not
        // count as fixed here.
        Lock lock;
        // The rear view leaves the handle numbers alone but mirrors the diagonals, and the moving
        // corner becomes 9 instead of 3.
        bool rear;
        int handle;
        Qt::CursorShape cursor; // Qt::BitmapCursor: unset
    };
    // Two scene units per screen pixel: 6 units of tolerance around (400, 300) to (1200, 750).
    const std::vector<Case> cases = {
        {"right edge", {1205, 500}, Lock::Free, false, 8, Qt::SizeHorCursor},
        {"beyond the tolerance", {1207, 500}, Lock::Free, false, 0, Qt::BitmapCursor},
        {"left edge", {396, 500}, Lock::Free, false, 2, Qt::SizeHorCursor},
        {"left edge below the area", {396, 760}, Lock::Free, false, 0, Qt::BitmapCursor},
        {"left edge above the area", {396, 290}, Lock::Free, false, 0, Qt::BitmapCursor},
        {"top edge", {800, 296}, Lock::Free, false, 1, Qt::SizeVerCursor},
        {"bottom edge", {800, 754}, Lock::Free, false, 4, Qt::SizeVerCursor},
        {"move corner", {400, 300}, Lock::Free, false, 3, Qt::OpenHandCursor},
        {"top-right", {1200, 300}, Lock::Free, false, 9, Qt::SizeBDiagCursor},
        {"bottom-left", {400, 750}, Lock::Free, false, 6, Qt::SizeBDiagCursor},
        {"bottom-right", {1200, 750}, Lock::Free, false, 12, Qt::SizeFDiagCursor},
        {"inside", {800, 500}, Lock::Free, false, 0, Qt::BitmapCursor},
        {"top edge with 16:9", {800, 300}, Lock::SixteenByNine, false, 1, Qt::SizeBDiagCursor},
        {"bottom edge with 4:3", {800, 750}, Lock::FourByThree, false, 4, Qt::SizeFDiagCursor},
        {"left edge with 16:9", {400, 500}, Lock::SixteenByNine, false, 2, Qt::SizeBDiagCursor},
        {"right edge with 16:9", {1200, 500}, Lock::SixteenByNine, false, 8, Qt::SizeFDiagCursor},
        {"a kept ratio is no fixed one", {800, 300}, Lock::KeepReference, false, 1, Qt::SizeVerCursor},
        {"rear top edge with 16:9", {800, 300}, Lock::SixteenByNine, true, 1, Qt::SizeFDiagCursor},
        {"rear top-left", {400, 300}, Lock::Free, true, 3, Qt::SizeBDiagCursor},
        {"rear top-right moves", {1200, 300}, Lock::Free, true, 9, Qt::OpenHandCursor},
        {"rear bottom-left", {400, 750}, Lock::Free, true, 6, Qt::SizeFDiagCursor},
        {"rear bottom-right", {1200, 750}, Lock::Free, true, 12, Qt::SizeBDiagCursor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AreaEditProject edit(c.lock);
        CanvasScenePrivate &record = edit.record();
        record.rearView = c.rear;
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseMove);
        // The scene scale is taken from the event itself: 2 units against one screen pixel. With
        // the tolerance of 6 units, 1205 is still on the right edge at 1200 and 1207 is not.
        event.setLastScenePos(c.at - QPointF(2, 0));
        event.setScenePos(c.at);
        event.setLastScreenPos(QPoint(10, 10));
        event.setScreenPos(QPoint(11, 10));
        record.hoverActiveArea(event);
        EXPECT_EQ(record.activeAreaHandle, c.handle);
        EXPECT_EQ(record.cursorSet, c.cursor != Qt::BitmapCursor);
        if (c.cursor != Qt::BitmapCursor) {
            EXPECT_EQ(edit.view.cursor().shape(), c.cursor);
        }
    }
}

TEST(CanvasActiveAreaEdit, HoverWithoutAScreenStepOrEditsFindsNoNearbyHandle)
{
    AreaEditProject edit;
    CanvasScenePrivate &record = edit.record();
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseMove);
    event.setLastScenePos(QPointF(1200, 500));
    event.setScenePos(QPointF(1201, 500));
    event.setLastScreenPos(QPoint(10, 10));
    event.setScreenPos(QPoint(10, 10));
    // With no screen step there is nothing to divide by, so the scale is 0 and so is the
    // tolerance: 1201 misses the edge, while exactly 1200 still hits it.
    EXPECT_EQ(CanvasScenePrivate::sceneUnitsPerScreenPixel(event), 0.0);
    record.hoverActiveArea(event);
    EXPECT_EQ(record.activeAreaHandle, 0);
    event.setScenePos(QPointF(1200, 500));
    record.hoverActiveArea(event);
    EXPECT_EQ(record.activeAreaHandle, 8);
    EXPECT_TRUE(record.cursorSet);
    record.editsEnabled = false;
    // Same pointer position as before; the handle and the cursor found earlier must be cleared,
    // not just left unsearched.
    record.hoverActiveArea(event);
    EXPECT_EQ(record.activeAreaHandle, 0);
    EXPECT_FALSE(record.cursorSet);
}

TEST(CanvasActiveAreaEdit, TheSceneCopyFollowsTheActiveArea)
{
    AreaEditProject edit;
    CanvasScenePrivate &record = edit.record();
    EXPECT_EQ(record.activeAreaRect, Start);
    const QRectF moved(100, 100, 640, 360);
    // The signal is sent by hand and the area itself stays unchanged, so this checks the scene's
    // handler alone.
    emit edit.area.geometryChanged(Start, moved);
    EXPECT_EQ(record.activeAreaRect, moved);
    EXPECT_EQ(record.activeAreaPath.boundingRect(), moved);
    // While editing, a shown tip is shown again and stays shown; a hidden one stays hidden.
    edit.edit(8, {});
    // Starting the edit showed both tips. Hiding one gives the next signal a hidden and a visible
    // tip to deal with.
    record.dragToolTip->hide();
    emit edit.area.geometryChanged(moved, Start);
    EXPECT_FALSE(record.dragToolTip->isVisible());
    EXPECT_TRUE(record.sizeToolTip->isVisible());
    EXPECT_EQ(record.activeAreaRect, Start);
}

TEST(CanvasActiveAreaEdit, AGestureIsOneUndoStepCommittedAfterTheDelay)
{
    AreaEditProject edit;
    const QRect before = edit.committedArea();
    ASSERT_EQ(before, corners(400, 300, 1199, 749));
    // The right edge in three steps, 10 ms apart.
    edit.edit(8, {});
    // The steps fall at 0, 10 and 20 ms and leave the clock at 30 ms.
    for (const double x : {1250.0, 1300.0, 1350.0}) {
        edit.record().dragActiveArea(QPointF(x, 500), false);
        edit.advance(10);
    }
    EXPECT_EQ(edit.committedArea(), before);
    // Brings the clock to 249 ms. The next millisecond makes 250 since the first step but 230
    // since the last, so later steps do not start the delay again.
    edit.advance(219);
    EXPECT_EQ(edit.committedArea(), before) << "committed before the delay";
    edit.advance(1);
    // The right edge at 1350 makes 1349 the last pixel inside.
    EXPECT_EQ(edit.committedArea(), corners(400, 300, 1349, 749));
    EXPECT_EQ(edit.project.stack.count(), 1);
    edit.record().dragActiveArea(QPointF(1400, 500), false);
    edit.advance(10);
    // Ending the gesture commits the waiting step at once, without the delay.
    edit.record().endActiveAreaEdit();
    EXPECT_EQ(edit.committedArea(), corners(400, 300, 1399, 749));
    // Well past another delay: nothing is left to commit, and both commits of the gesture share
    // one undo step.
    edit.advance(1000);
    EXPECT_EQ(edit.committedArea(), corners(400, 300, 1399, 749));
    EXPECT_EQ(edit.project.stack.count(), 1);
    EXPECT_EQ(edit.record().state, CanvasScenePrivate::Idle);
    EXPECT_FALSE(edit.record().sizeToolTip->isVisible());
    edit.project.stack.undo();
    // One undo goes back past both commits, to the area before the gesture.
    EXPECT_EQ(edit.committedArea(), before);
}

TEST(CanvasActiveAreaEdit, WithoutKnownLimitsASizeCollapsesToZeroRatherThanTurning)
{
    // Here the size may shrink to 0 instead of the usual 32, but never below. The fixed corner
    // keeps its place: dragging the top-right handle to (100, 900) leaves an empty rectangle at
    // the bottom-left corner, (400, 750). A free edge loses one dimension, so the right edge
    // dragged to 100 gives width 0 and keeps the height of 450.
    struct Case
    {
        const char *name;
        Lock lock;
        int handle;
        bool ctrl;
        QPointF to;
        QRectF expected;
    };
    // Start: (400, 300) to (1200, 750); the pointer passes the opposite edge or corner.
    const std::vector<Case> cases = {
        {"16:9 bottom-right", Lock::SixteenByNine, 12, false, {100, 100}, {400, 300, 0, 0}},
        {"16:9 top-right", Lock::SixteenByNine, 9, false, {100, 900}, {400, 750, 0, 0}},
        {"16:9 bottom-left", Lock::SixteenByNine, 6, false, {1500, 100}, {1200, 300, 0, 0}},
        {"free right edge", Lock::Free, 8, false, {100, 500}, {400, 300, 0, 450}},
        {"free top edge", Lock::Free, 1, false, {700, 900}, {400, 750, 800, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AreaEditProject edit(c.lock);
        // A canvas of unknown size leaves the limits unknown.
        edit.constrainer->setCanvasSize(-1, -1);
        // A negative limit means unknown; with a real limit the rows would not test this case.
        ASSERT_LT(edit.constrainer->maximumWidthLimit(), 0);
        // Alt is held, so snapping does not interfere with the result.
        edit.edit(c.handle, {c.to}, c.ctrl, true);
        expectRect(edit.record().editedActiveArea, c.expected);
    }
}
