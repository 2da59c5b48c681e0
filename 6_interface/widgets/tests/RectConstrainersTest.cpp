/*
 * Checks how the viewport, mask and active area constrainers correct a rectangle that is being
 * moved or resized. A test passes a rectangle and the edges being dragged; constrain changes the
 * rectangle in place and returns the edges, with those it had to correct added. Most tests are
 * tables of such calls, with the limits checked beside them. The active area also has aspect
 * modes, a scene form on QRectF with scaled limits, and a signal for changed constraints.
 */
#include "widgets/canvas/RectConstrainers.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>

namespace {

// Takes inclusive corners, unlike the QRect constructor, which takes a position and a size. The
// width is x2 - x1 + 1, so corners(0, 0, 1919, 1079) covers a canvas of 1920 by 1080.
QRect corners(int x1, int y1, int x2, int y2)
{
    QRect rect;
    rect.setCoords(x1, y1, x2, y2);
    return rect;
}

std::string text(const QRect &rect)
{
    return "(" + std::to_string(rect.left()) + ", " + std::to_string(rect.top()) + ", " + std::to_string(rect.right()) +
        ", " + std::to_string(rect.bottom()) + ")";
}

struct ConstrainCase
{
    const char *what;
    QRect in;
    Vortan::Edges edges;
    QRect out;
    // The edges passed in stay in the result even when nothing was corrected, so an empty result
    // means no edge was given and none changed.
    Vortan::Edges result;
};

} // namespace

TEST(ViewportRectConstrainerTest, KeepsTheViewportOnTheCanvas)
{
    ViewportRectConstrainer viewport(1920, 1080);
    EXPECT_EQ(viewport.minimumX(), 0);
    // The limit applies to the left edge: 1920 - 32 leaves room for the minimum width. The
    // vertical limit is 1080 - 32 in the same way.
    EXPECT_EQ(viewport.maximumX(), 1888);
    EXPECT_EQ(viewport.maximumY(), 1048);
    EXPECT_EQ(viewport.minimumWidth(), 32);
    EXPECT_EQ(viewport.maximumWidth(), 1920);
    EXPECT_EQ(viewport.maximumHeight(), 1080);
    // A rectangle before the canvas is shifted with its size kept: -10 to 99 becomes 0 to 109, and
    // only the left edge is reported although the right one moved too. Past the far side the left
    // edge is clamped alone and the right edge cut, so 1900 to 1950 becomes 1888 to 1919, the
    // minimum of 32. A width of 11 grows at its right edge, from 20 to 41.
    const ConstrainCase cases[] = {
        {"left of the canvas: moved right", corners(-10, 5, 99, 200), Vortan::NoEdges, corners(0, 5, 109, 200),
         Vortan::LeftEdge},
        {"past the right: left clamped, right cut", corners(1900, 0, 1950, 50), Vortan::NoEdges,
         corners(1888, 0, 1919, 50), Vortan::LeftEdge | Vortan::RightEdge},
        {"too narrow and too low", corners(10, 10, 20, 1100), Vortan::TopEdge, corners(10, 10, 41, 1079),
         Vortan::TopEdge | Vortan::RightEdge | Vortan::BottomEdge},
        {"above the canvas", corners(0, -5, 100, 100), Vortan::NoEdges, corners(0, 0, 100, 105), Vortan::TopEdge},
        {"inside: untouched", corners(100, 100, 500, 400), Vortan::RightEdge, corners(100, 100, 500, 400),
         Vortan::RightEdge},
    };
    for (const ConstrainCase &c : cases) {
        // A copy, because constrain writes its result into the rectangle it is given.
        QRect rect = c.in;
        EXPECT_EQ(viewport.constrain(rect, c.edges), c.result) << c.what;
        EXPECT_EQ(rect, c.out) << c.what << ": " << text(rect);
    }
}

