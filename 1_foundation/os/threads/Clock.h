#pragma once
// Clocks and sleeps of the core library. All clocks are monotonic.

#include <pthread.h>

#include <cstdint>

pthread_t currentThreadId();
// One nanosleep; an interrupted sleep is not resumed.
void sleepMs(uint32_t ms);
void yieldThread();
// CLOCK_MONOTONIC in milliseconds and microseconds; 0 when the clock cannot be read.
uint64_t monotonicMs();
uint64_t monotonicUs();
// Milliseconds since the first call.
uint64_t elapsedMs();
// Milliseconds since the unit booted. CLOCK_MONOTONIC counts from the machine's boot; a simulated
// unit, which boots when its programs start, moves the start to its boot with setBootInstantMs
// (a monotonicMs reading, 0 by default). Any thread; the instant is set at start-up.
uint64_t uptimeMs();
void setBootInstantMs(uint64_t instantMs);
