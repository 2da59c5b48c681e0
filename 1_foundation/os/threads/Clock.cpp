/*
 * Reads CLOCK_MONOTONIC and derives the elapsed time and the uptime from it, so setting the date
 * moves none of these readings. The uptime subtracts a process-wide atomic instant that
 * setBootInstantMs stores.
 */
#include "os/threads/Clock.h"

#include <atomic>

#include <sched.h>
#include <time.h>

pthread_t currentThreadId()
{
    return pthread_self();
}

void sleepMs(uint32_t ms)
{
    // 1500 ms becomes 1 s and 500000000 ns; nanosleep rejects a tv_nsec of a full second or more.
    timespec duration{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    nanosleep(&duration, nullptr);
}

void yieldThread()
{
    sched_yield();
}

uint64_t monotonicMs()
{
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0;
    return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

uint64_t monotonicUs()
{
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0;
    return uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
}

uint64_t elapsedMs()
{
    static const uint64_t start = monotonicMs();
    return monotonicMs() - start;
}

namespace {

std::atomic<uint64_t> bootInstant{0};

} // namespace

uint64_t uptimeMs()
{
    const uint64_t now = monotonicMs();
    const uint64_t boot = bootInstant.load(std::memory_order_relaxed);
    // A boot instant ahead of the clock gives 0 instead of a wrapped unsigned difference.
    return now > boot ? now - boot : 0;
}

void setBootInstantMs(uint64_t instantMs)
{
    bootInstant.store(instantMs, std::memory_order_relaxed);
}
