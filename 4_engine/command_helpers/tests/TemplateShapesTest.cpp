/*
 * Tests the rectangles and outlines that fixture templates occupy on the canvas. Two small
 * builders supply a panel and a root node, and each rectangle is compared with a worked value.
 * Outlines are judged by sampling: coverage tests a grid of points against the path and returns
 * the share inside, which is compared with the exact area of the shape. The static functions take
 * the canvas settings or the rectangle as arguments, while the shared cache instance reads the
 * committed canvas and therefore needs a test database.
 */
#include "command_helpers/GeometryCache.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

FixtureTemplate panel(qint32 shape = 0, qint32 orientation = 0)
{
    FixtureTemplate t;
    t.setDimensions(8, 2, 20, 5); // pitch 2.5 both ways
    t.shape = FixtureShape(shape);
    t.shapeOrientation = ShapeOrientation(orientation);
    return t;
}

// Takes its size from the port count and not from the panel's dimensions: the expected rectangles
// are 20 wide and 20 high per port, so 3 ports give 20 by 60.
FixtureTemplate rootNode(quint16 ports)
{
    FixtureTemplate t = panel();
    t.fixtureClass = FixtureClass::RootNode;
    t.portCount = ports;
    return t;
}

// The share of the rectangle the path covers, sampled on a grid of cell centres.
double coverage(const QPainterPath &path, const QRectF &rect, std::vector<bool> *cells = nullptr)
{
    const int n = 100;
    int inside = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Adding 0.5 puts each sample in the middle of its cell, so none lies on the
            // rectangle's edge, where containment would be ambiguous. In a 10 wide rectangle the
            // first sample is at 0.05.
            const QPointF p(rect.x() + (i + 0.5) * rect.width() / n, rect.y() + (j + 0.5) * rect.height() / n);
            const bool in = path.contains(p);
            inside += in;
            // Cells are stored column by column, in the same order on each call, so two results
            // for the same rectangle can be compared index by index.
            if (cells)
                cells->push_back(in);
        }
    return double(inside) / (n * n);
}

// Compares with a tiny tolerance, since the scaled values are computed in floating point; the
// label names the failing row.
void expectNear(const QRectF &actual, const QRectF &expected, const char *what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

} // namespace

TEST(TemplateShapesTest, RectangleByKindScaleAndCanvas)
{
    struct Row
    {
        const char *name;
        FixtureTemplate fixtureTemplate;
        bool unscaled;
        bool interpolated;
        double scale;
        QRectF expected;
    };
    // Unscaled rectangles start at 0,0 and ignore the canvas. Otherwise the origin moves back by
    // half a pixel: -0.5 on a plain canvas, and -0.5 * 2.5 = -1.25 on an interpolated one. There
    // the 20 by 60 root node grows to 50 by 150, while the panel takes its physical 20 by 5, which
    // equals 8 by 2 times the pitch.
    const Row rows[] = {
        {"root node, unscaled", rootNode(3), true, true, 2.5, QRectF(0, 0, 20, 60)},
        {"root node, plain canvas", rootNode(3), false, false, 1.0, QRectF(-0.5, -0.5, 20, 60)},
        {"root node, interpolated", rootNode(3), false, true, 2.5, QRectF(-1.25, -1.25, 50, 150)},
        {"root node without ports", rootNode(0), false, false, 1.0, QRectF(-0.5, -0.5, 20, 0)},
        {"panel, unscaled", panel(), true, true, 2.5, QRectF(0, 0, 8, 2)},
        {"panel, interpolated: physical", panel(), false, true, 2.5, QRectF(-1.25, -1.25, 20, 5)},
        {"panel, plain canvas", panel(), false, false, 1.0, QRectF(-0.5, -0.5, 8, 2)},
        {"panel, pitch of a plain canvas ignored", panel(), false, false, 2.5, QRectF(-0.5, -0.5, 8, 2)},
    };
    for (const Row &row : rows)
        expectNear(GeometryCache::templateRectOn(row.fixtureTemplate, row.unscaled, row.interpolated, row.scale),
                   row.expected, row.name);
}