TEST(MaskRectConstrainerTest, LetsTheMaskReachOffTheCanvas)
{
    MaskRectConstrainer mask(1920, 1080);
    // The lower limit mirrors the upper one, -(1920 - 32). It bounds the left edge whatever the
    // width, so a narrow mask can lie wholly off the canvas.
    EXPECT_EQ(mask.minimumX(), -1888);
    EXPECT_EQ(mask.maximumX(), 1888);
    EXPECT_EQ(mask.minimumY(), -1048);
    EXPECT_EQ(mask.maximumWidth(), 99999);
    // The first row shifts by 1112 and keeps its width of 1001. The second moves only the left
    // edge, from 1900 to 1888, so the width grows from 601 to 613. The last is 5101 wide and
    // stays, since the canvas size does not cap a mask.
    const ConstrainCase cases[] = {
        {"far left: moved right", corners(-3000, 0, -2000, 40), Vortan::NoEdges, corners(-1888, 0, -888, 40),
         Vortan::LeftEdge},
        {"far right: left clamped", corners(1900, 0, 2500, 40), Vortan::NoEdges, corners(1888, 0, 2500, 40),
         Vortan::LeftEdge},
        {"too small both ways", corners(0, 0, 10, 10), Vortan::NoEdges, corners(0, 0, 31, 31),
         Vortan::RightEdge | Vortan::BottomEdge},
        {"partly off the canvas: untouched", corners(-100, -100, 5000, 3000), Vortan::NoEdges,
         corners(-100, -100, 5000, 3000), Vortan::NoEdges},
    };
    for (const ConstrainCase &c : cases) {
        QRect rect = c.in;
        EXPECT_EQ(mask.constrain(rect, c.edges), c.result) << c.what;
        EXPECT_EQ(rect, c.out) << c.what << ": " << text(rect);
    }
}

TEST(ActiveAreaRectConstrainerTest, LimitsByAspectModeAtThePlatformLimits)
{
    struct Case
    {
        int mode;
        QRect reference;
        // Kept as doubles because an aspect lock gives fractional limits, such as 32 * 4 / 3 =
        // 42.67.
        double minimumWidth, minimumHeight, maximumWidth, maximumHeight;
    };
    // Mode 0 is free, 2 locks to 4:3, 3 to 16:9 and 1 to the shape of the reference. The minimum
    // is the smallest box of that shape with both sides at least 32, the maximum the largest that
    // fits the canvas. For a 400 by 100 reference that is 128 by 32 up to 1920 by 480; for 100 by
    // 400 the height binds, giving 270 by 1080.
    const Case cases[] = {
        {0, QRect(), 32, 32, 1920, 1080},
        {2, QRect(), 32 * 4.0 / 3.0, 32, 1440, 1080},
        {3, QRect(), 32 * 16.0 / 9.0, 32, 1920, 1080},
        {1, QRect(0, 0, 400, 100), 128, 32, 1920, 480},
        {1, QRect(0, 0, 100, 400), 32, 128, 270, 1080},
        // The input is not known: nothing to keep, constrained as free (no 0 / 0).
        {1, QRect(), 32, 32, 1920, 1080},
    };
    for (const Case &c : cases) {
        ActiveAreaRectConstrainer area(c.mode, QSize(1920, 1080), false, c.reference);
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " reference " + text(c.reference));
        EXPECT_DOUBLE_EQ(area.minimumWidthLimit(), c.minimumWidth);
        EXPECT_DOUBLE_EQ(area.minimumHeightLimit(), c.minimumHeight);
        EXPECT_DOUBLE_EQ(area.maximumWidthLimit(), c.maximumWidth);
        EXPECT_DOUBLE_EQ(area.maximumHeightLimit(), c.maximumHeight);
        // The integer accessors drop the fraction: 42.67 reads as 42 and 56.89 as 56.
        EXPECT_EQ(area.minimumWidth(), int(c.minimumWidth));
        EXPECT_EQ(area.maximumHeight(), int(c.maximumHeight));
    }
}

