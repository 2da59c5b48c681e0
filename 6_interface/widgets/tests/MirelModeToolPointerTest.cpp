/*
 * Checks how points, clicks, drags and context menus turn into highlighted and selected seams,
 * modules and panels. The first tests call the plain geometry functions with hand-made cells,
 * without a canvas. The others place panels, enter a mode and send pointer events, with
 * MirelCanvas::at translating panel coordinates to the scene, then compare the tool's maps and in
 * places the module cache. Adjacency, where a test sets it, comes before the mode is entered, and
 * preferences after it.
 */
#include "widgets/tests/MirelToolTesting.h"

#include "widgets/canvas/MirelToolItems.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/settings/ZentavoPreferences.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Map = FixtureToMirelMap;

// A cell 20 wide and 30 tall (u = l = 2.5, t = 10); a wide one is the same turned over.
TEST(MirelCellTest, SeamPickedInsideACell)
{
    // The point is relative to the cell, and the expected seam is given by column and row, with
    // cell column 0 and row 0 as the base. Column 1 or row 1 is thus the right or lower side.
    struct Case
    {
        const char *name;
        QPointF at;
        QSizeF cell;
        int mode;
        MirelCellSeam seam;
    };
    const QSizeF tall(20, 30);
    const QSizeF wide(30, 20);
    // Exact middles show how ties go. In mode 4, y = 15 of 30 still picks the upper seam and 16
    // the lower; in mode 8, x = 10 of 20 picks the left and 11 the right. The point (10, 20) is 10
    // from the bottom and 10 from either side, and the bottom wins.
    const std::vector<Case> cases = {
        {"top end", {10, 1}, tall, 60, {0, 0, false}},
        {"bottom end", {10, 29}, tall, 60, {0, 1, false}},
        {"middle band, right half", {18, 15}, tall, 60, {1, 0, true}},
        {"middle band, left half", {2, 15}, tall, 60, {0, 0, true}},
        {"upper part, right, near the end", {12, 5}, tall, 60, {0, 0, false}},
        {"upper part, right, near the side", {19, 11}, tall, 60, {1, 0, true}},
        {"upper part, left, near the side", {1, 11}, tall, 60, {0, 0, true}},
        {"lower part, centre line", {10, 20}, tall, 60, {0, 1, false}},
        {"horizontal only: upper half", {18, 15}, tall, 4, {0, 0, false}},
        {"horizontal only: lower half", {18, 16}, tall, 4, {0, 1, false}},
        {"vertical only: left half", {10, 1}, tall, 8, {0, 0, true}},
        {"vertical only: right half", {11, 1}, tall, 8, {1, 0, true}},
        {"wide: left end", {1, 10}, wide, 60, {0, 0, true}},
        {"wide: right end", {29, 10}, wide, 60, {1, 0, true}},
        {"wide: lower side", {15, 18}, wide, 60, {0, 1, false}},
        {"wide: vertical only, lower half", {18, 15}, wide, 8, {1, 0, true}},
    };
    for (const Case &c : cases) {
        const std::optional<MirelCellSeam> seam = mirelCellSeamAt(c.at, c.cell, 0, 0, c.mode);
        // Must come before the fields are read, as dereferencing an empty optional is undefined.
        ASSERT_TRUE(seam.has_value()) << c.name;
        EXPECT_EQ(seam->column, c.seam.column) << c.name;
        EXPECT_EQ(seam->row, c.seam.row) << c.name;
        EXPECT_EQ(seam->vertical, c.seam.vertical) << c.name;
    }
    // The cell's own column and row carry into the result.
    EXPECT_EQ(mirelCellSeamAt({18, 15}, tall, 3, 2, 60), (MirelCellSeam{4, 2, true}));
    // A mode without seams picks nothing.
    EXPECT_FALSE(mirelCellSeamAt({10, 10}, tall, 0, 0, 1).has_value());
}

TEST(MirelCellTest, GridWithoutModulesHasNoCells)
{
    // Filled in by hand, so the grid counts can take values that a real panel would not have.
    MirelModeCache::Entry entry;
    entry.columns = 0;
    entry.rows = 3;
    EXPECT_TRUE(mirelCellSize(QRectF(0, 0, 40, 30), entry).isEmpty());
    entry.columns = 2;
    entry.rows = 0;
    EXPECT_TRUE(mirelCellSize(QRectF(0, 0, 40, 30), entry).isEmpty());
    // A default QSizeF is invalid and counts as empty, so the lookup has to give up before it
    // compares the point with anything.
    EXPECT_FALSE(mirelCellSeamAt({1, 1}, QSizeF(), 0, 0, 60).has_value());
    entry.rows = 1;
    // 40 / 2 columns by 30 / 1 row gives 20 x 30, the cell size used throughout these tests.
    EXPECT_EQ(mirelCellSize(QRectF(0, 0, 40, 30), entry), QSizeF(20, 30));
}

