// The grid, ring and radial array tools over the real property model and canvas scene: the first
// drag, moves and resizes, wiring paths and chain ends, counts and their limits. Pointer events
// are scene mouse events with screen pixels equal to scene units.

#include "widgets/canvas/ArrayToolGeometry.h"
#include "widgets/canvas/CircleArrayTool.h"
#include "widgets/canvas/GridArrayTool.h"
#include "widgets/canvas/RadialArrayTool.h"
#include "widgets/canvas/tests/ArrayToolTesting.h"

#include "widgets/canvas/CanvasLayer.h"
#include "widgets/canvas/CanvasScenePrivate.h"
#include "widgets/canvas/CanvasToolTip.h"

#include "appengine/tools/FixturePainter.h"

#include "archive/ConstArrayIterator.h"

#include "testing/Grabs.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace array_tool_test;
using namespace ArrayToolGeometry;
using P = ArrayToolPropertyModel;

namespace {

// Takes the event over and destroys it on return. Tests that check isAccepted() afterwards keep
// the event themselves and call mouseEvent() directly.
void send(CanvasArrayTool &tool, std::unique_ptr<QGraphicsSceneMouseEvent> event)
{
    tool.mouseEvent(event.get());
}

} // namespace

struct GridTool : ::testing::Test
{
    ArrayProject array;
    std::unique_ptr<GridArrayTool> tool;

    // On a second call the new tool is built before the assignment destroys the old one.
    // initialise() runs after that, so the old tool's destructor, which hides the tool tips,
    // cannot undo it.
    void start(const QPointF &origin, bool online = false)
    {
        // The origin has to be in the model before the tool starts, because the first cell is
        // centred on it and firstDrag() presses there.
        array.setOrigin(origin);
        tool = std::make_unique<GridArrayTool>(&array.model, array.record());
        tool->setAssociation(online);
        tool->initialise();
    }
    // The first drag from the origin through the points, released at the last.
    void firstDrag(std::initializer_list<QPointF> points)
    {
        QPointF last(array.model.value(P::XOrigin).toDouble(), array.model.value(P::YOrigin).toDouble());
        send(*tool, press(last));
        for (const QPointF &point : points) {
            send(*tool, drag(point, last));
            last = point;
        }
        send(*tool, release(last));
    }
    // The painter adds fixtures from the library on the scene, then draws a grid from (200, 200).
    void drawGridWith(FixturePainter &painter)
    {
        CanvasScene &scene = *array.project.scene;
        scene.setFixturePainter(&painter);
        scene.attachTools(nullptr, nullptr, &array.model, nullptr);
        ASSERT_TRUE(array.record()->layerItems.count(0));
        painter.setLayerItem(array.record()->layerItems.at(0), 0);
        painter.setLibrarySelection(canvas_drag_test::DragPanelKey);
        painter.enteredAddOfflineFixtureState();
        // These two steps go in this order: entering the grid state creates the tool at the origin
        // and hands it to the painter, where tests fetch it with arrayTool().
        array.setOrigin(QPointF(200, 200));
        array.record()->enteredGridArrayState();
    }
};

TEST(ArrayFirstDragTopology, TableOfPreviousAndNewExtents)
{
    // previous and next are signed cell offsets from the origin cell, 0 being one cell: {-2, 0}
    // means three columns growing leftward. expected is the topology's number.
    struct Case
    {
        QPoint previous;
        QPoint next;
        bool bothAboveOne;
        bool online;
        int expected;
    };
    // Passed in as the current order and different from the other expected numbers, so getting 99
    // back proves the function left the order alone.
    const int keep = 99;
    // Straight out of a single cell into a row or column, online adds 8 to the number: 1 becomes
    // 9, 2 becomes 10, 5 becomes 13 and 7 becomes 15. When the direction flips on the way, as from
    // {0, 2} to {1, -1}, the order is kept.
    const Case cases[] = {
        {{1, 0}, {0, 0}, false, false, 0},
        {{0, 0}, {1, 0}, false, false, 1},
        {{0, 0}, {1, 0}, false, true, 9},
        {{0, 0}, {-2, 0}, false, false, 2},
        {{0, 0}, {-2, 0}, false, true, 10},
        {{0, 0}, {0, 3}, false, false, 5},
        {{0, 0}, {0, 3}, false, true, 13},
        {{0, 0}, {0, -1}, false, false, 7},
        {{0, 0}, {0, -1}, false, true, 15},
        {{2, 2}, {3, 3}, true, false, keep},
        // Out of a column.
        {{0, 2}, {1, 2}, false, false, 13},
        {{0, 2}, {-1, 2}, false, false, 14},
        {{0, -2}, {1, -2}, false, false, 15},
        {{0, -2}, {-1, -2}, false, false, 16},
        {{0, 2}, {1, -1}, false, false, keep},
        // Out of a row.
        {{2, 0}, {2, 1}, false, false, 9},
        {{2, 0}, {2, -1}, false, false, 11},
        {{-2, 0}, {-2, 1}, false, false, 10},
        {{-2, 0}, {-2, -1}, false, false, 12},
        {{2, 0}, {-1, 1}, false, false, keep},
        // From a single cell straight into two dimensions.
        {{0, 0}, {1, 1}, false, false, 9},
        {{0, 0}, {-1, 1}, false, false, 10},
        {{0, 0}, {1, -1}, false, false, 11},
        {{0, 0}, {-1, -1}, false, false, 12},
    };
    for (const Case &c : cases) {
        const ArrayTopology got = firstDragTopology(c.previous, c.next, c.bothAboveOne, c.online, ArrayTopology(keep));
        EXPECT_EQ(int(got), c.expected) << c.previous.x() << "," << c.previous.y() << " -> " << c.next.x() << ","
                                        << c.next.y();
    }
}

