#include "os/threads/ClockTimer.h"

ClockTimer::ClockTimer(WaitClock &clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_manual(&clock != &systemWaitClock())
{
    if (!m_manual) {
        connect(&m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
        return;
    }
    // The wake-up runs on the advancing thread under the clock's lock: it only posts the check.
    m_wakeUp = m_clock.addWakeUp([this] { QMetaObject::invokeMethod(this, &ClockTimer::check, Qt::QueuedConnection); });
}

ClockTimer::~ClockTimer()
{
    if (m_manual)
        m_clock.removeWakeUp(m_wakeUp);
}

void ClockTimer::setInterval(int ms)
{
    m_intervalMs = ms < 0 ? 0 : ms;
    m_timer.setInterval(m_intervalMs);
}

void ClockTimer::setSingleShot(bool singleShot)
{
    m_singleShot = singleShot;
    m_timer.setSingleShot(singleShot);
}

void ClockTimer::start()
{
    if (!m_manual) {
        m_timer.start();
        return;
    }
    m_active = true;
    m_deadlineMs = m_clock.nowMs() + uint64_t(m_intervalMs);
    // A zero interval is due at once, as on a QTimer.
    if (m_intervalMs == 0)
        QMetaObject::invokeMethod(this, &ClockTimer::check, Qt::QueuedConnection);
}

void ClockTimer::stop()
{
    m_timer.stop();
    m_active = false;
}

bool ClockTimer::isActive() const
{
    return m_manual ? m_active : m_timer.isActive();
}

void ClockTimer::check()
{
    // A slot may stop or restart the timer: the state is read again after every emission.
    while (m_active && m_clock.nowMs() >= m_deadlineMs) {
        if (m_singleShot)
            m_active = false;
        else
            m_deadlineMs += uint64_t(m_intervalMs == 0 ? 1 : m_intervalMs);
        emit timeout();
    }
}
