#pragma once
// The longest time the interface thread went without a pass of its event loop while the object
// lived: a timer (of no interval by default, so that it fires on every pass) notes its ticks. For
// the figures of work that must never hold the interface for longer than one 16 ms frame (the
// watchdog's 100 ms tick runs from the same loop).

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

class EventLoopGaps
{
public:
    explicit EventLoopGaps(int intervalMs = 0)
    {
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longestMs = std::max(m_longestMs, m_since.restart()); });
        m_since.start();
        m_timer.start();
    }
    EventLoopGaps(const EventLoopGaps &) = delete;
    EventLoopGaps &operator=(const EventLoopGaps &) = delete;

    // The longest gap so far, the one still open included.
    qint64 longestMs()
    {
        m_longestMs = std::max(m_longestMs, m_since.elapsed());
        return m_longestMs;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longestMs = 0;
};
