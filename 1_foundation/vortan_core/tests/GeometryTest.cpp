#include "vortan_core/Geometry.h"
#include "vortan_core/Triangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string describe(const QRect &r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
        std::to_string(r.height());
}

std::string describe(const QRectF &r)
{
    std::ostringstream s;
    s << r.x() + 0.0 << "," << r.y() + 0.0 << " " << r.width() << "x" << r.height();
    return s.str();
}

// Adding 0.0 writes -0 as 0.
std::string describe(const QPointF &p)
{
    std::ostringstream s;
    s << "(" << p.x() + 0.0 << "," << p.y() + 0.0 << ")";
    return s.str();
}

std::string describe(const std::vector<QPointF> &polygon)
{
    std::string text;
    for (const QPointF &p : polygon)
        text += describe(p);
    return text;
}

TEST(GeometryTest, Rounding)
{
    const QRectF r(0.5, -0.5, 2.25, 3.0);
    EXPECT_EQ(describe(ceilRect(r)), "1,0 3x3");
    EXPECT_EQ(describe(floorRect(r)), "0,-1 2x3");
    EXPECT_EQ(ceilPoint(QPointF(1.1, -1.1)), QPoint(2, -1));
    EXPECT_EQ(floorPoint(QPointF(1.1, -1.1)), QPoint(1, -2));
    EXPECT_EQ(ceilPoint(QPointF(2.0, -3.0)), QPoint(2, -3));

    struct Case
    {
        QRectF rect;
        QRect inner;
    } cases[] = {
        {{0.5, 0.5, 2, 2}, QRect(QPoint(1, 1), QPoint(1, 1))},
        {{0, 0, 4, 3}, QRect(0, 0, 4, 3)},
        {{-1.5, 0.25, 3.5, 1.5}, QRect(QPoint(-1, 1), QPoint(1, 0))},
        {{0.2, 0.2, 0.5, 0.5}, QRect(QPoint(1, 1), QPoint(-1, -1))},
    };
    for (const Case &c : cases) {
        const QRect inner = innerRect(c.rect);
        EXPECT_EQ(inner.left(), c.inner.left()) << describe(c.rect);
        EXPECT_EQ(inner.top(), c.inner.top()) << describe(c.rect);
        EXPECT_EQ(inner.right(), c.inner.right()) << describe(c.rect);
        EXPECT_EQ(inner.bottom(), c.inner.bottom()) << describe(c.rect);
    }
}

TEST(GeometryTest, ScaleModes)
{
    using Vortan::ScaleMode;
    struct Case
    {
        ScaleMode mode;
        QRectF bounds;
        QSizeF size;
        const char *expected;
    } cases[] = {
        {ScaleMode::FitInside, {0, 0, 100, 50}, {20, 20}, "25,0 50x50"},
        {ScaleMode::Fill, {0, 0, 100, 50}, {20, 20}, "0,-25 100x100"},
        {ScaleMode::Stretch, {0, 0, 100, 50}, {20, 20}, "0,0 100x50"},
        {ScaleMode::None, {0, 0, 100, 50}, {20, 20}, "40,15 20x20"},
        {ScaleMode::FitInside, {10, 20, 30, 60}, {200, 100}, "10,42.5 30x15"},
        {ScaleMode::Fill, {10, 20, 30, 60}, {200, 100}, "-35,20 120x60"},
        {ScaleMode::None, {10, 20, 30, 60}, {200, 100}, "-75,0 200x100"},
        {ScaleMode(7), {0, 0, 100, 50}, {20, 20}, "40,15 20x20"},
    };
    for (const Case &c : cases) {
        QRectF rect(QPointF(3, 4), c.size);
        applyScaleMode(c.bounds, c.mode, rect);
        EXPECT_EQ(describe(rect), c.expected) << int(c.mode) << " in " << describe(c.bounds);
    }
}

