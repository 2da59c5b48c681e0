/*
 * Drives the rotate tool with scene positions and a zoom factor, and checks its state, angle,
 * anchor and signals. A gesture runs through a hover move, a press on the handle or the anchor,
 * moves that turn or shift, and a release that tests the hover again. Most tests use a tool
 * without a scene; those for grid snapping and status tips take the tool inside a CanvasScene and
 * set the scene's record, which the tool reads. The last test paints the tool into an image and
 * looks at the pixels.
 */
#include "widgets/canvas/RotateTool.h"

#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasScenePrivate.h"

#include "engine_record/ZentavoAppEngine.h"

#include "testing/Grabs.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double rotateTestPi = 3.14159265358979323846;

// The point at the distance from the anchor in the direction of the angle (0 up, clockwise).
QPointF towards(const QPointF &anchor, double degrees, double distance)
{
    const double radians = degrees * rotateTestPi / 180;
    // Scene y grows downwards, so up is minus the cosine: from an anchor at the origin, 0 degrees
    // gives (0, -distance) and 90 degrees gives (distance, 0).
    return anchor + QPointF(distance * std::sin(radians), -distance * std::cos(radians));
}

// Hovers the handle, presses it and drags to the angle; returns the tool's angle.
double dragTo(RotateTool &tool, double degrees, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The handle moves with the angle and the zoom, so its place is asked for anew and not
    // assumed. The last argument of the mouse calls is the same zoom, 1.
    const QPointF handle = tool.handlePosition(1);
    tool.mouseMove(handle, Qt::NoModifier, 1);
    EXPECT_EQ(tool.state(), RotateTool::HandleHover);
    EXPECT_TRUE(tool.mousePress(handle, Qt::LeftButton, Qt::NoModifier, 1));
    EXPECT_EQ(tool.state(), RotateTool::Rotating);
    // The pointer goes 100 units out while the handle sits at about 40; only the direction from
    // the anchor counts, not the distance.
    EXPECT_TRUE(tool.mouseMove(towards(tool.anchorPos(), degrees, 100), modifiers, 1));
    // Read before the release, so the value is what the drag itself produced.
    const double angle = tool.angle();
    tool.mouseRelease(towards(tool.anchorPos(), degrees, 100), Qt::LeftButton, 1);
    return angle;
}

} // namespace

TEST(RotateTool, DraggingTheHandleTurnsInSteps)
{
    struct Case
    {
        int support;
        double pointing;
        Qt::KeyboardModifiers modifiers;
        double angle;
    };
    // Support 2 turns freely: to the nearest 5 degrees, so 47.9 gives 50 and 183 gives 185, kept
    // as -175. With Shift it rounds down to whole degrees, so 47.9 gives 47 but -47.9 gives -48.
    // Support 1 allows quarter turns, with halves rounded up: 45 gives 90 and -135 gives -90.
    const std::vector<Case> cases = {
        {2, 90, Qt::NoModifier, 90},      {2, 180, Qt::NoModifier, 180}, {2, -90, Qt::NoModifier, -90},
        {2, 0, Qt::NoModifier, 0},        {2, 182, Qt::NoModifier, 180}, {2, 183, Qt::NoModifier, -175},
        {2, 47.9, Qt::ShiftModifier, 47}, {2, 47.9, Qt::NoModifier, 50}, {2, -47.9, Qt::ShiftModifier, -48},
        {1, 45, Qt::NoModifier, 90},      {1, 40, Qt::NoModifier, 0},    {1, -135, Qt::NoModifier, -90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pointing);
        RotateTool tool(nullptr);
        // The support comes before the angle because it decides which angles the tool will keep.
        tool.setRotationSupport(c.support);
        tool.setAnchorPos(QPointF(200, 300));
        // From a start that is not the result, so the angle changes.
        tool.setAngle(c.angle == 0 ? 90 : 0);
        EXPECT_EQ(dragTo(tool, c.pointing, c.modifiers), c.angle);
    }
}

TEST(RotateTool, AnglesStayInTheHalfOpenTurn)
{
    RotateTool tool(nullptr);
    QSignalSpy changed(&tool, &RotateTool::angleChanged);
    // The range excludes -180 and includes 180, so -180 becomes 180 and -181 becomes 179. For 1e9,
    // 2777777 full turns leave 280, which is kept as -80.
    const std::pair<double, double> cases[] = {{540, 180}, {-180, 180}, {-181, 179}, {720.5, 0.5}, {1e9, -80}};
    for (const auto &[given, kept] : cases) {
        SCOPED_TRACE(given);
        tool.setAngle(given);
        EXPECT_DOUBLE_EQ(tool.angle(), kept);
    }
    const int before = changed.count();
    // 280 is the same direction as the present -80, so there is no change to signal.
    tool.setAngle(-80 + 360);
    EXPECT_EQ(changed.count(), before);
    // Not a number is ignored and the last good angle stays.
    tool.setAngle(std::nan(""));
    EXPECT_DOUBLE_EQ(tool.angle(), -80);
    // Quarter turns round the current angle at once.
    tool.setRotationSupport(1);
    // -80 lies nearest to -90 among the quarter turns.
    EXPECT_EQ(tool.angle(), -90);
}

