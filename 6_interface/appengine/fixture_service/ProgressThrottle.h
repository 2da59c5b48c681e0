#pragma once
// Lets a progress report through only when more than the interval has passed since the last one
// that went through (or since construction); the clock runs on between reports and is not reset
// by anything else. The clock gives milliseconds of a monotonic time; the default is the
// process's steady clock.
//
// One thread.

#include <QtGlobal>

#include <functional>

class ProgressThrottle
{
public:
    using ClockMs = std::function<qint64()>;

    explicit ProgressThrottle(qint64 intervalMs, ClockMs clockMs = {});

    // True, and the interval restarted, when more than the interval has passed.
    bool pass();

private:
    qint64 m_intervalMs;
    ClockMs m_clockMs;
    qint64 m_lastMs;
};