TEST(MirelCellTest, DistanceToASegment)
{
    const QPointF a(0, 0);
    const QPointF b(10, 0);
    EXPECT_DOUBLE_EQ(mirelDistanceToSegment({5, 3}, a, b), 3.0);
    // The point projects to a place before a, so the distance is taken to the end itself: the root
    // of 3 x 3 + 4 x 4 is 5. The next case does the same beyond b.
    EXPECT_DOUBLE_EQ(mirelDistanceToSegment({-3, 4}, a, b), 5.0);
    EXPECT_DOUBLE_EQ(mirelDistanceToSegment({13, 4}, a, b), 5.0);
    // A segment of no length must act as a single point, without dividing by its length: the root
    // of 2 x 2 + 2 x 2.
    EXPECT_DOUBLE_EQ(mirelDistanceToSegment({2, 2}, a, a), std::sqrt(8.0));
}

// The hit table on one panel standing upright and turned by 90 degrees.
TEST(MirelPointer, HitsUnderThePointAtBothOrientations)
{
    // Positions are in the panel's own coordinates, so one table serves both rotations and the
    // expected ids stay the same.
    struct Case
    {
        const char *name;
        int mode;
        QPointF local;
        std::vector<qint32> ids;
    };
    // For the right cell, 20 comes off x first: (30, 29) becomes (10, 29), one unit above the
    // bottom, which gives the horizontal seam of column 1 at row 1.
    const std::vector<Case> cases = {
        {"seams: top of the left cell", 60, {10, 1}, {horizontalSeam(0, 0, 0)}},
        {"seams: bottom of the right cell", 60, {30, 29}, {horizontalSeam(0, 1, 1)}},
        {"seams: middle seam from the left cell", 60, {18, 15}, {verticalSeam(0, 1)}},
        {"seams: right edge", 60, {38, 15}, {verticalSeam(0, 2)}},
        {"horizontal seams only", 4, {18, 20}, {horizontalSeam(0, 0, 1)}},
        {"vertical seams only", 8, {10, 1}, {verticalSeam(0, 0)}},
        {"modules: right module", 1, {30, 10}, {moduleItem(0, 1)}},
        {"modules: left module", 1, {5, 25}, {moduleItem(0, 0)}},
        {"panel", 2, {30, 10}, {panelItem(0)}},
    };
    for (double rotation : {0.0, 90.0}) {
        MirelCanvas canvas;
        CanvasFixture *item = canvas.addPanel(0, QPointF(100, 100), rotation);
        // Without neighbours no partner seams join the result, so each hit is a single id of
        // fixture 0.
        canvas.noAdjacency();
        canvas.enter(60);
        for (const Case &c : cases) {
            canvas.tool().onMirelModeChange(c.mode);
            Map hits;
            canvas.tool().itemsAtPoint(MirelCanvas::at(item, c.local.x(), c.local.y()), hits);
            EXPECT_EQ(hits, (Map{{0u, c.ids}})) << c.name << " at " << rotation;
        }
    }
}

TEST(MirelPointer, EdgeModesFindTheNearestSeamWithItsPartner)
{
    MirelCanvas canvas;
    CanvasFixture *left = canvas.addPanel(0, QPointF(100, 100));
    CanvasFixture *right = canvas.addPanel(1, QPointF(140, 100));
    // The expectations on the shared edge hold only if the panels really touch, so this is settled
    // first.
    ASSERT_EQ(MirelCanvas::at(left, 40, 0), MirelCanvas::at(right, 0, 0));
    canvas.joinSideBySide(0, 1);
    canvas.enter(32);
    Map hits;
    // Inside the left panel near the shared edge: no cell test, the edge seam by distance.
    canvas.tool().itemsAtPoint(MirelCanvas::at(left, 36, 15), hits);
    // x = 36 is 4 units from the edge seam at x = 40. Its partner in the other fixture comes along
    // through the adjacency.
    EXPECT_EQ(hits, (Map{{0u, {verticalSeam(0, 2)}}, {1u, {verticalSeam(1, 0)}}}));
    // Outside every panel but within reach.
    hits.clear();
    canvas.tool().itemsAtPoint(MirelCanvas::at(left, -30, 15), hits);
    // 30 units left of the panel its outer edge is still found. That edge has no neighbour, so one
    // entry is expected.
    EXPECT_EQ(hits, (Map{{0u, {verticalSeam(0, 0)}}}));
    // Out of reach of the diamond.
    hits.clear();
    canvas.tool().itemsAtPoint(MirelCanvas::at(left, -150, 15), hits);
    EXPECT_TRUE(hits.empty());
}

