/*
 * Checks a natural cubic spline through control points: its second derivatives, its values, and
 * the editing of its points. Expected values come from the closed form, from the equations the
 * derivatives must satisfy, or from a newly built curve with the same points. The editing tests
 * matter for evaluation too, since a curve keeps computed data between calls and has to renew it
 * after a change. Construction, addPoint and setPoint keep the points sorted by x without
 * duplicates, whereas setPoints stores its vector unchanged.
 */
#include "vortan_core/CubicSplineCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Turns a whole list into one text, so a failed check shows both lists at once. std::to_string
// writes six decimals, so smaller differences go unnoticed here.
std::string describePoints(const std::vector<SplinePoint> &points)
{
    std::string text;
    for (const SplinePoint &p : points)
        text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return text;
}

TEST(SplineCurveTest, ValuesThroughTheControlPoints)
{
    struct Case
    {
        const char *name;
        std::vector<SplinePoint> points;
        double x;
        // For the three-point rows the middle second derivative is -12 and the interval is 0.5
        // wide. Halfway, the straight line gives 0.5 and the cubic part adds (0.125 - 0.5) * -12 *
        // 0.25 / 6 = 0.1875, together 0.6875. Outside the points the nearest end value is held,
        // and without points the value is 0.
        double expected;
    } cases[] = {
        {"no points", {}, 0.3, 0.0},
        {"no points, far away", {}, -100.0, 0.0},
        {"one point", {{0.5, 0.7}}, 0.0, 0.7},
        {"one point, beyond", {{0.5, 0.7}}, 9.0, 0.7},
        {"two points: straight line", {{0, 0}, {1, 1}}, 0.25, 0.25},
        {"two points: held before", {{0, 0}, {1, 1}}, -5.0, 0.0},
        {"two points: held after", {{0, 0}, {1, 1}}, 7.0, 1.0},
        {"three points", {{0, 0}, {0.5, 1}, {1, 0}}, 0.25, 0.6875},
        {"three points, mirrored", {{0, 0}, {0.5, 1}, {1, 0}}, 0.75, 0.6875},
        {"at a control point", {{0, 0}, {0.5, 1}, {1, 0}}, 0.5, 1.0},
        {"at the first point", {{0, 0.2}, {0.5, 1}, {1, 0}}, 0.0, 0.2},
        {"at the last point", {{0, 0}, {0.5, 1}, {1, 0.3}}, 1.0, 0.3},
        // A natural spline through points on a line is that line.
        {"collinear", {{0, 1}, {1, 3}, {3, 7}, {4, 9}}, 2.5, 6.0},
    };
    for (const Case &c : cases) {
        const CubicSplineCurve curve(c.points);
        EXPECT_NEAR(curve.valueAt(c.x), c.expected, 1e-12) << c.name;
    }
}