TEST(ArrayGridBounds, FixtureRotationQuadrants)
{
    const QSizeF cell(40, 20);
    // One cell: the rectangle turned about its top-left corner.
    struct Case
    {
        double rotation;
        QRectF expected;
    };
    // At 90 degrees the corner (40, 0) goes to (0, 40) and (0, 20) goes to (-20, 0), so the bounds
    // run from x = -20 to 0 and y = 0 to 40.
    const Case cases[] = {
        {0, {0, 0, 40, 20}},
        {90, {-20, 0, 20, 40}},
        {180, {-40, -20, 40, 20}},
        {-90, {0, -40, 20, 40}},
    };
    for (const Case &c : cases) {
        const QRectF got = gridBounds(cell, 40, 20, c.rotation);
        EXPECT_NEAR(got.x(), c.expected.x(), 1e-4) << c.rotation;
        EXPECT_NEAR(got.y(), c.expected.y(), 1e-4) << c.rotation;
        EXPECT_NEAR(got.width(), c.expected.width(), 1e-4) << c.rotation;
        EXPECT_NEAR(got.height(), c.expected.height(), 1e-4) << c.rotation;
    }
}

TEST_F(GridTool, StartsAsOneCellCentredOnTheOriginWithTheToolTips)
{
    start(QPointF(200, 200));
    EXPECT_EQ(array.model.shape(), 0);
    EXPECT_EQ(array.position(), QPointF(180, 180));
    EXPECT_TRUE(array.record()->dragToolTip->isVisible());
    EXPECT_TRUE(array.record()->sizeToolTip->isVisible());
    // A drag within one template of the origin changes nothing.
    firstDrag({QPointF(215, 230), QPointF(195, 172)});
    // The largest distance on either axis is 30 units, less than one pitch of 40, so both offsets
    // stay 0 and both counts 1.
    EXPECT_EQ(array.columns(), 1u);
    EXPECT_EQ(array.rows(), 1u);
    EXPECT_EQ(tool->topology(), ArrayTopology::NoTopology);
    EXPECT_EQ(array.position(), QPointF(180, 180));
    EXPECT_EQ(tool->mouseState(), CanvasArrayTool::Idle);
    tool.reset();
    EXPECT_FALSE(array.record()->dragToolTip->isVisible());
    EXPECT_FALSE(array.record()->sizeToolTip->isVisible());
}

TEST_F(GridTool, FirstDragAlongARowThenDownPicksTheSnake)
{
    start(QPointF(200, 200));
    QSignalSpy changed(tool.get(), &ArrayTool::topologyChanged);
    // 285 - 200 = 85 units hold two whole pitches of 40, giving 3 columns; 5 units down add no
    // row.
    firstDrag({QPointF(285, 205)});
    EXPECT_EQ(array.columns(), 3u);
    EXPECT_EQ(tool->topology(), ArrayTopology::LtrTtbRow);
    ASSERT_TRUE(array.model.findAction(ArrayTopology::LtrTtbRow));
    EXPECT_TRUE(array.model.findAction(ArrayTopology::LtrTtbRow)->isChecked());
    // The first drag sets the order and checks the model's action without emitting
    // topologyChanged.
    EXPECT_EQ(changed.count(), 0);

    // With association on, a rightward drag picks the snake at once, as the online row from {0, 0}
    // to {1, 0} in the table above, and going on to two rows keeps it.
    start(QPointF(200, 200), true);
    send(*tool, press(QPointF(200, 200)));
    send(*tool, drag(QPointF(245, 205)));
    EXPECT_EQ(tool->topology(), ArrayTopology::LtrTtbSnake);
    send(*tool, drag(QPointF(245, 245)));
    EXPECT_EQ(tool->topology(), ArrayTopology::LtrTtbSnake);
    EXPECT_EQ(array.rows(), 2u);
    // Both counts above one: the order stays whatever the direction.
    send(*tool, drag(QPointF(120, 120)));
    EXPECT_EQ(tool->topology(), ArrayTopology::LtrTtbSnake);
    EXPECT_EQ(array.columns(), 3u);
    EXPECT_EQ(array.rows(), 3u);
}