TEST(MirelPointer, PlainClicksReplaceAndCtrlClicksAdd)
{
    MirelCanvas canvas;
    CanvasFixture *item = canvas.enterWithOnePanel(60);
    MirelModeTool &tool = canvas.tool();

    canvas.click(MirelCanvas::at(item, 18, 15));
    EXPECT_EQ(tool.selectedSeamMap(), (Map{{0u, {verticalSeam(0, 1)}}}));
    // Ctrl adds.
    canvas.click(MirelCanvas::at(item, 10, 1), Qt::ControlModifier);
    // The ids are compared as a list, so their order counts as well as their presence.
    EXPECT_EQ(tool.selectedSeamMap(), (Map{{0u, {verticalSeam(0, 1), horizontalSeam(0, 0, 0)}}}));
    // A plain click replaces.
    canvas.click(MirelCanvas::at(item, 30, 29));
    EXPECT_EQ(tool.selectedSeamMap(), (Map{{0u, {horizontalSeam(0, 1, 1)}}}));
}

TEST(MirelPointer, DragFartherThanTwentyUnitsSelectsAfresh)
{
    struct Case
    {
        QPointF offset;
        bool keeps;
    };
    // The distance is the sum of both axes, not the straight line: 12 + 8 = 20 keeps the
    // selection, 10 + 11 = 21 drops it, although the straight distances are both below 15. Exactly
    // 20 still counts as a click.
    for (const Case &c : {Case{{20, 0}, true}, Case{{12, 8}, true}, Case{{21, 0}, false}, Case{{10, -11}, false}}) {
        MirelCanvas canvas;
        CanvasFixture *item = canvas.enterWithOnePanel(60);
        MirelModeTool &tool = canvas.tool();
        const QPointF start = MirelCanvas::at(item, 18, 15);
        // The press selects at once, before any release. The longer drags below must therefore
        // undo a selection that already exists.
        canvas.press(start);
        ASSERT_EQ(tool.selectedSeamMap(), (Map{{0u, {verticalSeam(0, 1)}}}));
        canvas.move(start + c.offset, Qt::LeftButton);
        EXPECT_EQ(tool.selectedSeamMap().empty(), !c.keeps) << c.offset.x() << "," << c.offset.y();
        // The band runs from the press to the pointer.
        EXPECT_EQ(canvas.record().rubberBand, QRectF(start, start + c.offset).normalized());
        canvas.release(start + c.offset);
        // Releasing resets the band to an empty rectangle at the origin, for clicks and drags
        // alike.
        EXPECT_EQ(canvas.record().rubberBand, QRectF(0, 0, 0, 0));
    }
}

TEST(MirelPointer, HoverHighlightsWithoutButtonsOnly)
{
    MirelCanvas canvas;
    CanvasFixture *item = canvas.enterWithOnePanel(1);
    MirelModeTool &tool = canvas.tool();
    canvas.move(MirelCanvas::at(item, 5, 5), Qt::NoButton);
    EXPECT_EQ(tool.highlightedModuleMap(), (Map{{0u, {moduleItem(0, 0)}}}));
    // Moving to the other module replaces the highlight and does not add to it.
    canvas.move(MirelCanvas::at(item, 35, 5), Qt::NoButton);
    EXPECT_EQ(tool.highlightedModuleMap(), (Map{{0u, {moduleItem(0, 1)}}}));
    // A held button ends hovering: the highlight goes although the pointer is still over the same
    // module.
    canvas.move(MirelCanvas::at(item, 35, 6), Qt::LeftButton);
    EXPECT_TRUE(tool.highlightedModuleMap().empty());
    // A scene position away from the panel. The highlight is already empty here, so this shows
    // that hovering over bare canvas does not bring it back.
    canvas.move(QPointF(5, 5), Qt::NoButton);
    EXPECT_TRUE(tool.highlightedModuleMap().empty());
}

