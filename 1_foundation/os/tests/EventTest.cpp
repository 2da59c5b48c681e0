#include "os/threads/Event.h"
#include "os/threads/Clock.h"
#include "os/threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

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

// The time-out is the monotonic clock's: the wait cannot end before the clock has passed its
// deadline (never after it: only a hang would keep it longer).
TEST(EventTest, TimedWaitTimesOutOnceTheClockPassedItsDeadline)
{
    Event event;
    const uint64_t deadlineMs = monotonicMs() + 30;
    EXPECT_FALSE(event.wait(30));
    EXPECT_GE(monotonicMs(), deadlineMs);
}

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
    sleepMs(20);
    event.set();
    waiter.thread.join();
    EXPECT_EQ(waiter.result, 1);
}

// Until one of the results is no longer -1, at most a minute; which one, or nullptr.
std::atomic<int> *firstResult(std::atomic<int> &a, std::atomic<int> &b)
{
    const uint64_t deadlineMs = monotonicMs() + 60000;
    while (monotonicMs() < deadlineMs) {
        if (a != -1)
            return &a;
        if (b != -1)
            return &b;
        sleepMs(1);
    }
    return nullptr;
}

// A zero wait returns without being set: on a thread of its own, so that a zero taken for no
// time-out fails the case instead of hanging it.
TEST(EventTest, ZeroWaitOnUnsignalledEventReturnsWithoutPrinting)
{
    Event event(false, false);
    ::testing::internal::CaptureStdout();
    Waiter waiter{&event, 0};
    std::atomic<int> unused{-1};
    waiter.thread.start(Waiter::run, &waiter, "waiter", 0);
    const bool ended = firstResult(waiter.result, unused) != nullptr;
    if (!ended)
        event.set(); // frees the waiter to be joined
    waiter.thread.join();
    EXPECT_TRUE(ended) << "the zero wait waited for the event";
    EXPECT_EQ(waiter.result, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// Each set wakes exactly one of two waiters: had the first set woken both, the second would find
// nobody waiting and stay signalled. The waiters' time-outs (a minute) are reached only when a
// set wakes nobody, so a stalled thread cannot turn a wake-up into a time-out.
TEST(EventTest, AutoResetWakesOneOfTwoWaiters)
{
    Event event(false, true);
    Waiter first{&event, 60000}, second{&event, 60000};
    first.thread.start(Waiter::run, &first, "first", 0);
    second.thread.start(Waiter::run, &second, "second", 0);
    // Both are waiting by then as a rule; a waiter that comes later finds the event still set
    // and takes it, which is one wake-up as well.
    sleepMs(50);
    event.set();
    std::atomic<int> *woken = firstResult(first.result, second.result);
    EXPECT_NE(woken, nullptr) << "the set woke nobody";
    if (woken) {
        EXPECT_EQ(*woken, 1);
        EXPECT_EQ(woken == &first.result ? second.result : first.result, -1) << "the set woke both";
    }
    event.set();
    first.thread.join();
    second.thread.join();
    EXPECT_EQ(first.result + second.result, 2);
    EXPECT_FALSE(event.wait(0)) << "a set found nobody to wake";
}

} // namespace