TEST_F(GridTool, FirstDragLeftwardMovesThePositionToTheLeftmostCell)
{
    start(QPointF(200, 200));
    send(*tool, press(QPointF(200, 200)));
    send(*tool, drag(QPointF(155, 205)));
    EXPECT_EQ(array.columns(), 2u);
    EXPECT_EQ(tool->topology(), ArrayTopology::RtlTtbRow);
    EXPECT_EQ(array.position(), QPointF(140, 180));
    // The handle points along the drag's diagonal.
    EXPECT_EQ(tool->cornerCode(), 6);
}

TEST_F(GridTool, DraggingBackToTheSameCellOffsetsChangesNothing)
{
    start(QPointF(200, 200));
    send(*tool, press(QPointF(200, 200)));
    send(*tool, drag(QPointF(245, 205)));
    // A typed count stays while the pointer stays in the same cell offsets.
    array.model.setValue(P::Width, 5u);
    // 70 and 30 units still give the offset (1, 0). The counts are set again when the offset
    // changes, so the typed 5 survives.
    send(*tool, drag(QPointF(270, 230)));
    EXPECT_EQ(array.columns(), 5u);
    EXPECT_EQ(tool->extent(), QPoint(1, 0));
}

TEST_F(GridTool, LeftEdgeResizeGrowsLeftwardWhileTheRightEdgeStays)
{
    start(QPointF(200, 200));
    firstDrag({QPointF(285, 205)});
    ASSERT_EQ(array.position(), QPointF(180, 180));
    // Hover onto the left edge (the pointer moved one screen pixel: 3 units of tolerance).
    auto onEdge = hoverAt(QPointF(181, 200), QPointF(182, 200));
    // The hover finds the edge, code 2 being the left one. The press at the same point then
    // resizes rather than moves.
    tool->mouseEvent(onEdge.get());
    EXPECT_TRUE(onEdge->isAccepted());
    EXPECT_EQ(tool->cornerCode(), 2);
    EXPECT_TRUE(tool->isHandleShown());
    send(*tool, press(QPointF(181, 200)));
    EXPECT_EQ(tool->mouseState(), CanvasArrayTool::Resizing);
    // The pointer is 30 units beyond the edge at 180, less than a pitch, yet growing adds the
    // column already. Position and origin both go 40 to the left, which keeps the right edge at
    // 140 + 4 x 40 = 300.
    send(*tool, drag(QPointF(150, 200)));
    EXPECT_EQ(array.columns(), 4u);
    EXPECT_EQ(array.position(), QPointF(140, 180));
    EXPECT_EQ(array.model.value(P::XOrigin).toDouble(), 160.0);
    // Shrinking takes a column only once a whole pitch is gone.
    send(*tool, drag(QPointF(155, 200)));
    EXPECT_EQ(array.columns(), 4u);
    // The edge is now at 140. At 155 just 15 units are gone; at 181 it is 41, more than a pitch,
    // so one column goes.
    send(*tool, drag(QPointF(181, 200)));
    EXPECT_EQ(array.columns(), 3u);
    EXPECT_EQ(array.position(), QPointF(180, 180));
}

