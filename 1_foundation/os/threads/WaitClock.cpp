/*
 * Implements a clock that passes CLOCK_MONOTONIC through and one that stands still until advanceMs
 * moves it and calls the wake-ups. The manual clock records each deadline it is asked about, so
 * waitForWaiter can hold back the advancing thread until the waiter has asked.
 */
#include "os/threads/WaitClock.h"

#include "os/threads/Clock.h"

#include <chrono>
#include <climits>

namespace {

class SystemWaitClock : public WaitClock
{
public:
    uint64_t nowMs() const override { return monotonicMs(); }
    int blockingMsUntil(uint64_t deadlineMs) const override
    {
        const uint64_t now = monotonicMs();
        if (deadlineMs <= now)
            return 0;
        // Capped at INT_MAX, almost 25 days; for a later deadline the caller has to ask again.
        return int(std::min<uint64_t>(deadlineMs - now, INT_MAX));
    }
    // Time passes by itself: nobody needs waking.
    int addWakeUp(WakeUp) override { return 0; }
    void removeWakeUp(int) override { }
};

} // namespace

WaitClock &systemWaitClock()
{
    static SystemWaitClock clock;
    return clock;
}

bool busyWaitBoundReached(const WaitClock &clock, uint64_t startMs, uint64_t waitMs, int reads, int minReads)
{
    if (reads < minReads)
        return false;
    const uint64_t deadlineMs = startMs + waitMs;
    // The manual clock answers -1 for a deadline still ahead, which ends the wait on the read
    // count alone.
    return clock.nowMs() >= deadlineMs || clock.blockingMsUntil(deadlineMs) < 0;
}

int ManualWaitClock::blockingMsUntil(uint64_t deadlineMs) const
{
    {
        std::lock_guard<std::mutex> guard(m_askedMutex);
        m_askedDeadlines.insert(deadlineMs);
    }
    m_asked.notify_all();
    // Read after the deadline is recorded: an advance in between shows here, and a later one calls
    // the waiter's wake-up.
    return deadlineMs <= m_nowMs.load() ? 0 : -1;
}

int ManualWaitClock::addWakeUp(WakeUp wakeUp)
{
    std::lock_guard<std::mutex> guard(m_wakeUpMutex);
    const int id = m_nextId++;
    m_wakeUps.emplace(id, std::move(wakeUp));
    return id;
}

void ManualWaitClock::removeWakeUp(int id)
{
    std::lock_guard<std::mutex> guard(m_wakeUpMutex);
    m_wakeUps.erase(id);
}

void ManualWaitClock::advanceMs(uint64_t ms)
{
    {
        std::lock_guard<std::mutex> guard(m_askedMutex);
        // Cleared under the same lock as the move, so no deadline asked before the advance
        // satisfies waitForWaiter after it.
        m_askedDeadlines.clear();
        m_nowMs.fetch_add(ms);
    }
    // Under the mutex, so that a waiter that removes its wake-up is never called after.
    std::lock_guard<std::mutex> guard(m_wakeUpMutex);
    for (auto &wakeUp : m_wakeUps)
        wakeUp.second();
}

bool ManualWaitClock::waitForWaiter(uint64_t deadlineMs, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_askedMutex);
    // The predicate is tested before blocking, so a waiter that has already asked is found at
    // once.
    return m_asked.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return m_askedDeadlines.count(deadlineMs) != 0; });
}
