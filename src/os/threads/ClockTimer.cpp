#include "os/threads/ClockTimer.h"

#include <algorithm>

ClockTimer::ClockTimer(WaitClock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ClockTimer::check);
    m_wakeUpId =
        m_clock.addWakeUp([this] { QMetaObject::invokeMethod(this, &ClockTimer::check, Qt::QueuedConnection); });
}

ClockTimer::~ClockTimer()
{
    m_clock.removeWakeUp(m_wakeUpId);
}

void ClockTimer::start(int intervalMs)
{
    m_intervalMs = std::max(0, intervalMs);
    m_deadlineMs = m_clock.nowMs() + uint64_t(m_intervalMs);
    m_active = true;
    arm();
}

void ClockTimer::stop()
{
    m_active = false;
}

void ClockTimer::check()
{
    if (!m_active.load())
        return;
    const uint64_t now = m_clock.nowMs();
    if (now >= m_deadlineMs) {
        // As a Qt timer: the next interval counts from now, so a late timeout is not made up for.
        m_deadlineMs = now + uint64_t(m_intervalMs);
        emit timeout();
        if (!m_active.load())
            return;
    }
    arm();
}

void ClockTimer::arm()
{
    const int blockingMs = m_clock.blockingMsUntil(m_deadlineMs);
    // A clock that moves only when advanced calls check through its wake-up.
    if (blockingMs < 0)
        m_timer.stop();
    else
        m_timer.start(blockingMs);
}