TEST_F(GridTool, HoverClassifiesEdgesCornersInsideAndOutside)
{
    start(QPointF(200, 200));
    firstDrag({QPointF(285, 245)});
    // Bounds (180, 180) to (300, 260).
    struct Case
    {
        QPointF at;
        int code;
        bool accepted;
    };
    // The code adds up the sides near the pointer: 1 top, 2 left, 4 bottom, 8 right, so bottom
    // right is 12. Inside, the code is 0 but the event is accepted; (181, 300) lines up with the
    // left edge but lies below the grid and is refused.
    const Case cases[] = {
        {{299, 220}, 8, true}, {{181, 220}, 2, true},  {{240, 181}, 1, true},
        {{240, 259}, 4, true}, {{299, 259}, 12, true}, {{181, 181}, 3, true},
        {{240, 220}, 0, true}, {{400, 220}, 0, false}, {{181, 300}, 0, false},
    };
    for (const Case &c : cases) {
        // The event comes from one unit to the right because the edge tolerance depends on scene
        // units per screen pixel, and a pointer that has not moved gives 0 for that.
        auto event = hoverAt(c.at, c.at + QPointF(1, 0));
        tool->mouseEvent(event.get());
        EXPECT_EQ(tool->cornerCode(), c.code) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(event->isAccepted(), c.accepted) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(GridTool, MovingShiftsPositionAndOriginOnWholePixels)
{
    start(QPointF(200, 200));
    firstDrag({QPointF(245, 205)});
    auto inside = hoverAt(QPointF(210, 200), QPointF(211, 200));
    tool->mouseEvent(inside.get());
    send(*tool, press(QPointF(210, 200)));
    EXPECT_EQ(tool->mouseState(), CanvasArrayTool::Moving);
    // The shift from the press is (30.3, -49.4). It takes the position to (210.3, 130.6), which
    // rounds to (210, 131), and the origin to (230, 151). This event's last position equals its
    // own, so the tool must remember where the press was.
    send(*tool, drag(QPointF(240.3, 150.6)));
    EXPECT_EQ(array.position(), QPointF(210, 131));
    EXPECT_EQ(array.model.value(P::XOrigin).toDouble(), 230.0);
    EXPECT_EQ(array.model.value(P::YOrigin).toDouble(), 151.0);
}

TEST_F(GridTool, ToolTipsShowSizeAndRoundedPixelPosition)
{
    start(QPointF(200, 200));
    firstDrag({QPointF(285, 245)});
    EXPECT_EQ(array.record()->sizeToolTip->text(), QStringLiteral("3x2"));
    array.model.setValue(P::XPosition, -10.0 - tool->pixelOffset().x());
    array.model.setValue(P::YPosition, 20.5 - tool->pixelOffset().y());
    // Half away from zero.
    EXPECT_EQ(array.record()->dragToolTip->text(), QStringLiteral("-10px, 21px"));
    array.model.setValue(P::XPosition, -10.5 - tool->pixelOffset().x());
    EXPECT_EQ(array.record()->dragToolTip->text(), QStringLiteral("-11px, 21px"));
}

TEST_F(GridTool, WiringPathArrowsAndChainEnd)
{
    start(QPointF(200, 200));
    firstDrag({QPointF(285, 245)});
    tool->setTopology(ArrayTopology::LtrTtbRow);
    EXPECT_EQ(tool->wiredCount(), 6u);
    // The last cell walked is the bottom right one; links at the fixture centre.
    EXPECT_EQ(tool->chainEndPoint(), QPointF(280, 240));
    ASSERT_FALSE(tool->arrows().empty());
    EXPECT_EQ(tool->arrows().front().direction, 4);
    EXPECT_FALSE(tool->wiringPath().isEmpty());
    // The ghost link ends at the first cell's link-in point.
    EXPECT_EQ(tool->ghostLink().p2(), QPointF(200, 200));

    tool->setTopology(ArrayTopology::BttRtlColumn);
    EXPECT_EQ(tool->ghostLink().p2(), QPointF(280, 240));
    EXPECT_EQ(tool->chainEndPoint(), QPointF(200, 200));

    tool->setTopology(ArrayTopology::NoTopology);
    // Without an order just the first fixture is wired, so the chain begins and ends in the same
    // cell and there is no path.
    EXPECT_EQ(tool->wiredCount(), 1u);
    EXPECT_EQ(tool->chainEndPoint(), QPointF(200, 200));
    EXPECT_TRUE(tool->wiringPath().isEmpty());
}

TEST_F(GridTool, CountPreviewAndWiringStopAtTheLimitInWiringOrder)
{
    start(QPointF(200, 200));
    array.model.setValue(P::Width, 10u);
    array.model.setValue(P::Height, 10u);
    tool->setTopology(ArrayTopology::LtrTtbRow);
    // Five of the hundred cells remain, taken in wiring order: the fifth has its left side at 180
    // + 4 x 40 = 340 and its centre at 360.
    tool->setMaximumCount(5);
    EXPECT_EQ(tool->cellCount(), 5u);
    EXPECT_EQ(tool->wiredCount(), 5u);
    // The fifth cell of the first row.
    EXPECT_EQ(tool->chainEndPoint(), QPointF(360, 200));

    // No port selected gives no limit of the painter's own: the project's room still holds, also
    // for a typed count of a million cells.
    tool->setMaximumCount(0xFFFFFFFF);
    array.model.setValue(P::Width, 1000u);
    array.model.setValue(P::Height, 1000u);
    EXPECT_EQ(tool->cellCount(), ProjectFixtureSlots);
    EXPECT_EQ(tool->wiredCount(), ProjectFixtureSlots);
    // Called for its side effect: it rebuilds the dirty wiring path. One start point and a line to
    // each further fixture make one path element per fixture, so the element count equals the
    // limit.
    tool->chainEndPoint();
    EXPECT_EQ(tool->wiringPath().elementCount(), int(ProjectFixtureSlots));
}

TEST_F(GridTool, FixtureDragsSnapToTheGridOutlineWhileThePainterHoldsTheTool)
{
    start(QPointF(200, 200));
    firstDrag({QPointF(285, 245)});
    const QRectF outline = tool->outline();
    EXPECT_EQ(outline.size(), QSizeF(120, 80));
    // Starts 2 units to the right of the outline, so a snap onto its right edge must give the
    // shift -2.
    const QRectF dragged(outline.right() + 2, outline.top() + 30, 40, 40);
    const auto snap = [&](QPointF &delta) {
        bool snappedX = false;
        bool snappedY = false;
        array.record()->snapToArrayPreview(dragged, CanvasScenePrivate::AllEdges, delta, snappedX, snappedY);
        return snappedX;
    };
    QPointF delta(0, 0);
    // The tool exists, but no painter of the scene holds it yet, so there is nothing to snap to,
    // and delta stays 0 for the second try.
    EXPECT_FALSE(snap(delta));

    FixturePainter painter(&array.model, static_cast<FixtureTopology *>(nullptr));
    array.project.scene->setFixturePainter(&painter);
    // release() gives the tool up to the painter; the fixture must not delete it any more.
    painter.setArrayTool(tool.release());
    EXPECT_TRUE(snap(delta));
    EXPECT_EQ(delta, QPointF(-2, 0));
    painter.setArrayTool(nullptr);
    // The painter is a local and dies before the scene does, so the scene must forget it first.
    array.project.scene->setFixturePainter(nullptr);
}

TEST(ArrayRingCount, FiniteAndAtLeastOneNearHalfTheTemplateHeight)
{
    const QSizeF cell(40, 40);
    // The count is Pi / atan(20 / (radius - 20)) for this 40 high template. At 20 that would
    // divide by zero, below 20 the angle turns negative, and at 1e300 it is nearly 0, so the radii
    // probe both sides of the critical value and a far extreme.
    for (const double radius : {-5.0, 0.0, 19.0, 20.0, 20.0000001, 20.001, 21.0, 1e300}) {
        const double n = ringCount(cell, radius);
        EXPECT_TRUE(std::isfinite(n)) << radius;
        EXPECT_GE(n, 1.0) << radius;
    }
    EXPECT_NEAR(ringCount(cell, 200), Pi / std::atan(20.0 / 180.0), 1e-9);
    EXPECT_EQ(ringCount(QSizeF(-1, -1), 200), 1.0);
}

struct RingTool : ::testing::Test
{
    ArrayProject array;
    std::unique_ptr<CircleArrayTool> tool;
    const QPointF centre{500, 500};

    template<typename Tool> void start()
    {
        array.setOrigin(centre);
        tool = std::make_unique<Tool>(&array.model, array.record());
        tool->initialise();
    }
    void firstDragTo(const QPointF &to)
    {
        send(*tool, press(centre));
        send(*tool, drag(to, centre));
        send(*tool, release(to));
    }
    // Place of fixture i, clockwise from the top, computed apart from the tool but from the
    // model's present count and radius. With 28 fixtures, number 7 is a quarter turn on, at (500 +
    // r, 500).
    QPointF fixture(quint32 i) const
    {
        const double n = array.columns();
        const double angle = 2 * Pi * i / n;
        const double r = array.radius();
        return centre + QPointF(r * std::sin(angle), -r * std::cos(angle));
    }
};

namespace {

void expectNear(const QPointF &got, const QPointF &expected)
{
    // Pi is the single-precision value: a quarter turn leaves a few millionths.
    EXPECT_NEAR(got.x(), expected.x(), 1e-3);
    EXPECT_NEAR(got.y(), expected.y(), 1e-3);
}

} // namespace

TEST_F(RingTool, FirstDragSetsRadiusAndTouchingCountCappedAtTheCanvasWidth)
{
    start<CircleArrayTool>();
    EXPECT_EQ(array.model.shape(), 1);
    EXPECT_EQ(array.position(), centre);
    EXPECT_EQ(tool->maxRadius(), 1920.0);
    // The distance 200 becomes the radius, and ringCount() gives about 28.4, rounded to 28.
    // Solving its formula for 28 gives a radius near 197.5, more than 1 % away, so 200 is kept as
    // dragged.
    firstDragTo(QPointF(500, 300));
    EXPECT_EQ(array.radius(), 200.0);
    EXPECT_EQ(array.columns(), 28u);
    EXPECT_EQ(tool->topology(), ArrayTopology::NoCircleTopology);
    EXPECT_EQ(tool->wiredCount(), 1u);

    start<CircleArrayTool>();
    // 3500 units from the centre, cut to 1920 before the count is taken: about 298.46, rounded to
    // 298.
    firstDragTo(QPointF(4000, 500));
    EXPECT_EQ(array.columns(), quint32(std::llround(ringCount(QSizeF(40, 40), 1920))));
    // The model then moves a radius within 1 % onto the touching radius of that count.
    EXPECT_LE(array.radius(), 1920.0);
    EXPECT_EQ(array.radius(), array.model.naturalRadius());

    // Within half a template height of the centre: one fixture.
    start<CircleArrayTool>();
    firstDragTo(QPointF(510, 500));
    EXPECT_EQ(array.columns(), 1u);
}

TEST_F(RingTool, PressOnTheRingResizesInsideMovesOutsideCommits)
{
    start<CircleArrayTool>();
    firstDragTo(QPointF(500, 300));
    struct Case
    {
        QPointF at;
        bool accepted;
        int state;
    };
    // The radius is 200. Distances of 195 and 205 count as on the ring, 150 as inside and 250 as
    // outside, which leaves the press unaccepted for the painter to commit.
    const Case cases[] = {
        {{500, 305}, true, CanvasArrayTool::Resizing},
        {{500, 295}, true, CanvasArrayTool::Resizing},
        {{500, 350}, true, CanvasArrayTool::Moving},
        {{500, 250}, false, CanvasArrayTool::Idle},
    };
    for (const Case &c : cases) {
        // Brings the tool back to Idle, so that each press is judged on its own and not as part of
        // the case before.
        send(*tool, release(c.at));
        auto down = press(c.at);
        tool->mouseEvent(down.get());
        EXPECT_EQ(down->isAccepted(), c.accepted) << c.at.y();
        EXPECT_EQ(tool->mouseState(), c.state) << c.at.y();
    }
}

TEST_F(RingTool, RadiusDragSnapsToTheTouchingRadiusAndAddsEachMovementOnce)
{
    start<CircleArrayTool>();
    firstDragTo(QPointF(500, 300));
    const double touching = array.model.naturalRadius();
    ASSERT_GT(touching, 190.0);
    send(*tool, press(QPointF(500, 300)));
    ASSERT_EQ(tool->mouseState(), CanvasArrayTool::Resizing);
    // 198.5 lies within 1 % of the touching radius.
    send(*tool, drag(QPointF(500, 301.5)));
    EXPECT_EQ(array.radius(), touching);
    // Two steps before any repaint: each adds only its own radial movement.
    send(*tool, drag(QPointF(500, 280)));
    // From 301.5 to 280 is 21.5 units. The step is added to the snapped radius, not to the radius
    // the pointer had before the snap.
    EXPECT_NEAR(array.radius(), touching + 21.5, 1e-9);
    send(*tool, drag(QPointF(500, 270)));
    // The second step adds 10, from 280 to 270. Measured from the press, it would have counted the
    // first step again.
    EXPECT_NEAR(array.radius(), touching + 31.5, 1e-9);
}

TEST_F(RingTool, WiringOrdersChainEndsAndTheSingleFixtureArrow)
{
    start<CircleArrayTool>();
    firstDragTo(QPointF(500, 300));
    tool->setTopology(ArrayTopology::CircleClockwise);
    // Fixture 0 at the top starts the chain, so clockwise it ends at 27, the last of 28;
    // anticlockwise it passes 27 first and ends at 1.
    expectNear(tool->chainEndPoint(), fixture(27));
    ASSERT_EQ(tool->arrows().size(), 1u);
    expectNear(QPointF(tool->arrows()[0].x, tool->arrows()[0].y), (fixture(0) + fixture(1)) / 2);
    tool->setTopology(ArrayTopology::CircleAnticlockwise);
    expectNear(tool->chainEndPoint(), fixture(1));
    expectNear(QPointF(tool->arrows()[0].x, tool->arrows()[0].y), (fixture(0) + fixture(27)) / 2);
    EXPECT_EQ(tool->wiredCount(), 28u);

    array.model.setValue(P::Width, 1u);
    tool->setTopology(ArrayTopology::CircleClockwise);
    // The arrows are rebuilt together with the path, so the end point is asked for first and its
    // value ignored. With one fixture there is no link, and the arrow sits on the fixture itself.
    tool->chainEndPoint();
    ASSERT_EQ(tool->arrows().size(), 1u);
    expectNear(QPointF(tool->arrows()[0].x, tool->arrows()[0].y), fixture(0));
}

TEST_F(RingTool, LimitBelowTheCountKeepsTheFixturesAtTheirPlaces)
{
    start<CircleArrayTool>();
    firstDragTo(QPointF(500, 300));
    tool->setTopology(ArrayTopology::CircleClockwise);
    tool->setMaximumCount(5);
    EXPECT_EQ(tool->cellCount(), 5u);
    // fixture() still divides the turn by the model's 28 columns: the limit drops fixtures from
    // the end of the chain and does not spread the remaining five around the ring.
    expectNear(tool->chainEndPoint(), fixture(4));
    // A count that reads as negative gives no fixtures.
    array.model.setValue(P::Width, 0x80000000u);
    EXPECT_EQ(tool->cellCount(), 0u);
}

TEST_F(RingTool, RadialFirstDragKeepsOrderTwentyAndTheFixturesPerSpoke)
{
    start<RadialArrayTool>();
    EXPECT_EQ(array.model.shape(), 2);
    array.model.setValue(P::Height, 3u);
    firstDragTo(QPointF(500, 300));
    EXPECT_EQ(tool->topology(), ArrayTopology::NoRadialTopology);
    EXPECT_EQ(array.radius(), 200.0);
    EXPECT_EQ(array.columns(), 28u);
    EXPECT_EQ(array.rows(), 3u);
    EXPECT_EQ(tool->cellCount(), 84u);
}

TEST_F(RingTool, RadialRingOrdersEndTheChainAtTheFirstRingsLastFixture)
{
    start<RadialArrayTool>();
    array.model.setValue(P::Width, 4u);
    array.model.setValue(P::Height, 3u);
    array.model.setValue(P::Radius, 100.0);
    // The outermost ring is at 100 + 2 x 40.
    struct Case
    {
        ArrayTopology order;
        QPointF end;
        quint32 wired;
    };
    // Four spokes stand a quarter turn apart, the first at the top. Clockwise walks the outer ring
    // of radius 180 and ends at the left, 500 - 180 = 320; anticlockwise ends at the right, 680.
    // These wire 4 of the 12 fixtures. Inward wires all 12 and ends at the last spoke's inner
    // fixture, 100 left of the centre.
    const Case cases[] = {
        {ArrayTopology::RadialClockwise, {320, 500}, 4},
        {ArrayTopology::RadialAnticlockwise, {680, 500}, 4},
        {ArrayTopology::RadialInward, {400, 500}, 12},
        {ArrayTopology::NoRadialTopology, {500, 320}, 1},
    };
    for (const Case &c : cases) {
        tool->setTopology(c.order);
        expectNear(tool->chainEndPoint(), c.end);
        EXPECT_EQ(tool->wiredCount(), c.wired) << int(c.order);
    }
}

TEST_F(RingTool, RadialWithOneFixturePerSpokePutsEveryFixtureOnTheRing)
{
    start<RadialArrayTool>();
    array.model.setValue(P::Width, 6u);
    array.model.setValue(P::Height, 1u);
    array.model.setValue(P::Radius, 150.0);
    for (const ArrayTopology order : {ArrayTopology::RadialInward, ArrayTopology::RadialOutward,
                                      ArrayTopology::RadialClockwise, ArrayTopology::RadialAnticlockwise}) {
        tool->setTopology(order);
        // With one fixture per spoke the outermost ring is the radius itself, 150 + 0 x 40,
        // whichever order is walked.
        EXPECT_NEAR(QLineF(centre, tool->chainEndPoint()).length(), 150.0, 1e-9) << int(order);
    }
    tool->setMaximumCount(4);
    EXPECT_EQ(tool->cellCount(), 4u);
}

TEST_F(GridTool, EnteringTheStateHandsTheToolToThePainterWhoseCommitIsOneUndoStep)
{
    FixturePainter painter(&array.model, static_cast<FixtureTopology *>(nullptr));
    CanvasScene &scene = *array.project.scene;
    ASSERT_NO_FATAL_FAILURE(drawGridWith(painter));
    ASSERT_EQ(painter.mode(), PainterMode::AddFromLibrary);
    // A guarded pointer, as the test does not own the tool: it turns null when the tool is
    // destroyed, which the end of the test checks.
    QPointer<GridArrayTool> grid = qobject_cast<GridArrayTool *>(painter.arrayTool());
    ASSERT_TRUE(grid);
    EXPECT_EQ(array.position(), QPointF(180, 180));
    send(*grid, press(QPointF(200, 200)));
    send(*grid, drag(QPointF(285, 245)));
    send(*grid, release(QPointF(285, 245)));
    ASSERT_EQ(grid->cellCount(), 6u);

    // The handle goes when the pointer leaves the view.
    QWidget view;
    array.record()->setView(&view);
    send(*grid, hoverAt(QPointF(299, 220), QPointF(300, 220)));
    EXPECT_TRUE(grid->isHandleShown());
    array.record()->setView(nullptr);
    EXPECT_FALSE(grid->isHandleShown());

    // Counts committed fixtures by walking the array anew on each call, so the result can be
    // compared across commit, undo and redo.
    const auto fixtures = [] {
        int present = 0;
        for (auto it = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); it.next();)
            ++present;
        return present;
    };
    const int steps = array.project.stack.count();
    painter.commitArrayTool();
    EXPECT_EQ(array.project.stack.count(), steps + 1);
    EXPECT_EQ(fixtures(), 6);
    EXPECT_EQ(array.columns(), 1u);
    array.project.stack.undo();
    EXPECT_EQ(fixtures(), 0);
    array.project.stack.redo();
    EXPECT_EQ(fixtures(), 6);

    array.record()->exitedArrayState();
    // Leaving the array state destroys the tool and also clears the painter's pointer to it.
    EXPECT_TRUE(grid.isNull());
    EXPECT_EQ(painter.arrayTool(), nullptr);
    painter.exitedAddOfflineFixtureState();
    scene.setFixturePainter(nullptr);
}

// While the fixture painter draws an array, the scene hands the first drag's moves and its release
// to the array tool (the press reached the painter before the tool existed).
TEST_F(GridTool, TheScenesMovesAndReleaseReachTheToolOfTheArrayBeingDrawn)
{
    FixturePainter painter(&array.model, static_cast<FixtureTopology *>(nullptr));
    CanvasScene &scene = *array.project.scene;
    ASSERT_NO_FATAL_FAILURE(drawGridWith(painter));
    ASSERT_EQ(painter.mode(), PainterMode::AddFromLibrary);
    // State and held button are set by hand, since no press is sent through the scene here.
    array.record()->state = CanvasScenePrivate::AddingOfflineFixtures;
    array.record()->pressedButton = Qt::LeftButton;
    QPointer<GridArrayTool> grid = qobject_cast<GridArrayTool *>(painter.arrayTool());
    ASSERT_TRUE(grid);

    QCoreApplication::sendEvent(&scene, drag(QPointF(285, 245), QPointF(200, 200)).get());
    EXPECT_EQ(grid->cellCount(), 6u) << "the drag sized the array";
    QCoreApplication::sendEvent(&scene, release(QPointF(285, 245)).get());
    EXPECT_EQ(grid->cellCount(), 6u);
    EXPECT_EQ(painter.arrayTool(), grid.data()) << "the release created no fixture and kept the array";
    for (auto it = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); it.next();)
        ADD_FAILURE() << "a fixture was created by the release";

    array.record()->state = CanvasScenePrivate::Idle;
    array.record()->exitedArrayState();
    painter.exitedAddOfflineFixtureState();
    scene.setFixturePainter(nullptr);
}

