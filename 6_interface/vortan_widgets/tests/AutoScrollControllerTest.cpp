// The auto-scroll controller on a shown scroll area of the offscreen platform, its pointer placed
// with QCursor::setPos: the step per tick by distance from the edge, the end of the scroll range,
// the replacing of directions, the stop when the pointer leaves the zone and a disabled controller.
#include "vortan_widgets/AutoScrollController.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace auto_scroll_test {

// A 3000 x 3000 content in a 300 x 200 area with both bars at 1000, far from either end, so that
// steps of up to 64 move a bar by their full amount.
class AutoScrollTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto *content = new QWidget;
        content->setFixedSize(3000, 3000);
        area.setWidget(content);
        area.resize(300, 200);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        // A bar clamps its value to its range, which depends on the content and the viewport, so
        // the values are set once the area is laid out and shown.
        area.horizontalScrollBar()->setValue(1000);
        area.verticalScrollBar()->setValue(1000);
        // Smaller than the area's 300 x 200, because the always visible bars take their share.
        viewportSize = area.viewport()->size();
    }

    // Puts the pointer at pos in viewport coordinates.
    void pointAt(const QPoint &pos) { QCursor::setPos(area.viewport()->mapToGlobal(pos)); }
    // The last pixel still inside, hence the minus 1; an offset of 32 rows from it is a distance
    // of 32 below the edge.
    QPoint bottomRight() const { return QPoint(viewportSize.width() - 1, viewportSize.height() - 1); }

    // Waits for the next tick's signal (bounded only against a hang).
    QPoint nextStep(QSignalSpy &spy)
    {
        const int before = spy.count();
        if (!spy.wait(5000) || spy.count() <= before)
            return QPoint(-9999, -9999);
        return spy.last().at(0).toPoint();
    }

    // Waits with qWait, which runs the event loop, so the timer goes on ticking meanwhile. The
    // condition is evaluated once more at the end, so one met just at the limit still counts.
    static bool waitUntil(const std::function<bool()> &condition)
    {
        QElapsedTimer bound;
        bound.start();
        while (!condition() && bound.elapsed() < 5000)
            QTest::qWait(5);
        return condition();
    }

    QScrollArea area;
    QSize viewportSize;
    // Declared after the area, so it is built when the area exists and destroyed before it.
    AutoScrollController controller{&area, nullptr};
};

TEST_F(AutoScrollTest, ScrollZoneIsSixteenPixelsInsideEveryEdgeAndAllOutside)
{
    const int right = viewportSize.width() - 1;
    const int bottom = viewportSize.height() - 1;
    struct Case
    {
        QPoint pos;
        bool inZone;
    };
    // Pairs on either side of each limit: columns 0 to 15 are in the zone and 16 is not; on the
    // far side it begins 16 pixels before the last pixel. Points outside count at distances of 40,
    // too.
    const Case cases[] = {
        {{15, 100}, true},  {{16, 100}, false},         {{right - 16, 100}, true},  {{right - 17, 100}, false},
        {{100, 15}, true},  {{100, 16}, false},         {{100, bottom - 16}, true}, {{100, bottom - 17}, false},
        {{-40, 100}, true}, {{100, bottom + 40}, true}, {{100, 100}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(controller.isInScrollZone(c.pos), c.inZone) << c.pos.x() << "," << c.pos.y();
}

TEST_F(AutoScrollTest, StepGrowsWithTheDistanceOutside)
{
    struct Case
    {
        const char *name;
        QPoint offset; // from the viewport's bottom-right pixel, or its top-left for negative rows
        bool fromTopLeft;
        QPoint delta;
    };
    // Inside the viewport the distance counts as 0 and gives the smallest step, 16. Outside, 32
    // pixels give 48 x 32 / 64 + 16 = 40, and from 64 pixels on the step stays at 64. Above the
    // top edge the sign is negative.
    const Case cases[] = {
        {"10 inside the bottom", {-150, -10}, false, {0, 16}},
        {"on the bottom row", {-150, 0}, false, {0, 16}},
        {"32 below", {-150, 32}, false, {0, 40}},
        {"64 below", {-150, 64}, false, {0, 64}},
        {"100 below", {-150, 100}, false, {0, 64}},
        {"32 above", {150, -32}, true, {0, -40}},
        {"10 inside the top", {150, 5}, true, {0, -16}},
    };
    QSignalSpy spy(&controller, &AutoScrollController::scrolled);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the movement of the case before, as the check below counts from 1000.
        area.verticalScrollBar()->setValue(1000);
        pointAt(c.fromTopLeft ? c.offset : bottomRight() + c.offset);
        // The spy runs on through the cases, so the difference is the number of ticks in this one,
        // even if more than one came before the check.
        const int before = spy.count();
        controller.start(Qt::Vertical);
        EXPECT_TRUE(controller.isRunning());
        EXPECT_EQ(nextStep(spy), c.delta);
        // Every tick so far moved the bar by its step.
        EXPECT_EQ(area.verticalScrollBar()->value(), 1000 + (spy.count() - before) * c.delta.y());
        EXPECT_EQ(area.horizontalScrollBar()->value(), 1000);
        // Stopped before the pointer moves on, so no tick of this case falls into the next.
        controller.stop(Qt::Horizontal | Qt::Vertical);
        EXPECT_FALSE(controller.isRunning());
    }
    EXPECT_EQ(AutoScrollController::stepAt(0), 16);
    EXPECT_EQ(AutoScrollController::stepAt(32), 40);
    // 48 x 63 / 64 + 16 is 63.25, cut to 63: the last distance below the upper limit.
    EXPECT_EQ(AutoScrollController::stepAt(63), 63);
    EXPECT_EQ(AutoScrollController::stepAt(64), 64);
    EXPECT_EQ(AutoScrollController::stepAt(1000), 64);
}

TEST_F(AutoScrollTest, AtTheEndOfTheRangeTheTicksGoOnReportingTheStep)
{
    QScrollBar *vertical = area.verticalScrollBar();
    vertical->setValue(vertical->maximum());
    QSignalSpy spy(&controller, &AutoScrollController::scrolled);
    pointAt(bottomRight() + QPoint(-150, 32));
    controller.start(Qt::Vertical);
    // The signal carries the step asked for, not the distance moved: the bar is at its maximum and
    // stays there. Several ticks show that one without movement does not end the scrolling.
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(nextStep(spy), QPoint(0, 40)) << tick;
        EXPECT_EQ(vertical->value(), vertical->maximum());
        EXPECT_TRUE(controller.isRunning());
    }
}

