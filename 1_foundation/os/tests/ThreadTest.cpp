/*
 * Tests starting and joining threads, recursive locking, the monotonic clocks, the bound on a busy
 * wait, and the scope helpers for locks and Qt connections. Thread entries are plain functions
 * taking a void pointer, so a test passes in the address of its own state and casts it back inside
 * the entry. That state lives on the test's stack, so the join before the test ends is a
 * requirement and not only a way to wait. Results that threads write are atomics, or are guarded
 * by the mutex under test.
 */
#include "os/threads/Thread.h"
#include "os/threads/Clock.h"
#include "os/threads/RecursiveMutex.h"
#include "os/threads/ScopeLockable.h"
#include "os/threads/ScopedConnection.h"
#include "os/threads/WaitClock.h"

#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace {

TEST(ThreadTest, RunsEntryAndJoins)
{
    std::atomic<int> value{0};
    Thread thread;
    EXPECT_EQ(thread.nativeHandle(), pthread_t(0));
    thread.start([](void *argument) { *static_cast<std::atomic<int> *>(argument) = 42; }, &value, "worker", 3);
    thread.join();
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(thread.isRunning());
    // The join clears the handle again, so it reads zero as before the start and no longer names
    // the ended thread.
    EXPECT_EQ(thread.nativeHandle(), pthread_t(0));
}

TEST(ThreadTest, JoinOfNeverStartedThreadReturnsAtOnce)
{
    Thread thread;
    // isRunning stays true until an entry has run, so a join that waited for that flag to fall
    // would hang here.
    thread.join();
    EXPECT_TRUE(thread.isRunning()); // not finished: it never ran
}

TEST(ThreadTest, RealTimePriorityStillStartsWithoutRights)
{
    // As root the real-time policy is granted; otherwise creation fails with EPERM and is retried
    // with inherited scheduling. Either way the thread runs.
    for (int priority = 0; priority <= 6; ++priority) {
        std::atomic<bool> ran{false};
        Thread thread;
        ::testing::internal::CaptureStderr();
        // Standard error is captured around the run and dropped unchecked, since what start prints
        // depends on the rights of the user running the test.
        thread.start([](void *argument) { *static_cast<std::atomic<bool> *>(argument) = true; }, &ran, "rt", priority);
        thread.join();
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ran) << "priority " << priority;
    }
}

TEST(ThreadTest, UncaughtExceptionIsReportedAndTheThreadFinishes)
{
    Thread thread;
    ::testing::internal::CaptureStderr();
    // An exception leaving a thread's entry would normally end the whole process through
    // std::terminate. Here the thread must catch it, report it under its own name and still count
    // as finished.
    thread.start([](void *) { throw std::runtime_error("boom"); }, nullptr, "thrower", 0);
    thread.join();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Thread thrower exited due to uncaught exception\n");
    EXPECT_FALSE(thread.isRunning());
}

