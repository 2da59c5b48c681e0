/*
 * Checks the waits on an Event: at once, with a time limit and from other threads, for manual and
 * automatic reset. The threaded tests share the event with Waiter objects, whose results are read
 * only after the join.
 */
#include "os/Event.h"
#include "os/Clock.h"
#include "os/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(EventTest, ZeroWaitOnUnsignalledEventReturnsAtOnceWithoutPrinting)
{
    Event event(false, false);
    ::testing::internal::CaptureStdout();
    const uint64_t before = monotonicMs();
    EXPECT_FALSE(event.wait(0));
    EXPECT_LT(monotonicMs() - before, 1000u);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(EventTest, ManualResetStaysSignalledAutoResetClears)
{
    Event manual(false, false);
    manual.set();
    EXPECT_TRUE(manual.wait(0));
    EXPECT_TRUE(manual.wait(0));
    manual.reset();
    EXPECT_FALSE(manual.wait(0));

    Event automatic(false, true);
    automatic.set();
    EXPECT_TRUE(automatic.wait(0));
    EXPECT_FALSE(automatic.wait(0));

    Event initiallySet(true, false);
    EXPECT_TRUE(initiallySet.wait(0));
}

TEST(EventTest, TimedWaitTimesOut)
{
    Event event;
    const uint64_t before = monotonicMs();
    EXPECT_FALSE(event.wait(30));
    EXPECT_GE(monotonicMs() - before, 30u);
}

// Runs one wait on its own thread. The result is -1 until the wait has ended, then 1 when
// signalled or 0 when timed out. The object and the event must outlive the thread, which uses both
// by pointer.
struct Waiter
{
    Waiter(Event *e, int32_t timeout) : event(e), timeoutMs(timeout) { }
    Event *event;
    int32_t timeoutMs;
    std::atomic<int> result{-1};
    Thread thread;

    static void run(void *self)
    {
        auto *w = static_cast<Waiter *>(self);
        w->result = w->event->wait(w->timeoutMs) ? 1 : 0;
    }
};

TEST(EventTest, SetWakesAWaiterOnAnotherThread)
{
    Event event;
    Waiter waiter{&event, Event::Forever};
    waiter.thread.start(Waiter::run, &waiter, "waiter", 0);
    // Gives the waiter time to block. A set that came first would also end the wait, as the event
    // stays signalled until then.
    sleepMs(20);
    event.set();
    waiter.thread.join();
    EXPECT_EQ(waiter.result, 1);
}

TEST(EventTest, AutoResetWakesOneOfTwoWaiters)
{
    Event event(false, true);
    Waiter first{&event, 400}, second{&event, 400};
    first.thread.start(Waiter::run, &first, "first", 0);
    second.thread.start(Waiter::run, &second, "second", 0);
    sleepMs(50);
    event.set();
    first.thread.join();
    second.thread.join();
    // One waiter gets 1 and the other times out after 400 ms with 0; waking both would give 2.
    EXPECT_EQ(first.result + second.result, 1);
}

} // namespace