TEST(ActiveAreaRectConstrainerTest, NegativePositionsFollowThePlatform)
{
    ActiveAreaRectConstrainer inside(0, QSize(1920, 1080), false, QRect());
    ActiveAreaRectConstrainer outside(0, QSize(1920, 1080), true, QRect());
    EXPECT_EQ(inside.minimumX(), 0);
    EXPECT_EQ(inside.minimumY(), 0);
    // One less than the canvas size, -(1920 - 1), not less the 32 of the viewport and mask.
    EXPECT_EQ(outside.minimumX(), -1919);
    EXPECT_EQ(outside.minimumY(), -1079);
    EXPECT_EQ(inside.maximumX(), 1919);
    EXPECT_EQ(outside.maximumY(), 1079);

    // A rectangle of 1000 by 500 shared by both calls: the first must leave it as it is for the
    // second to start from -100, -20. The second adds the top edge to its result because it shifts
    // the rectangle down by 20.
    QRect left = corners(-100, -20, 899, 479);
    EXPECT_EQ(outside.constrain(left, Vortan::LeftEdge), Vortan::LeftEdge);
    EXPECT_EQ(left, corners(-100, -20, 899, 479)) << "a left edge of -100 stays";
    EXPECT_EQ(inside.constrain(left, Vortan::LeftEdge), Vortan::LeftEdge | Vortan::TopEdge);
    EXPECT_EQ(left, corners(0, 0, 999, 499)) << "moved onto the canvas, size kept";
}

TEST(ActiveAreaRectConstrainerTest, DraggedEdgesFollowTheAspectLock)
{
    struct Case
    {
        const char *what;
        int mode;
        QRect in;
        Vortan::Edges edges;
        QRect out;
        Vortan::Edges result;
    };
    const Vortan::Edges both = Vortan::BottomEdge | Vortan::RightEdge;
    // Dragging one edge sets the other side from the ratio: 960 wide at 16:9 gives 540 high, so
    // top 10 ends at 549. If the derived side is too large, it is capped and the dragged side
    // follows: 1920 wide at 4:3 asks for 1440 high, gets 1080 and falls back to 1440 wide. The
    // derived edge is reported only if it changed. With both edges dragged neither the ratio nor
    // the minimum applies, so 11 by 11 stays.
    const Case cases[] = {
        {"16:9, right to 960", 3, corners(0, 10, 959, 100), Vortan::RightEdge, corners(0, 10, 959, 549), both},
        {"4:3, right to the full width: height capped", 2, corners(0, 0, 1919, 100), Vortan::RightEdge,
         corners(0, 0, 1439, 1079), both},
        {"16:9, right to 20: width raised, height 32", 3, corners(5, 5, 24, 100), Vortan::RightEdge,
         corners(5, 5, 36, 36), both},
        {"16:9, height already right", 3, corners(0, 0, 959, 539), Vortan::RightEdge, corners(0, 0, 959, 539),
         Vortan::RightEdge},
        {"4:3, bottom to 600", 2, corners(0, 0, 100, 599), Vortan::BottomEdge, corners(0, 0, 799, 599), both},
        {"16:9, bottom past the canvas", 3, corners(0, 0, 100, 1199), Vortan::BottomEdge, corners(0, 0, 1919, 1079),
         both},
        {"free, right too far: width capped only", 0, corners(0, 0, 2999, 100), Vortan::RightEdge,
         corners(0, 0, 1919, 100), Vortan::RightEdge},
        {"free, bottom too short", 0, corners(0, 0, 100, 3), Vortan::BottomEdge, corners(0, 0, 100, 31),
         Vortan::BottomEdge},
        {"16:9, a corner: only the position rule", 3, corners(0, 0, 10, 10), both, corners(0, 0, 10, 10), both},
    };
    for (const Case &c : cases) {
        ActiveAreaRectConstrainer area(c.mode, QSize(1920, 1080), false, QRect());
        QRect rect = c.in;
        EXPECT_EQ(area.constrain(rect, c.edges), c.result) << c.what;
        EXPECT_EQ(rect, c.out) << c.what << ": " << text(rect);
    }
}