TEST(MirelPointer, BandSelectsPanelsItContains)
{
    MirelCanvas canvas;
    CanvasFixture *left = canvas.addPanel(0, QPointF(100, 100));
    canvas.addPanel(1, QPointF(200, 100));
    canvas.noAdjacency();
    canvas.enter(2);
    // From above the left panel to the middle of the right one: only the left lies inside.
    const QPointF from = MirelCanvas::at(left, -5, -5);
    // The right panel begins 100 units from the left one and is 40 wide, so x = 120 cuts it in
    // half. The band touches it but does not contain it.
    const QPointF to = MirelCanvas::at(left, 120, 40);
    canvas.press(from);
    canvas.move(to, Qt::LeftButton);
    canvas.release(to);
    EXPECT_EQ(canvas.tool().selectedPanelMap(), (Map{{0u, {panelItem(0)}}}));
}

TEST(MirelPointer, RightPressesActOnModulesOnly)
{
    MirelCanvas canvas;
    CanvasFixture *item = canvas.enterWithOnePanel(60);
    MirelModeTool &tool = canvas.tool();
    // In a seam mode a right press on a seam leaves the selection empty, where a left press would
    // select it.
    canvas.press(MirelCanvas::at(item, 18, 15), Qt::RightButton);
    canvas.release(MirelCanvas::at(item, 18, 15), Qt::RightButton);
    EXPECT_TRUE(tool.selectedSeamMap().empty());

    tool.onMirelModeChange(1);
    canvas.press(MirelCanvas::at(item, 30, 10), Qt::RightButton);
    // In module mode the right press selects by itself, before the release, so a menu that follows
    // finds its module selected.
    EXPECT_EQ(tool.selectedModuleMap(), (Map{{0u, {moduleItem(0, 1)}}}));
    canvas.release(MirelCanvas::at(item, 30, 10), Qt::RightButton);

    // A context menu over a module that is not selected shows nothing and stays unaccepted.
    QGraphicsSceneContextMenuEvent menu(QEvent::GraphicsSceneContextMenu);
    menu.setScenePos(MirelCanvas::at(item, 5, 10));
    // Qt events start out accepted. Clearing the flag first makes sure that an accepted event can
    // only be the tool's doing.
    menu.ignore();
    tool.showContextMenu(&menu);
    EXPECT_FALSE(menu.isAccepted());
    // The module at (30, 10) was selected above, so it is the mode and not a missing selection
    // that refuses the menu here.
    tool.onMirelModeChange(60);
    menu.setScenePos(MirelCanvas::at(item, 30, 10));
    tool.showContextMenu(&menu);
    EXPECT_FALSE(menu.isAccepted()) << "not in a seam mode";
}