TEST(TemplateShapesTest, BuiltInCacheReadsTheCommittedCanvas)
{
    object_test::ProjectTestDatabase project;
    const GeometryCache &geometry = GeometryCache::instance();
    // Without a canvas object the cache must behave as on a plain canvas.
    expectNear(geometry.templateRect(rootNode(3), false), QRectF(-0.5, -0.5, 20, 60), "no canvas object");
    auto canvas = std::make_unique<CanvasProperties>();
    canvas->pixelPitch = 2.5;
    canvas->interpolated = true;
    project.add(MISC_ARRAY_ID, std::move(canvas), canvasPropertiesRef.objectId);
    // The same cache reference now gives scaled results without any refresh call, so it must
    // follow the newly stored canvas.
    expectNear(geometry.templateRect(rootNode(3), false), QRectF(-1.25, -1.25, 50, 150), "interpolated");
    expectNear(geometry.templateRect(panel(), false), QRectF(-1.25, -1.25, 20, 5), "interpolated");
    expectNear(geometry.templateRect(panel(), true), QRectF(0, 0, 8, 2), "unscaled");
    // The outline follows the interpolated rectangle.
    expectNear(geometry.templateOutline(panel(1, 1), false).boundingRect(), QRectF(-1.25, -1.25, 20, 5),
               "interpolated triangle");
}

TEST(TemplateShapesTest, OutlineOfEveryShapeAndOrientation)
{
    // Both curved kinds cover the same share. In the 10 by 10 rectangle a quarter circle of radius
    // 10 has the area 78.5, and so has half an ellipse with the semi-axes 10 and 5.
    const double quarter = M_PI / 4;
    // Probe points one unit in from each corner. For a quarter circle around the bottom right
    // corner, tl is about 12.7 away and outside, while tr is about 9.06 away and inside.
    const QPointF tl(1, 1), tr(9, 1), br(9, 9), bl(1, 9);
    struct Row
    {
        qint32 shape;
        qint32 orientation;
        double area; // share of the rectangle
        std::vector<QPointF> in;
        std::vector<QPointF> out;
    };
    // Triangle rows list just two probes because the other two lie exactly on the cut: for
    // orientation 1 the cut is x + y = 10, which both (9, 1) and (1, 9) meet.
    const std::vector<Row> rows = {
        // A triangle loses the named corner along the diagonal.
        {1, 1, 0.5, {br}, {tl}},
        {1, 2, 0.5, {bl}, {tr}},
        {1, 3, 0.5, {tr}, {bl}},
        {1, 4, 0.5, {tl}, {br}},
        // A convex quarter ellipse curves towards the named corner; the concave shape fills the rest.
        {2, 1, quarter, {br, tr, bl}, {tl}},
        {2, 2, quarter, {bl, tl, br}, {tr}},
        {2, 3, quarter, {tr, tl, br}, {bl}},
        {2, 4, quarter, {tl, tr, bl}, {br}},
        {3, 1, 1 - quarter, {tl}, {br, tr, bl}},
        {3, 2, 1 - quarter, {tr}, {bl, tl, br}},
        {3, 3, 1 - quarter, {bl}, {tr, tl, br}},
        {3, 4, 1 - quarter, {br}, {tl, tr, bl}},
        // A semicircle curves on the named side.
        {4, 5, quarter, {br, tr, QPointF(0.5, 5)}, {tl, bl}},
        {4, 6, quarter, {tl, bl, QPointF(9.5, 5)}, {tr, br}},
    };
    const QRectF rect(0, 0, 10, 10);
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "shape " << row.shape << ", orientation " << row.orientation);
        const QPainterPath outline = GeometryCache::shapeOutline(rect, row.shape, row.orientation);
        // The tolerance absorbs sampling error. A triangle's diagonal runs through the centres of
        // 100 of the 10000 cells, so the share may come out between 0.495 and 0.505.
        EXPECT_NEAR(coverage(outline, rect), row.area, 0.01);
        // Even with a corner missing, each shape still touches all four sides.
        expectNear(outline.boundingRect(), rect, "bounds");
        for (const QPointF &p : row.in)
            EXPECT_TRUE(outline.contains(p)) << p.x() << ", " << p.y();
        for (const QPointF &p : row.out)
            EXPECT_FALSE(outline.contains(p)) << p.x() << ", " << p.y();
    }
    // Every other pair is the plain rectangle.
    for (const auto &pair : std::vector<std::pair<qint32, qint32>>{{0, 0},
                                                                   {0, 1},
                                                                   {0, 5},
                                                                   {1, 0},
                                                                   {1, 5},
                                                                   {1, 6},
                                                                   {2, 0},
                                                                   {2, 6},
                                                                   {3, 5},
                                                                   {4, 0},
                                                                   {4, 1},
                                                                   {4, 4},
                                                                   {-1, 1},
                                                                   {7, 2},
                                                                   {1, -1}}) {
        // The pairs include orientations that belong to another shape, such as 5 for a triangle,
        // and values outside the known range, such as shape 7 or orientation -1.
        const QPainterPath outline = GeometryCache::shapeOutline(rect, pair.first, pair.second);
        EXPECT_EQ(outline.boundingRect(), rect) << pair.first << "/" << pair.second;
        EXPECT_DOUBLE_EQ(coverage(outline, rect), 1.0) << pair.first << "/" << pair.second;
    }
}

