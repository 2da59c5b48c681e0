#pragma once
// The monotonic clock on which a waiting thread or a timer keeps its deadlines. The program uses
// systemWaitClock() (CLOCK_MONOTONIC, time passes by itself); a test hands a ManualWaitClock and
// advances it, so that a wait of seconds passes at once and no check depends on how fast the
// machine ran.
//
// A waiter asks how long it may block before its next deadline (blockingMsUntil) and registers a
// wake-up, which an advance of a manual clock calls; it then reads the clock again. Any thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>

class WaitClock
{
public:
    using WakeUp = std::function<void()>;

    virtual ~WaitClock() = default;

    virtual uint64_t nowMs() const = 0;
    // How long a wait for deadlineMs may block: 0 when it is due; the milliseconds left on a clock
    // that runs by itself; -1 (until woken) on one that moves only when advanced.
    virtual int blockingMsUntil(uint64_t deadlineMs) const = 0;
    // Wake-ups run on the advancing thread after the clock moved, one at a time; they must return
    // quickly and must not add or remove wake-ups. Removing waits for a wake-up that runs.
    virtual int addWakeUp(WakeUp wakeUp) = 0;
    virtual void removeWakeUp(int id) = 0;
};

// CLOCK_MONOTONIC in milliseconds; never calls a wake-up.
WaitClock &systemWaitClock();

// Whether a busy wait on a register that began at startMs may give up after its reads: once it
// has made minReads of them and waitMs have passed on the clock. Both bounds, since the count
// alone passes in microseconds on a fast host and the clock alone after one read on a loaded one.
// A clock that moves only when advanced cannot move during the wait: on it the count alone holds.
bool busyWaitBoundReached(const WaitClock &clock, uint64_t startMs, uint64_t waitMs, int reads, int minReads);

class ManualWaitClock : public WaitClock
{
public:
    explicit ManualWaitClock(uint64_t startMs = 1000000) : m_nowMs(startMs) { }

    uint64_t nowMs() const override { return m_nowMs.load(); }
    int blockingMsUntil(uint64_t deadlineMs) const override;
    int addWakeUp(WakeUp wakeUp) override;
    void removeWakeUp(int id) override;

    // Moves the clock on, then calls every wake-up.
    void advanceMs(uint64_t ms);
    // Waits (at most timeoutMs of real time) until a waiter has asked, since the last advance,
    // how long it may block before deadlineMs: that waiter has seen the clock as it is now and is
    // about to block. False on time-out.
    bool waitForWaiter(uint64_t deadlineMs, int timeoutMs = 5000);

private:
    std::atomic<uint64_t> m_nowMs;
    std::mutex m_wakeUpMutex;
    std::map<int, WakeUp> m_wakeUps;
    int m_nextId = 1;

    mutable std::mutex m_askedMutex;
    mutable std::condition_variable m_asked;
    mutable std::set<uint64_t> m_askedDeadlines;
};