TEST(ThreadTest, PriorityScale)
{
    // The expected values follow minimum + (maximum - minimum) * priority / 6 in whole numbers:
    // for 1 to 99, priority 4 gives 1 + 392 / 6 = 66 and priority 5 gives 1 + 490 / 6 = 82. The
    // range 0 to 0 has only 0 to give.
    struct Case
    {
        int minimum, maximum, priority, expected;
    } cases[] = {
        {1, 99, 4, 66}, {1, 99, 5, 82}, {1, 99, 6, 99}, {1, 99, 0, 1}, {0, 0, 3, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Thread::schedulingPriority(c.minimum, c.maximum, c.priority), c.expected) << c.priority;
}

TEST(RecursiveMutexTest, OwnerMustUnlockAsOftenAsItLocked)
{
    RecursiveMutex mutex;
    mutex.lock();
    mutex.lock();
    mutex.lock();
    EXPECT_EQ(mutex.depth(), 3u);

    struct Probe
    {
        explicit Probe(RecursiveMutex *m) : mutex(m) { }
        RecursiveMutex *mutex;
        std::atomic<bool> acquired{false};
        Thread thread;
        static void run(void *self)
        {
            auto *p = static_cast<Probe *>(self);
            // If this unlock counted, the depth would go from 3 to 2 and the main thread's two
            // unlocks would free the mutex too early.
            p->mutex->unlock(); // not the owner: ignored
            p->mutex->lock();
            p->acquired = true;
            p->mutex->unlock();
        }
    } probe(&mutex);
    probe.thread.start(Probe::run, &probe, "probe", 0);

    mutex.unlock();
    mutex.unlock();
    // Gives the probe time to start and block in lock. A probe that starts late leaves acquired
    // false as well, so a loaded machine cannot fail the check.
    sleepMs(30);
    EXPECT_FALSE(probe.acquired);
    EXPECT_TRUE(mutex.isHeldByCurrentThread());
    mutex.unlock();
    probe.thread.join();
    EXPECT_TRUE(probe.acquired);
    EXPECT_FALSE(mutex.isHeldByCurrentThread());
}

TEST(RecursiveMutexTest, GuardsACounterAcrossThreads)
{
    struct Shared
    {
        RecursiveMutex mutex;
        // A plain int on purpose: without mutual exclusion, increments from different threads
        // could be lost and the sum would fall short of 3 * 2000 = 6000.
        int counter = 0;
    } shared;
    auto work = [](void *argument) {
        auto *s = static_cast<Shared *>(argument);
        for (int i = 0; i < 2000; ++i) {
            std::lock_guard<RecursiveMutex> outer(s->mutex);
            // The second lock by the same thread would deadlock on a mutex that is not recursive,
            // and its release must not let the other threads in before the outer one goes.
            std::lock_guard<RecursiveMutex> inner(s->mutex);
            ++s->counter;
        }
    };
    Thread a, b, c;
    a.start(work, &shared, "a", 0);
    b.start(work, &shared, "b", 0);
    c.start(work, &shared, "c", 0);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(shared.counter, 6000);
}

// A sleep moves each clock on by at least its length (by how much more, only the machine's load
// decides); the elapsed clock counts from its first call, whenever a case of the program made it.
TEST(ClockTest, MonotonicClocksAdvance)
{
    const uint64_t ms = monotonicMs(), us = monotonicUs(), elapsed = elapsedMs();
    EXPECT_GT(ms, 0u);
    EXPECT_LE(elapsed, ms);
    sleepMs(15);
    EXPECT_GE(monotonicMs() - ms, 15u);
    EXPECT_GE(monotonicUs() - us, 15000u);
    EXPECT_GE(elapsedMs() - elapsed, 15u);
    EXPECT_EQ(currentThreadId(), pthread_self());
    yieldThread();
}

// A clock that runs by itself, read at the time the test sets.
class RunningClock : public WaitClock
{
public:
    uint64_t nowMs() const override { return now; }
    // The comparison comes before the subtraction because both values are unsigned: a deadline
    // already passed gives 0 instead of wrapping. With now at 1000, a deadline of 1010 gives 10.
    int blockingMsUntil(uint64_t deadlineMs) const override { return deadlineMs <= now ? 0 : int(deadlineMs - now); }
    int addWakeUp(WakeUp) override { return 0; }
    void removeWakeUp(int) override { }
    uint64_t now = 1000;
};

// A busy wait gives up once both its reads and its time are spent; on a clock that moves only
// when advanced, once its reads are.
TEST(ClockTest, ABusyWaitEndsAtItsReadsAndItsTime)
{
    struct Case
    {
        const char *what;
        uint64_t passedMs;
        int reads;
        bool running, reached;
    };
    const Case cases[] = {
        {"neither spent", 5, 10, true, false},
        {"reads spent, time not", 9, 64, true, false},
        {"time spent, reads not", 10, 63, true, false},
        {"both spent", 10, 64, true, true},
        {"both long spent", 500, 1000, true, true},
        {"manual clock, reads not spent", 0, 63, false, false},
        {"manual clock, reads spent", 0, 64, false, true},
    };
    for (const Case &c : cases) {
        RunningClock running;
        ManualWaitClock manual(1000);
        // The cast gives both branches the common base type; the two clock classes are otherwise
        // unrelated and the conditional would not compile.
        const WaitClock &clock = c.running ? static_cast<const WaitClock &>(running) : manual;
        // Only the running clock moves. The manual one stays at the start time of 1000, so its
        // cases are decided by the reads alone, against a limit of 64.
        running.now += c.passedMs;
        EXPECT_EQ(busyWaitBoundReached(clock, 1000, 10, c.reads, 64), c.reached) << c.what;
    }
}

struct CountingScope : ScopeLockable
{
    int acquired = 0, released = 0;
    void onAcquired() override { ++acquired; }
    void onReleased() override { ++released; }
};

TEST(ScopeLockableTest, HooksRunAtFirstAcquireAndLastRelease)
{
    CountingScope scope;
    // A release without an acquire must neither call the hook nor upset the count that the
    // following acquires build on.
    scope.release();
    EXPECT_EQ(scope.released, 0);
    scope.acquire();
    scope.acquire();
    scope.release();
    EXPECT_EQ(scope.released, 0);
    scope.release();
    EXPECT_EQ(scope.acquired, 1);
    EXPECT_EQ(scope.released, 1);
    {
        ScopeLock lock(scope);
        EXPECT_EQ(scope.count(), 1u);
    }
    EXPECT_EQ(scope.released, 2);
}

TEST(ScopedConnectionTest, DisconnectsOnDestructionResetAndMove)
{
    QTimer source;
    int calls = 0;
    auto connect = [&] { return QObject::connect(&source, &QTimer::objectNameChanged, [&] { ++calls; }); };
    // The name grows by one character per call because Qt emits objectNameChanged only when the
    // name really changes. Each live connection then adds one to calls.
    auto fire = [&] { source.setObjectName(source.objectName() + QLatin1Char('x')); };

    {
        ScopedConnection held(connect());
        fire();
    }
    fire();
    EXPECT_EQ(calls, 1);

    ScopedConnection first(connect());
    ScopedConnection second(std::move(first));
    EXPECT_FALSE(first.isConnected());
    fire();
    EXPECT_EQ(calls, 2);

    second.reset(connect()); // the old connection goes, the new one stays
    fire();
    EXPECT_EQ(calls, 3);

    // release hands the connection out still connected and leaves the holder empty, so destroying
    // what was moved from it must not disconnect anything.
    QMetaObject::Connection released = second.release();
    {
        ScopedConnection gone(std::move(second));
    }
    fire();
    EXPECT_EQ(calls, 4);
    QObject::disconnect(released);

    ScopedConnection assigned;
    assigned.assign(connect());
    // Move assignment has to drop the connection held before. If it stayed alive, the next fire
    // would count twice and calls would reach 6 instead of 5.
    assigned = ScopedConnection(connect());
    fire();
    EXPECT_EQ(calls, 5);
}

} // namespace