TEST(GeometryTest, ScaleModesOnIntegers)
{
    using Vortan::ScaleMode;
    struct Case
    {
        ScaleMode mode;
        QRect bounds;
        QSize size;
        const char *expected;
    } cases[] = {
        {ScaleMode::FitInside, {0, 0, 100, 50}, {20, 20}, "25,0 50x50"},
        {ScaleMode::Fill, {0, 0, 100, 50}, {20, 20}, "0,-25 100x100"},
        {ScaleMode::Stretch, {0, 0, 100, 50}, {20, 20}, "0,0 100x50"},
        {ScaleMode::None, {0, 0, 100, 50}, {20, 20}, "40,15 20x20"},
        // Odd differences: integer division puts the extra pixel on the right and bottom.
        {ScaleMode::None, {0, 0, 10, 10}, {3, 4}, "3,3 3x4"},
        {ScaleMode::None, {5, 5, 1, 1}, {3, 3}, "4,4 3x3"},
    };
    for (const Case &c : cases) {
        QRect rect(QPoint(7, 8), c.size);
        applyScaleModeInt(c.bounds, c.mode, rect);
        EXPECT_EQ(describe(rect), c.expected) << int(c.mode) << " in " << describe(c.bounds);
        EXPECT_EQ(rect.right(), rect.left() + rect.width() - 1);
    }
}

