#pragma once
// An event that threads wait on with a time-out. Every user creates it manual-reset and
// unsignalled. Time-outs run on the monotonic clock, so setting the date (which the unit does)
// neither stretches nor cuts a wait.

#include <pthread.h>

#include <cstdint>

class Event
{
public:
    static constexpr int32_t Forever = 2147483647;

    explicit Event(bool initiallySignalled = false, bool autoReset = false);
    ~Event();
    Event(const Event &) = delete;
    Event &operator=(const Event &) = delete;

    // Wakes one waiter when auto-reset, all waiters otherwise.
    void set();
    void reset();
    // True when the event is or becomes signalled within the time-out (Forever: no time-out);
    // false on time-out or error. A successful wait of an auto-reset event clears it.
    bool wait(int32_t timeoutMs);

private:
    pthread_mutex_t m_mutex;
    pthread_cond_t m_condition;
    bool m_signalled;
    bool m_autoReset;
};