TEST(ActiveAreaRectConstrainerTest, SceneFormScalesTheLimits)
{
    ActiveAreaRectConstrainer area(3, QSize(1920, 1080), false, QRect());
    area.setSceneScale(2.0);
    QRectF wide(-5, 10, 800, 100);
    // The height follows the width, 800 * 9 / 16 = 450. The shift from -5 to 0 is not reported as
    // a left edge here, unlike in the integer form.
    EXPECT_EQ(area.constrainScene(wide, Vortan::RightEdge), Vortan::BottomEdge | Vortan::RightEdge);
    EXPECT_EQ(wide, QRectF(0, 10, 800, 450)) << "moved onto the canvas, 16:9 height";
    QRectF tall(0, 0, 100, 5000);
    EXPECT_EQ(area.constrainScene(tall, Vortan::BottomEdge), Vortan::BottomEdge | Vortan::RightEdge);
    EXPECT_EQ(tall, QRectF(0, 0, 3840, 2160)) << "height capped at twice the canvas height";

    ActiveAreaRectConstrainer classic(2, QSize(1920, 1080), true, QRect());
    // Outside positions are allowed, so x stays at -10. The width of 1920 would need a height of
    // 1440; the cap of 1080 brings it back to 1440.
    QRectF full(-10, 0, 1920, 10);
    EXPECT_EQ(classic.constrainScene(full, Vortan::RightEdge), Vortan::BottomEdge | Vortan::RightEdge);
    EXPECT_EQ(full, QRectF(-10, 0, 1440, 1080));
    ActiveAreaRectConstrainer free(0, QSize(1920, 1080), false, QRect());
    // In free mode only the dragged side is held to its limit: the width rises to 32 while the
    // height of 10 stays.
    QRectF narrow(0, 0, 10, 10);
    EXPECT_EQ(free.constrainScene(narrow, Vortan::RightEdge), Vortan::RightEdge);
    EXPECT_EQ(narrow, QRectF(0, 0, 32, 10));
}

TEST(ActiveAreaRectConstrainerTest, AnnouncesEveryChangeOfItsLimits)
{
    ActiveAreaConstrainerState state;
    ActiveAreaRectConstrainer area(state);
    EXPECT_TRUE(area.allowOutside());
    EXPECT_EQ(area.canvasSize(), QSize(-1, -1));
    // Without a canvas size the limits must still be numbers. NaN compares false with everything,
    // so it would slip through range checks unnoticed.
    for (double limit :
         {area.minimumWidthLimit(), area.maximumWidthLimit(), area.minimumHeightLimit(), area.maximumHeightLimit()})
        EXPECT_FALSE(std::isnan(limit));
    // Attached after construction, so it counts only what the setters announce; the counts below
    // add up from call to call.
    QSignalSpy changes(&area, &RectConstrainer::constraintsChanged);
    area.setCanvasSize(1920, 1080);
    EXPECT_EQ(changes.size(), 1);
    area.setCanvasSize(1920, 1080);
    EXPECT_EQ(changes.size(), 1) << "the same size changes nothing";
    area.setReference(1, QRect(0, 0, 400, 100));
    EXPECT_EQ(changes.size(), 2);
    EXPECT_DOUBLE_EQ(area.maximumHeightLimit(), 480);
    area.setReference(7, QRect(0, 0, 400, 100));
    // The new mode is announced even though the maximum height stays at 480, so a listener cannot
    // take the signal as proof that a limit moved.
    EXPECT_EQ(changes.size(), 3);
    EXPECT_DOUBLE_EQ(area.maximumHeightLimit(), 480) << "an unknown mode leaves the limits";

    ViewportRectConstrainer viewport(-1, -1);
    QSignalSpy viewportChanges(&viewport, &RectConstrainer::constraintsChanged);
    viewport.setCanvasSize(640, 480);
    viewport.setCanvasSize(640, 480);
    // The second call repeats the size and must stay silent, as with the active area.
    EXPECT_EQ(viewportChanges.size(), 1);
    EXPECT_EQ(viewport.maximumX(), 608);
}