TEST(GeometryTest, Alignment)
{
    const QRect bounds(10, 20, 100, 50); // right 109, bottom 69
    const QSize size(30, 11);
    struct Case
    {
        Qt::Alignment alignment;
        const char *expected;
        const char *expectedF;
    } cases[] = {
        {Qt::AlignLeft | Qt::AlignTop, "10,20 30x11", "10,20 30x11"},
        {Qt::AlignRight | Qt::AlignTop, "80,20 30x11", "80,20 30x11"},
        {Qt::AlignHCenter | Qt::AlignVCenter, "45,39 30x11", "45,39.5 30x11"},
        {Qt::AlignLeft | Qt::AlignBottom, "10,59 30x11", "10,59 30x11"},
        {Qt::AlignRight | Qt::AlignBottom, "80,59 30x11", "80,59 30x11"},
        // Right wins over centre; vertical centre wins over bottom.
        {Qt::AlignRight | Qt::AlignHCenter | Qt::AlignVCenter | Qt::AlignBottom, "80,39 30x11", "80,39.5 30x11"},
        {Qt::Alignment(), "10,20 30x11", "10,20 30x11"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(describe(alignRect(c.alignment, size, bounds)), c.expected) << int(c.alignment);
        EXPECT_EQ(describe(alignRectF(c.alignment, QSizeF(size), QRectF(bounds))), c.expectedF) << int(c.alignment);
    }
}

TEST(GeometryTest, Corners)
{
    const QRect r(10, 20, 5, 6); // right 14, bottom 25
    const QRectF rf(1.5, 2.5, 3, 4);
    struct Case
    {
        Qt::Corner corner;
        int alignment;
        QPoint point;
        QPointF pointF;
    } cases[] = {
        {Qt::TopLeftCorner, 0x21, {10, 20}, {1.5, 2.5}},
        {Qt::TopRightCorner, 0x22, {15, 20}, {4.5, 2.5}},
        {Qt::BottomLeftCorner, 0x41, {10, 26}, {1.5, 6.5}},
        {Qt::BottomRightCorner, 0x42, {15, 26}, {4.5, 6.5}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(int(cornerAlignment(c.corner)), c.alignment) << int(c.corner);
        EXPECT_EQ(cornerPoint(c.corner, r), c.point) << int(c.corner);
        EXPECT_EQ(cornerPointF(c.corner, rf), c.pointF) << int(c.corner);
    }
}

TEST(GeometryTest, Lines)
{
    const QLineF up(QPointF(0, 0), QPointF(0, 10));
    EXPECT_TRUE(isOnOrRightOf(QPointF(5, 5), up));
    EXPECT_TRUE(isOnOrRightOf(QPointF(0, 20), up));
    EXPECT_FALSE(isOnOrRightOf(QPointF(-5, 5), up));

    struct Case
    {
        QLineF a;
        QLineF b;
        QPointF expected;
    } cases[] = {
        {{0, 0, 10, 10}, {0, 10, 10, 0}, {5, 5}},
        {{0, 0, 1, 0}, {3, -1, 3, 1}, {3, 0}},
        // The lines, not the segments: the crossing lies beyond both.
        {{0, 0, 1, 1}, {5, 0, 4, 1}, {2.5, 2.5}},
        {{0, 0, 1, 1}, {0, 1, 1, 2}, {0, 0}},
        {{0, 0, 1, 1}, {2, 2, 3, 3}, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(describe(lineIntersection(c.a, c.b)), describe(c.expected));
}

TEST(GeometryTest, PolygonArea)
{
    EXPECT_EQ(polygonArea({}), 0.0);
    EXPECT_EQ(polygonArea({{1, 1}}), 0.0);
    EXPECT_EQ(polygonArea({{0, 0}, {4, 4}}), 0.0);
    EXPECT_EQ(polygonArea({{0, 0}, {4, 0}, {4, 3}}), 6.0);
    EXPECT_EQ(polygonArea({{0, 0}, {4, 3}, {4, 0}}), 6.0);
    EXPECT_EQ(polygonArea({{0, 0}, {0, 2}, {2, 2}, {2, 0}}), 4.0);
}

// Clip polygons wind so that their inside is on the right of each edge.
const std::vector<QPointF> bigSquare = {{-10, -10}, {-10, 10}, {10, 10}, {10, -10}};
const std::vector<QPointF> unitSquare = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

TEST(GeometryTest, ClipPolygon)
{
    EXPECT_EQ(describe(clipPolygon(unitSquare, bigSquare)), describe(unitSquare));
    EXPECT_EQ(describe(clipPolygon(unitSquare, {{0, 0}, {5, 5}})), describe(unitSquare));
    EXPECT_EQ(describe(clipPolygon({{0, 0}, {3, 3}}, bigSquare)), describe(std::vector<QPointF>{{0, 0}, {3, 3}}));

    // Half of the subject lies outside: the overlap is a 1 by 2 rectangle.
    const std::vector<QPointF> wide = {{-1, 0}, {-1, 2}, {1, 2}, {1, 0}};
    const std::vector<QPointF> rightHalf = {{0, -5}, {0, 5}, {5, 5}, {5, -5}};
    const std::vector<QPointF> clipped = clipPolygon(wide, rightHalf);
    EXPECT_DOUBLE_EQ(polygonArea(clipped), 2.0);
    for (const QPointF &p : clipped)
        EXPECT_GE(p.x(), 0.0) << describe(clipped);

    // A triangle clipped to the unit square keeps the part inside.
    const std::vector<QPointF> triangle = {{0, 0}, {0, 2}, {2, 0}};
    EXPECT_DOUBLE_EQ(polygonArea(clipPolygon(triangle, unitSquare)), 1.0);

    // A subject entirely outside gives nothing, and stays safe through the remaining edges.
    EXPECT_TRUE(clipPolygon({{20, 20}, {20, 21}, {21, 21}}, bigSquare).empty());

    // Points shared by the subject and the clip edge are not repeated.
    const std::vector<QPointF> touching = clipPolygon(bigSquare, bigSquare);
    EXPECT_EQ(describe(touching), describe(bigSquare));
}

TEST(GeometryTest, NearlyEqual)
{
    EXPECT_TRUE(nearlyEqual(0.0, 0.0));
    EXPECT_TRUE(nearlyEqual(0.0, 1e-12));
    EXPECT_FALSE(nearlyEqual(0.0, 2e-12));
    EXPECT_TRUE(nearlyEqual(1e6, 1e6 + 1e-7));
    EXPECT_FALSE(nearlyEqual(1e6, 1e6 + 1e-5));
    EXPECT_TRUE(nearlyEqual(1e-20, 1e-20 * (1 + 1e-13)));
    EXPECT_FALSE(nearlyEqual(1e-20, 2e-20));
    EXPECT_FALSE(nearlyEqual(-1.0, 1.0));
}

TEST(GeometryTest, ClosestPointOnSegment)
{
    struct Case
    {
        QPointF p, q, r;
        double t;
        double distance;
        QPointF point;
    } cases[] = {
        {{5, 3}, {0, 0}, {10, 0}, 0.5, 3.0, {5, 0}},   {{-4, 3}, {0, 0}, {10, 0}, 0.0, 5.0, {0, 0}},
        {{13, 4}, {0, 0}, {10, 0}, 1.0, 5.0, {10, 0}}, {{3, 4}, {1, 1}, {1, 1}, 0.0, std::sqrt(13.0), {1, 1}},
        {{1, 1}, {1, 1}, {1, 1}, 0.0, 0.0, {1, 1}},
    };
    for (const Case &c : cases) {
        const SegmentPoint s = closestPointOnSegment(c.p, c.q, c.r);
        EXPECT_DOUBLE_EQ(s.t, c.t) << describe(c.p);
        EXPECT_DOUBLE_EQ(s.distance, c.distance) << describe(c.p);
        EXPECT_EQ(describe(s.point), describe(c.point));
    }
}

TEST(TriangleTest, Contains)
{
    const QPointF a(0, 0), b(4, 0), c(0, 4);
    for (const Triangle &t : {Triangle(a, b, c), Triangle(a, c, b)}) {
        EXPECT_TRUE(t.contains(a));
        EXPECT_TRUE(t.contains(b));
        EXPECT_TRUE(t.contains(c));
        EXPECT_TRUE(t.contains(QPointF(1, 1)));
        EXPECT_TRUE(t.contains(QPointF(2, 2))); // on the hypotenuse
        EXPECT_TRUE(t.contains(QPointF(2, 0))); // on an edge
        EXPECT_FALSE(t.contains(QPointF(2.01, 2.01)));
        EXPECT_FALSE(t.contains(QPointF(-0.01, 1)));
        EXPECT_FALSE(t.contains(QPointF(1, -0.01)));
        EXPECT_FALSE(t.contains(QPointF(5, 5)));
    }
}

TEST(TriangleTest, ClosestPoint)
{
    const Triangle t(QPointF(0, 0), QPointF(4, 0), QPointF(0, 4));
    EXPECT_EQ(describe(t.closestPoint(QPointF(1, 1))), "(1,1)");
    EXPECT_EQ(describe(t.closestPoint(QPointF(2, -3))), "(2,0)");
    EXPECT_EQ(describe(t.closestPoint(QPointF(3, 3))), "(2,2)");
    EXPECT_EQ(describe(t.closestPoint(QPointF(-1, 2))), "(0,2)");
    EXPECT_EQ(describe(t.closestPoint(QPointF(6, -1))), "(4,0)");
    // Equally near to edges a-b and c-a: the earlier edge's point (both are the corner a).
    EXPECT_EQ(describe(t.closestPoint(QPointF(-1, -1))), "(0,0)");
}

TEST(TriangleTest, Vertices)
{
    const Triangle t(QPointF(1, 2), QPointF(3, 4), QPointF(5, 6));
    EXPECT_EQ(t.vertex(0), QPointF(1, 2));
    EXPECT_EQ(t.vertex(1), QPointF(3, 4));
    EXPECT_EQ(t.vertex(2), QPointF(5, 6));
}

TEST(TriangleDeathTest, VertexOutOfRangeIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Triangle t(QPointF(1, 2), QPointF(3, 4), QPointF(5, 6));
    EXPECT_DEATH(t.vertex(3),
                 "Error index must be between 0 and 2 inclusive at line [0-9]+ in file "
                 "src/vortan_core/math/triangle");
    EXPECT_DEATH(t.vertex(-1), "index must be between 0 and 2 inclusive");
}

} // namespace
