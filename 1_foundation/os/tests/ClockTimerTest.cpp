// The timer on a manual clock: single shot and repeating, restarts, stops, and a timer stopped
// from its own slot.
#include "os/threads/ClockTimer.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// No event loop runs in the manual-clock tests, so events posted during the advance are delivered
// here, before the caller checks its counts.
void advance(ManualWaitClock &clock, uint64_t ms)
{
    clock.advanceMs(ms);
    QCoreApplication::sendPostedEvents();
}

TEST(ClockTimer, FiresOnTheManualClockOnly)
{
    ManualWaitClock clock;
    struct Case
    {
        bool singleShot;
        uint64_t advanceMs;
        int fired;
        bool activeAfter;
    };
    // Advancing a 1000 ms repeating timer by 3000 ms in one step gives three timeouts, while a
    // single shot gives one however far the clock goes.
    const Case cases[] = {
        {true, 1499, 0, true}, {true, 1500, 1, false}, {true, 10000, 1, false},
        {false, 999, 0, true}, {false, 1000, 1, true}, {false, 3000, 3, true},
    };
    // The cases share one clock that is not reset, so a new timer's interval must count from its
    // start(), not from the clock's zero.
    for (const Case &test : cases) {
        ClockTimer timer(clock);
        timer.setInterval(test.singleShot ? 1500 : 1000);
        timer.setSingleShot(test.singleShot);
        QSignalSpy fired(&timer, &ClockTimer::timeout);
        timer.start();
        EXPECT_TRUE(timer.isActive());
        advance(clock, test.advanceMs);
        EXPECT_EQ(fired.count(), test.fired) << test.singleShot << " " << test.advanceMs;
        EXPECT_EQ(timer.isActive(), test.activeAfter) << test.singleShot << " " << test.advanceMs;
    }
}

TEST(ClockTimer, ARestartCountsFromTheRestartAndAStopHoldsIt)
{
    ManualWaitClock clock;
    ClockTimer timer(clock);
    timer.setInterval(1500);
    timer.setSingleShot(true);
    QSignalSpy fired(&timer, &ClockTimer::timeout);
    timer.start();
    advance(clock, 1000);
    timer.start();
    // This is 2000 ms after the first start, past the 1500 ms interval, but only 1000 ms after the
    // second.
    advance(clock, 1000);
    EXPECT_EQ(fired.count(), 0);
    advance(clock, 500);
    EXPECT_EQ(fired.count(), 1);

    timer.start();
    timer.stop();
    advance(clock, 5000);
    EXPECT_EQ(fired.count(), 1);
    EXPECT_FALSE(timer.isActive());
}

TEST(ClockTimer, ARepeatingTimerStoppedInItsSlotFiresNoMore)
{
    ManualWaitClock clock;
    ClockTimer timer(clock);
    timer.setInterval(30000);
    int fired = 0;
    QObject::connect(&timer, &ClockTimer::timeout, [&] {
        if (++fired == 2)
            timer.stop();
    });
    timer.start();
    // Five periods fall due in a single advance. The stop in the second timeout must also drop the
    // three still due, so the count stays at 2.
    advance(clock, 30000 * 5);
    EXPECT_EQ(fired, 2);
}

TEST(ClockTimer, OnTheSystemClockItIsAQtTimer)
{
    ClockTimer timer;
    timer.setInterval(0);
    timer.setSingleShot(true);
    QSignalSpy fired(&timer, &ClockTimer::timeout);
    timer.start();
    // A zero interval is due at the next pass of the event loop; the wait bounds a hang only.
    EXPECT_TRUE(fired.wait(10000));
}

} // namespace