TEST(MirelPointer, CtrlPressTogglesAndCtrlDragTakesBackWhatItAdded)
{
    MirelCanvas canvas;
    CanvasFixture *item = canvas.enterWithOnePanel(1);
    MirelModeTool &tool = canvas.tool();
    canvas.click(MirelCanvas::at(item, 5, 10));
    canvas.click(MirelCanvas::at(item, 30, 10), Qt::ControlModifier);
    ASSERT_EQ(tool.selectedModuleMap(), (Map{{0u, {moduleItem(0, 0), moduleItem(0, 1)}}}));
    // The flag in the cache has to follow the map, both when a module is added and when it is
    // taken out.
    ASSERT_TRUE(MirelModeCache::instance().module(moduleItem(0, 0)).selected);
    // Ctrl on a selected module deselects it and keeps the rest.
    canvas.click(MirelCanvas::at(item, 5, 10), Qt::ControlModifier);
    EXPECT_EQ(tool.selectedModuleMap(), (Map{{0u, {moduleItem(0, 1)}}}));
    EXPECT_FALSE(MirelModeCache::instance().module(moduleItem(0, 0)).selected);

    // A Ctrl drag that starts on the unselected module and touches the panel leaves it out.
    tool.handlePreferenceValueChange(ZentavoPreferences::CanvasSelectionMode, 1);
    const QPointF start = MirelCanvas::at(item, 5, 10);
    // Outside the 40 x 30 panel, so the band touches both modules, and 40 + 25 units from the
    // start, well past the click limit. The press adds module 0 and the drag takes it back, while
    // module 1 was selected before and stays.
    const QPointF end = MirelCanvas::at(item, 45, 35);
    canvas.press(start, Qt::LeftButton, Qt::ControlModifier);
    canvas.move(end, Qt::LeftButton, Qt::ControlModifier);
    canvas.release(end, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(tool.selectedModuleMap(), (Map{{0u, {moduleItem(0, 1)}}}));
    EXPECT_FALSE(MirelModeCache::instance().module(moduleItem(0, 0)).selected);
}

TEST(MirelPointer, RightPressOnASelectedModuleKeepsTheSelection)
{
    MirelCanvas canvas;
    CanvasFixture *item = canvas.enterWithOnePanel(1);
    MirelModeTool &tool = canvas.tool();
    canvas.click(MirelCanvas::at(item, 5, 10));
    canvas.click(MirelCanvas::at(item, 30, 10), Qt::ControlModifier);
    // Both modules must survive the right press, otherwise the menu would act on just the one
    // under the pointer.
    const Map both{{0u, {moduleItem(0, 0), moduleItem(0, 1)}}};
    ASSERT_EQ(tool.selectedModuleMap(), both);
    canvas.press(MirelCanvas::at(item, 5, 10), Qt::RightButton);
    EXPECT_EQ(tool.selectedModuleMap(), both);
    canvas.release(MirelCanvas::at(item, 5, 10), Qt::RightButton);
    EXPECT_TRUE(MirelModeCache::instance().module(moduleItem(0, 0)).selected);
    EXPECT_TRUE(MirelModeCache::instance().module(moduleItem(0, 1)).selected);

    // The menu of the selected modules runs at the pointer; it is read and closed while it runs.
    ContextMenuTarget target;
    bool menuShown = false;
    bool closedByEscape = false;
    // Queued before the menu opens, because showContextMenu does not return while the menu runs.
    // The timer fires inside the menu's own event loop and is the one place where the running menu
    // can be examined.
    QTimer::singleShot(0, [&] {
        QMenu *running = ActionManager::instance()->currentMenu();
        menuShown = running != nullptr;
        target = ActionManager::instance()->contextMenuTarget();
        // Escape closes the menu and nothing else.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(canvas.view->viewport(), &escape);
        closedByEscape = running && !running->isVisible();
        // A fallback for when Escape did not close the menu: without it showContextMenu would not
        // return, and the test would hang instead of failing.
        if (!closedByEscape)
            emit ActionManager::instance()->closeContextMenu();
    });
    QGraphicsSceneContextMenuEvent menu(QEvent::GraphicsSceneContextMenu);
    menu.setScenePos(MirelCanvas::at(item, 30, 10));
    menu.setScreenPos(QPoint(50, 50));
    menu.ignore();
    tool.showContextMenu(&menu);
    EXPECT_TRUE(menu.isAccepted());
    EXPECT_TRUE(menuShown);
    // The target was copied while the menu ran. It names the shared mode data object and not the
    // fixture under the pointer; the scene position tells where the click was.
    EXPECT_EQ(target.arrayId, MISC_ARRAY_ID);
    EXPECT_EQ(target.objectId, mirelModeDataRef.objectId);
    EXPECT_EQ(target.scenePosition, menu.scenePos());
    EXPECT_TRUE(closedByEscape);
    // Escape was sent to the canvas viewport, where it would normally deselect. With a menu open
    // it must stop at the menu.
    EXPECT_EQ(tool.selectedModuleMap(), both);
    // Drops the shared manager, so that no menu state is carried into later tests.
    ActionManager::destroyInstance();
}

TEST(MirelPointer, SelectionPreferenceTwoTouchesWhenDraggedLeftward)
{
    // The same two corners are used for both directions, so the direction of the drag is the only
    // difference between the runs.
    for (bool leftward : {true, false}) {
        MirelCanvas canvas;
        CanvasFixture *left = canvas.addPanel(0, QPointF(100, 100));
        canvas.addPanel(1, QPointF(200, 100));
        canvas.noAdjacency();
        canvas.enter(2);
        canvas.tool().handlePreferenceValueChange(ZentavoPreferences::CanvasSelectionMode, 2);
        // A band over all of the left panel and part of the right one.
        QPointF from = MirelCanvas::at(left, -5, -5);
        QPointF to = MirelCanvas::at(left, 120, 40);
        // Swapping makes x run from 120 down to -5. The band covers the same area, but now a panel
        // that is merely touched counts.
        if (leftward)
            std::swap(from, to);
        canvas.press(from);
        canvas.move(to, Qt::LeftButton);
        canvas.release(to);
        // Rightward the half-covered panel stays out, as the band has to contain a panel to select
        // it.
        const Map expected = leftward ? Map{{0u, {panelItem(0)}}, {1u, {panelItem(1)}}} : Map{{0u, {panelItem(0)}}};
        EXPECT_EQ(canvas.tool().selectedPanelMap(), expected) << (leftward ? "leftward" : "rightward");
    }
}

} // namespace