TEST_F(AutoScrollTest, StartingADirectionReplacesTheActiveOnes)
{
    QSignalSpy spy(&controller, &AutoScrollController::scrolled);
    // Outside the bottom-right corner both bars would move.
    pointAt(bottomRight() + QPoint(64, 64));
    controller.start(Qt::Horizontal);
    EXPECT_EQ(controller.directions(), Qt::Horizontal);
    // No events are processed between the two starts, so the horizontal direction gets no timer
    // tick before it is replaced. Had the second start added to it, the step would be (64, 64).
    controller.start(Qt::Vertical);
    EXPECT_EQ(controller.directions(), Qt::Vertical);
    EXPECT_EQ(nextStep(spy), QPoint(0, 64));
    EXPECT_EQ(area.horizontalScrollBar()->value(), 1000);
    controller.start(Qt::Horizontal | Qt::Vertical);
    EXPECT_EQ(nextStep(spy), QPoint(64, 64));
}

TEST_F(AutoScrollTest, LeavingTheZoneStopsTheDirectionAndTheTimer)
{
    QSignalSpy spy(&controller, &AutoScrollController::scrolled);
    pointAt(bottomRight() + QPoint(-150, 10));
    controller.start(Qt::Vertical);
    // 10 pixels below: trunc(48 x 10 / 64 + 16).
    ASSERT_EQ(nextStep(spy), QPoint(0, 23));
    pointAt(QPoint(150, 100));
    // The test waits for the stop while events run and does not expect it as soon as the pointer
    // has moved.
    EXPECT_TRUE(waitUntil([&] { return !controller.isRunning(); }));
    EXPECT_EQ(controller.directions(), Qt::Orientations());
    // Only the horizontal direction stops when only it has nothing to do.
    pointAt(bottomRight() + QPoint(-150, 10));
    // The pointer is 10 below the bottom but 150 columns from the right edge, so the horizontal
    // direction is dropped by the first tick and the vertical one goes on.
    controller.start(Qt::Horizontal | Qt::Vertical);
    EXPECT_EQ(nextStep(spy), QPoint(0, 23));
    EXPECT_EQ(controller.directions(), Qt::Vertical);
}

TEST_F(AutoScrollTest, ADisabledControllerIgnoresStartAndHasNoZone)
{
    pointAt(bottomRight() + QPoint(-150, 64));
    controller.start(Qt::Vertical);
    ASSERT_TRUE(controller.isRunning());
    // Disabling ends a running scroll at once and clears the directions, without a call of stop.
    controller.setEnabled(false);
    EXPECT_FALSE(controller.isEnabled());
    EXPECT_FALSE(controller.isRunning());
    EXPECT_EQ(controller.directions(), Qt::Orientations());
    controller.start(Qt::Vertical);
    EXPECT_FALSE(controller.isRunning());
    // Both points would be in the zone of an enabled controller, as the same check of (0, 0) shows
    // after enabling.
    EXPECT_FALSE(controller.isInScrollZone(QPoint(0, 0)));
    EXPECT_FALSE(controller.isInScrollZone(QPoint(-100, -100)));
    controller.setEnabled(true);
    EXPECT_TRUE(controller.isInScrollZone(QPoint(0, 0)));
    controller.start(Qt::Vertical);
    EXPECT_TRUE(controller.isRunning());
}

TEST_F(AutoScrollTest, AnAreaDestroyedWhileRunningStopsTheTicks)
{
    // On the heap, so that the area can be destroyed while the controller, a local of the test,
    // lives on and may still have a tick due.
    auto scratch = std::make_unique<QScrollArea>();
    scratch->resize(100, 100);
    scratch->show();
    AutoScrollController own(scratch.get(), nullptr);
    own.start(Qt::Vertical);
    scratch.reset();
    EXPECT_TRUE(waitUntil([&] { return !own.isRunning(); }));
}

} // namespace auto_scroll_test