TEST_F(GridTool, TheHandleKeepsItsScreenSizeAtEveryZoom)
{
    start(QPointF(200, 200));
    send(*tool, press(QPointF(200, 200)));
    send(*tool, drag(QPointF(205, 205)));
    ASSERT_TRUE(tool->isHandleShown());
    for (const double zoom : {0.25, 1.0, 4.0}) {
        QImage image(100, 100, QImage::Format_ARGB32);
        // Magenta counts as neither dark nor light below: its red is above 60 and its green below
        // 200.
        image.fill(QColor(255, 0, 255));
        {
            QPainter painter(&image);
            // The handle point lands on the image's centre.
            painter.scale(zoom, zoom);
            // The scene point 205 maps to zoom x (205 - 205 + 50 / zoom) = 50 at each zoom.
            painter.translate(-205 + 50 / zoom, -205 + 50 / zoom);
            tool->paint(painter);
        }
        // The handle is the only black and white on the picture.
        QRect handle;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const bool dark = c.red() < 60 && c.green() < 60 && c.blue() < 60;
                const bool light = c.red() > 200 && c.green() > 200 && c.blue() > 200;
                if (dark || light)
                    handle |= QRect(x, y, 1, 1);
            }
        }
        const QString name = QStringLiteral("array_handle_%1").arg(int(zoom * 100));
        // Turned by 45 degrees at this corner: the 20 x 10 pixel arrow covers about 14 x 14.
        const bool sized = std::abs(handle.width() - 14) <= 2 && std::abs(handle.height() - 14) <= 2 &&
            handle.contains(QPoint(50, 50));
        // The streamed part runs when the check fails, so a picture is kept for failures alone.
        EXPECT_TRUE(sized) << zoom << ": " << handle.width() << "x" << handle.height() << " at " << handle.x() << ","
                           << handle.y() << "; kept as " << Grabs::keep(image, name).toStdString();
    }
}