TEST(RotateTool, HandleIsHitWithinTenScreenPixelsAtEveryZoom)
{
    // The scene is much larger than the view at each of the zooms, so centerOn can put the origin
    // in the middle without being held back by the scene's edge.
    QGraphicsScene scene(-2000, -2000, 4000, 4000);
    QGraphicsView view(&scene);
    view.resize(400, 400);
    for (const double zoom : {0.25, 1.0, 2.0, 8.0}) {
        SCOPED_TRACE(zoom);
        view.setTransform(QTransform::fromScale(zoom, zoom));
        view.centerOn(0, 0);
        const double s = std::abs(view.transform().m11());
        RotateTool tool(nullptr);
        tool.setAnchorPos(QPointF(0, 0));
        // At 90 degrees the handle lies straight to the right of the anchor, so the offsets below
        // can be given along the axes.
        tool.setAngle(90);
        const QPoint anchorPixel = view.mapFromScene(tool.anchorPos());
        const QPointF handle = tool.handlePosition(s);
        // 40 screen pixels to the right, within the truncation to whole scene units.
        EXPECT_NEAR(handle.x(), 40 / s, 1.0);
        EXPECT_EQ(handle.y(), 0);
        struct Hit
        {
            QPoint offset; // screen pixels from the anchor
            RotateTool::State state;
        };
        // The handle's place in pixels is taken from the tool and not set to 40, since truncating
        // to whole scene units can shift it: at zoom 8 one unit is 8 pixels.
        const double handlePixels = handle.x() * s;
        const int h = int(std::lround(handlePixels));
        // Offsets of 9 pixels fall inside the reach of ten and those of 12 outside it, on both the
        // handle and the anchor, whatever the zoom.
        const Hit hits[] = {
            {{h, 0}, RotateTool::HandleHover}, {{h, 9}, RotateTool::HandleHover},  {{h + 12, 0}, RotateTool::Idle},
            {{0, 0}, RotateTool::AnchorHover}, {{0, -9}, RotateTool::AnchorHover}, {{0, -12}, RotateTool::Idle},
            {{-12, 0}, RotateTool::Idle},
        };
        for (const Hit &hit : hits) {
            SCOPED_TRACE(hit.offset.x() * 100 + hit.offset.y());
            const QPointF scenePos = view.mapToScene(anchorPixel + hit.offset);
            // A move that merely hovers returns false, so the scene may go on with it; a move
            // during a drag returns true.
            EXPECT_FALSE(tool.mouseMove(scenePos, Qt::NoModifier, s));
            EXPECT_EQ(tool.state(), hit.state);
        }
    }
}

TEST(RotateTool, PressesAndReleases)
{
    RotateTool tool(nullptr);
    QSignalSpy states(&tool, &RotateTool::stateChanged);
    QSignalSpy finished(&tool, &RotateTool::editingAngleFinished);
    // Away from the tool a left press is the scene's.
    EXPECT_FALSE(tool.mousePress(QPointF(500, 500), Qt::LeftButton, Qt::NoModifier, 1));
    // Any other button is consumed and changes nothing.
    tool.mouseMove(QPointF(0, 0), Qt::NoModifier, 1);
    // No anchor was set, so this also relies on the anchor starting at the origin.
    ASSERT_EQ(tool.state(), RotateTool::AnchorHover);
    EXPECT_TRUE(tool.mousePress(QPointF(0, 0), Qt::RightButton, Qt::NoModifier, 1));
    EXPECT_EQ(tool.state(), RotateTool::AnchorHover);

    // A rotation: the finish comes once, while the state is still Rotating.
    tool.mouseMove(tool.handlePosition(1), Qt::NoModifier, 1);
    tool.mousePress(tool.handlePosition(1), Qt::LeftButton, Qt::NoModifier, 1);
    // Starts as a state other than the expected one, so a signal that never came would show.
    RotateTool::State whenFinished = RotateTool::Idle;
    QObject::connect(&tool, &RotateTool::editingAngleFinished, [&] { whenFinished = tool.state(); });
    tool.mouseMove(QPointF(100, 0), Qt::NoModifier, 1);
    // Releasing another button does not end the rotation.
    tool.mouseRelease(QPointF(100, 0), Qt::RightButton, 1);
    EXPECT_EQ(finished.count(), 0);
    // Released over the handle's new place, 40 pixels right of the anchor.
    tool.mouseRelease(QPointF(40, 0), Qt::LeftButton, 1);
    // The drag to (100, 0) turned the tool to 90 degrees, which put the handle under the release
    // point.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(whenFinished, RotateTool::Rotating);
    // The hover test runs at the release.
    EXPECT_EQ(tool.state(), RotateTool::HandleHover);
    tool.reset();
    EXPECT_EQ(tool.state(), RotateTool::Idle);
    ASSERT_FALSE(states.isEmpty());
    // The signal carries the old state first and the new one second.
    const auto last = states.takeLast();
    EXPECT_EQ(last.at(0).value<RotateTool::State>(), RotateTool::HandleHover);
    EXPECT_EQ(last.at(1).value<RotateTool::State>(), RotateTool::Idle);
}

