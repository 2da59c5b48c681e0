// The repeating timer on a clock that moves only when the test advances it.

#include "os/threads/ClockTimer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

struct Recorder
{
    ManualWaitClock clock;
    ClockTimer timer{clock};
    std::vector<uint64_t> timeouts; // the clock at each

    Recorder()
    {
        QObject::connect(&timer, &ClockTimer::timeout, [this] { timeouts.push_back(clock.nowMs()); });
    }
    // Moves the clock on and lets the timer look at it.
    void advance(uint64_t ms)
    {
        clock.advanceMs(ms);
        QCoreApplication::processEvents();
    }
};

TEST(ClockTimer, TimesOutEachIntervalOfTheClock)
{
    Recorder r;
    const uint64_t start = r.clock.nowMs();
    r.timer.start(50);
    EXPECT_TRUE(r.timer.isActive());
    r.advance(30);
    EXPECT_TRUE(r.timeouts.empty());
    r.advance(20);
    r.advance(50);
    // A late look gives one timeout, and the next interval counts from then.
    r.advance(120);
    r.advance(49);
    EXPECT_EQ(r.timeouts, (std::vector<uint64_t>{start + 50, start + 100, start + 220}));
    r.advance(1);
    EXPECT_EQ(r.timeouts.back(), start + 270);
}

TEST(ClockTimer, StopAndRestart)
{
    Recorder r;
    const uint64_t start = r.clock.nowMs();
    r.timer.start(50);
    r.advance(40);
    r.timer.stop();
    EXPECT_FALSE(r.timer.isActive());
    r.advance(100);
    EXPECT_TRUE(r.timeouts.empty());
    // A start counts from now; starting a running timer again as well.
    r.timer.start(50);
    r.advance(40);
    r.timer.start(50);
    r.advance(40);
    EXPECT_TRUE(r.timeouts.empty());
    r.advance(10);
    EXPECT_EQ(r.timeouts, (std::vector<uint64_t>{start + 230}));
}

TEST(ClockTimer, AStopInsideTheTimeoutEndsIt)
{
    Recorder r;
    QObject::connect(&r.timer, &ClockTimer::timeout, &r.timer, &ClockTimer::stop);
    r.timer.start(10);
    r.advance(10);
    r.advance(10);
    EXPECT_EQ(r.timeouts.size(), 1u);
    EXPECT_FALSE(r.timer.isActive());
}

} // namespace
