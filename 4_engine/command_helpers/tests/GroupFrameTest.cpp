/*
 * Checks the conversions between a group's own coordinates and the canvas, first on points worked
 * out by hand and then by sending random points there and back.
 */
#include "command_helpers/GroupFrame.h"

#include <gtest/gtest.h>

#include <random>

namespace {

void expectNear(const QPointF &actual, const QPointF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

TEST(GroupFrameTest, TurnsAboutTheAnchorLessHalfAPitch)
{
    // Offset (100, 0), anchor (10, 10), 90 degrees, h = 0.5: the pivot is (9.5, 9.5).
    const GroupPlacement turned{QPointF(100, 0), QPointF(10, 10), 90.0};
    // Relative to the pivot the point is (0, 10), which 90 degrees turn into (-10, 0). Adding the
    // pivot gives (-0.5, 9.5), and the offset makes it (99.5, 9.5).
    expectNear(groupToCanvas(turned, 0.5, QPointF(9.5, 19.5)), QPointF(99.5, 9.5));
    expectNear(canvasToGroup(turned, 0.5, QPointF(99.5, 9.5)), QPointF(9.5, 19.5));
    // Unrotated: only the offset.
    const GroupPlacement flat{QPointF(10, 20), QPointF(20, 15), 0.0};
    EXPECT_EQ(groupToCanvas(flat, 0.5, QPointF(20, 5)), QPointF(30, 25));
    EXPECT_EQ(canvasToGroup(flat, 0.5, QPointF(30, 25)), QPointF(20, 5));
}

TEST(GroupFrameTest, BackAndForthKeepsThePoint)
{
    // The fixed seed gives the same 200 cases on each run, so a failure can be repeated.
    std::mt19937 random(69);
    std::uniform_real_distribution<double> coordinate(-5000, 5000);
    std::uniform_real_distribution<double> angle(-180, 180);
    for (int i = 0; i < 200; ++i) {
        const GroupPlacement placement{QPointF(coordinate(random), coordinate(random)),
                                       QPointF(coordinate(random), coordinate(random)), angle(random)};
        const QPointF point(coordinate(random), coordinate(random));
        const QPointF back = canvasToGroup(placement, 1.5, groupToCanvas(placement, 1.5, point));
        EXPECT_NEAR(back.x(), point.x(), 1e-9);
        EXPECT_NEAR(back.y(), point.y(), 1e-9);
    }
}

} // namespace