TEST(TemplateShapesTest, ConvexAndConcaveTogetherCoverTheRectangle)
{
    // A flat rectangle away from the origin, so the curves are true ellipses and an outline that
    // ignored the offset would fail.
    const QRectF rect(-0.5, -0.5, 8, 2);
    for (qint32 orientation = 1; orientation <= 4; ++orientation) {
        std::vector<bool> convex, concave;
        coverage(GeometryCache::shapeOutline(rect, 2, orientation), rect, &convex);
        coverage(GeometryCache::shapeOutline(rect, 3, orientation), rect, &concave);
        int both = 0, neither = 0;
        for (size_t i = 0; i < convex.size(); ++i) {
            // Both shapes were sampled on the same grid, so index i is the same point in each.
            both += convex[i] && concave[i];
            neither += !convex[i] && !concave[i];
        }
        // The arcs are Bezier approximations, traced one way in each shape: a few samples right on
        // the curve may fall on both sides, none on neither.
        EXPECT_LE(both, 5) << orientation;
        EXPECT_EQ(neither, 0) << orientation;
    }
}

TEST(TemplateShapesTest, RootNodeOutlineFollowsItsShapeFields)
{
    object_test::ProjectTestDatabase project;
    const GeometryCache &geometry = GeometryCache::instance();
    FixtureTemplate node = rootNode(2);
    // Two ports of 20 each make the height 40, and the unscaled form starts at 0,0.
    EXPECT_EQ(geometry.templateOutline(node, true).boundingRect(), QRectF(0, 0, 20, 40));
    EXPECT_DOUBLE_EQ(coverage(geometry.templateOutline(node, true), QRectF(0, 0, 20, 40)), 1.0);
    // A root node honours the same shape fields as a panel, so cutting off a corner must halve the
    // covered area.
    node.shape = FixtureShape::Triangle;
    node.shapeOrientation = ShapeOrientation::BottomRight;
    EXPECT_NEAR(coverage(geometry.templateOutline(node, true), QRectF(0, 0, 20, 40)), 0.5, 0.01);
    // With no ports the rectangle has the height 0, yet the outline must still contain path
    // elements.
    EXPECT_FALSE(geometry.templateOutline(rootNode(0), false).isEmpty()) << "never empty";
}
