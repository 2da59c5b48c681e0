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
