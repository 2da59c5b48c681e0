/*
 * Compares the clock with the time of the last report let through; refused calls leave that time
 * alone, so frequent calls cannot postpone the next pass.
 */
#include "appengine/fixture_service/ProgressThrottle.h"

#include <chrono>

namespace {

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

ProgressThrottle::ProgressThrottle(qint64 intervalMs, ClockMs clockMs)
    : m_intervalMs(intervalMs), m_clockMs(clockMs ? std::move(clockMs) : ClockMs(steadyMs)), m_lastMs(m_clockMs())
{ }

bool ProgressThrottle::pass()
{
    const qint64 nowMs = m_clockMs();
    // With an interval of 100, a difference of 100 is refused and 101 passes.
    if (nowMs - m_lastMs <= m_intervalMs)
        return false;
    m_lastMs = nowMs;
    return true;
}