// Against the closed form of the natural spline through four points: the values match, and the
// curve is smooth through the inner points.
TEST(SplineCurveTest, NaturalSecondDerivatives)
{
    // Without an inner point there is nothing to solve: the result has one zero for each point,
    // which makes two points a straight line.
    EXPECT_EQ(naturalSplineSecondDerivatives({}), std::vector<double>());
    EXPECT_EQ(naturalSplineSecondDerivatives({{0, 1}, {1, 5}}), std::vector<double>({0.0, 0.0}));

    // Both intervals are 0.5 wide and the slopes are 2 and -2, so 2 * (0.5 + 0.5) * M1 = 6 * (-2 -
    // 2) gives M1 = -12. The ends are 0, which is what makes the spline natural.
    const std::vector<double> m3 = naturalSplineSecondDerivatives({{0, 0}, {0.5, 1}, {1, 0}});
    ASSERT_EQ(m3.size(), 3u);
    EXPECT_DOUBLE_EQ(m3[0], 0.0);
    EXPECT_DOUBLE_EQ(m3[1], -12.0);
    EXPECT_DOUBLE_EQ(m3[2], 0.0);

    // Uneven spacing: the inner equations h0 M0 + 2(h0 + h1) M1 + h1 M2 = 6 (slope differences).
    const std::vector<SplinePoint> points = {{0, 0}, {1, 2}, {3, 1}, {6, 4}};
    const std::vector<double> m = naturalSplineSecondDerivatives(points);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_DOUBLE_EQ(m[0], 0.0);
    EXPECT_DOUBLE_EQ(m[3], 0.0);
    // The two equations come to 6 M1 + 2 M2 = -15 and 2 M1 + 10 M2 = 9, solved by M1 = -3 and M2 =
    // 1.5.
    EXPECT_NEAR(1 * m[0] + 2 * (1 + 2) * m[1] + 2 * m[2], 6 * ((1.0 - 2) / 2 - (2.0 - 0) / 1), 1e-12);
    EXPECT_NEAR(2 * m[1] + 2 * (2 + 3) * m[2] + 3 * m[3], 6 * ((4.0 - 1) / 3 - (1.0 - 2) / 2), 1e-12);

    const CubicSplineCurve curve(points);
    for (const SplinePoint &p : points)
        EXPECT_NEAR(curve.valueAt(p.x), p.y, 1e-12);
    // One-sided slopes over this step differ by about step times the second derivative, 3e-6 at x
    // = 1, well inside the tolerance of 1e-4. A real kink would exceed it.
    const double step = 1e-6;
    for (double x : {1.0, 3.0}) {
        const double left = (curve.valueAt(x) - curve.valueAt(x - step)) / step;
        const double right = (curve.valueAt(x + step) - curve.valueAt(x)) / step;
        EXPECT_NEAR(left, right, 1e-4) << "slope at " << x;
    }
}

TEST(SplineCurveTest, ConstructionSortsAndDropsEqualX)
{
    const CubicSplineCurve curve({{1, 1}, {0, 0}, {1, 2}});
    ASSERT_EQ(curve.points().size(), 2u);
    EXPECT_EQ(curve.points()[0], (SplinePoint{0, 0}));
    // Only x is checked: which of the two y values survives for the repeated x is left open.
    EXPECT_EQ(curve.points()[1].x, 1.0);
}

TEST(SplineCurveTest, PointEdits)
{
    CubicSplineCurve curve({{0, 0}, {0.5, 1}, {1, 0}});

    // An x that already exists takes the new y instead of adding a second point, since two points
    // with one x would make an interval of width zero.
    curve.addPoint({0.5, 0.3});
    EXPECT_EQ(describePoints(curve.points()), describePoints({{0, 0}, {0.5, 0.3}, {1, 0}}));
    curve.addPoint({0.25, 0.1});
    curve.addPoint({-1, 2});
    curve.addPoint({2, 2});
    EXPECT_EQ(describePoints(curve.points()),
              describePoints({{-1, 2}, {0, 0}, {0.25, 0.1}, {0.5, 0.3}, {1, 0}, {2, 2}}));

    curve.removePoint(0);
    curve.removePoint(4);
    // Four points are left by now, so index 4 is just past the end and is ignored, like the huge
    // index after it.
    curve.removePoint(4);
    curve.removePoint(UINT64_MAX);
    EXPECT_EQ(describePoints(curve.points()), describePoints({{0, 0}, {0.25, 0.1}, {0.5, 0.3}, {1, 0}}));

    CubicSplineCurve moved({{0, 0}, {1, 1}});
    // The new x of 2 lies beyond the other point, so the list is sorted again and the edited point
    // moves from index 0 to index 1. An index held by a caller may refer to another point after
    // such an edit.
    moved.setPoint(0, {2, 5});
    EXPECT_EQ(describePoints(moved.points()), describePoints({{1, 1}, {2, 5}}));
    // One past the end does not append; the call leaves the points as they are.
    moved.setPoint(2, {9, 9});
    EXPECT_EQ(describePoints(moved.points()), describePoints({{1, 1}, {2, 5}}));
    // Moving a point onto the x of another replaces that one's y.
    moved.setPoint(1, {1, 4});
    EXPECT_EQ(describePoints(moved.points()), describePoints({{1, 4}}));

    moved.clear();
    EXPECT_TRUE(moved.points().empty());
    EXPECT_EQ(moved.valueAt(1.0), 0.0);

    // setPoints takes the vector as it is.
    moved.setPoints({{3, 0}, {1, 1}, {1, 2}});
    EXPECT_EQ(describePoints(moved.points()), describePoints({{3, 0}, {1, 1}, {1, 2}}));
}