TEST(RotateTool, AnchorDragSnapsToTheGrid)
{
    ZentavoAppEngine engine;
    CanvasScene scene(engine);
    CanvasScenePrivate &record = scene.record();
    record.gridSnapping = true;
    record.gridSpacing = 10;
    RotateTool &tool = record.rotateTool;
    tool.setAnchorPos(QPointF(0, 0));
    // The press lands 2 right and 1 below the anchor, and the drag keeps that offset so the anchor
    // does not jump to the pointer.
    tool.mouseMove(QPointF(2, 1), Qt::NoModifier, 1);
    ASSERT_TRUE(tool.mousePress(QPointF(2, 1), Qt::LeftButton, Qt::NoModifier, 1));
    EXPECT_EQ(tool.state(), RotateTool::MovingAnchor);
    QSignalSpy moved(&tool, &RotateTool::anchorPosChanged);
    EXPECT_TRUE(tool.mouseMove(QPointF(25, 38), Qt::NoModifier, 1));
    // Less the offset, (25, 38) becomes (23, 37), which the spacing of 10 rounds to (20, 40).
    EXPECT_EQ(tool.anchorPos(), QPointF(20, 40));
    ASSERT_EQ(moved.count(), 1);
    // The setting is read at each move, so the same pointer position now gives the unrounded
    // place.
    record.gridSnapping = false;
    tool.mouseMove(QPointF(25, 38), Qt::NoModifier, 1);
    EXPECT_EQ(tool.anchorPos(), QPointF(23, 37));
}

TEST(RotateTool, FinePrecisionTipWhileRotatingOnFreeRotation)
{
    ZentavoAppEngine engine;
    CanvasScene scene(engine);
    CanvasScenePrivate &record = scene.record();
    RotateTool &tool = record.rotateTool;
    for (const int support : {2, 1}) {
        SCOPED_TRACE(support);
        record.rotationSupport = support;
        tool.mouseMove(tool.handlePosition(1), Qt::NoModifier, 1);
        tool.mousePress(tool.handlePosition(1), Qt::LeftButton, Qt::NoModifier, 1);
        ASSERT_EQ(tool.state(), RotateTool::Rotating);
        // One tip is there already; free rotation adds a second during the drag, and quarter turns
        // do not, as fine steps have no use there.
        EXPECT_EQ(record.statusTips.size(), support == 2 ? 2u : 1u);
        // Released far from both handle and anchor, so the hover test ends in Idle and the extra
        // tip goes.
        tool.mouseRelease(QPointF(900, 900), Qt::LeftButton, 1);
        EXPECT_EQ(tool.state(), RotateTool::Idle);
        EXPECT_EQ(record.statusTips.size(), 1u);
        EXPECT_TRUE(record.draggedFixtures.none());
    }
}

TEST(RotateTool, LabelSitsBesideTheAnchorInBothViews)
{
    RotateTool tool(nullptr);
    // The anchor is in the middle of the 200 pixel wide image, so mirroring leaves it in place and
    // only swaps the sides.
    tool.setAnchorPos(QPointF(100, 50));
    // The position label belongs to the anchor drag, so the tool has to be in that state before it
    // is painted.
    tool.mouseMove(QPointF(100, 50), Qt::NoModifier, 1);
    ASSERT_TRUE(tool.mousePress(QPointF(100, 50), Qt::LeftButton, Qt::NoModifier, 1));
    ASSERT_EQ(tool.state(), RotateTool::MovingAnchor);
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            if (mirrored) {
                // Rear Edit: the view mirrors the scene about its middle.
                painter.translate(200, 0);
                // With the shift by 200 this maps x to 200 - x, so a label at 75 would land at
                // 125.
                painter.scale(-1, 1);
            }
            tool.paint(painter);
        }
        // The position label stands left of the anchor in the scene: on screen left in the front
        // view, right in the mirrored one; the other side stays clear beyond the handle's ring.
        const QRect left(0, 40, 75, 20);
        const QRect right(125, 40, 75, 20);
        const QRect labelSide = mirrored ? right : left;
        const QRect clearSide = mirrored ? left : right;
        int drawn = 0;
        for (int y = labelSide.top(); y <= labelSide.bottom(); ++y) {
            for (int x = labelSide.left(); x <= labelSide.right(); ++x)
                drawn += image.pixelColor(x, y) != QColor(Qt::white);
        }
        // The image is saved only on failure, since the message is not evaluated when the check
        // holds.
        EXPECT_GT(drawn, 0) << Grabs::keep(image, QStringLiteral("rotate-label-missing")).toStdString();
        EXPECT_TRUE(Grabs::regionIs(image, clearSide, Qt::white, QStringLiteral("rotate-label-wrong-side")));
    }
}