// Every edit that changes the points must be seen by the next evaluation, never a stale cache.
TEST(SplineCurveTest, EvaluationFollowsEveryEdit)
{
    const std::vector<SplinePoint> base = {{0, 0}, {0.5, 1}, {1, 0}};
    struct Case
    {
        const char *name;
        void (*edit)(CubicSplineCurve &);
        // The points the curve should hold after the edit, from which the comparison curve is
        // built.
        std::vector<SplinePoint> after;
    } cases[] = {
        {"add",
         [](CubicSplineCurve &c) {
             c.addPoint({0.75, 1});
         },
         {{0, 0}, {0.5, 1}, {0.75, 1}, {1, 0}}},
        {"replace y",
         [](CubicSplineCurve &c) {
             c.addPoint({0.5, 2});
         },
         {{0, 0}, {0.5, 2}, {1, 0}}},
        {"remove", [](CubicSplineCurve &c) { c.removePoint(1); }, {{0, 0}, {1, 0}}},
        {"set",
         [](CubicSplineCurve &c) {
             c.setPoint(1, {0.4, 1});
         },
         {{0, 0}, {0.4, 1}, {1, 0}}},
        {"set points, same length",
         [](CubicSplineCurve &c) {
             // Keeps the number of points and their x values, so stale data could not be
             // recognised by size alone.
             c.setPoints({{0, 0}, {0.5, 0.5}, {1, 0}});
         },
         {{0, 0}, {0.5, 0.5}, {1, 0}}},
        {"set points, same points",
         [](CubicSplineCurve &c) {
             c.setPoints({{0, 0}, {0.5, 1}, {1, 0}});
         },
         {{0, 0}, {0.5, 1}, {1, 0}}},
        {"set points, longer",
         [](CubicSplineCurve &c) {
             c.setPoints({{0, 0}, {0.5, 1}, {1, 0}, {2, 1}});
         },
         {{0, 0}, {0.5, 1}, {1, 0}, {2, 1}}},
        {"clear then add",
         [](CubicSplineCurve &c) {
             c.clear();
             c.addPoint({0, 0});
             c.addPoint({1, 1});
             c.addPoint({2, 0});
         },
         {{0, 0}, {1, 1}, {2, 0}}},
    };
    for (const Case &c : cases) {
        CubicSplineCurve curve(base);
        (void)curve.valueAt(0.25); // fills the cache
        c.edit(curve);
        // Has no earlier evaluation behind it, so it cannot share a stale result with the edited
        // curve.
        const CubicSplineCurve fresh(c.after);
        // Runs a little past both ends of the longest list, so the held end values are compared
        // along with the inner intervals.
        for (double x = -0.1; x <= 2.1; x += 0.05)
            ASSERT_DOUBLE_EQ(curve.valueAt(x), fresh.valueAt(x)) << c.name << " at " << x;
    }
}

TEST(SplineCurveTest, CopiesEvaluateIndependently)
{
    CubicSplineCurve original({{0, 0}, {0.5, 1}, {1, 0}});
    (void)original.valueAt(0.25);
    // Copied after an evaluation, so any computed data comes along and must not link the two
    // curves.
    CubicSplineCurve copy = original;
    copy.addPoint({0.5, 2});
    EXPECT_DOUBLE_EQ(original.valueAt(0.25), 0.6875);
    // Doubling the only non-zero y doubles the curve: 2 * 0.6875 = 1.375.
    EXPECT_GT(copy.valueAt(0.25), 1.0);

    // Through the base class the edits are the derived ones.
    AbstractSplineCurve &base = original;
    // Gives the original the same points as the copy, so equal values show that the edit through
    // the base reference also renewed the computed data.
    base.setPoint(1, {0.5, 2});
    EXPECT_DOUBLE_EQ(original.valueAt(0.25), copy.valueAt(0.25));
}

} // namespace
