#include "appengine/notifications/NotificationTicker.h"

#include <QTimerEvent>

NotificationTicker::NotificationTicker(QObject *parent) : QObject(parent)
{
    m_listenerId = NotificationController::addListener(
        [this](const NotificationId &id, NotificationController::SignalType type, void *) {
            if (!accepts(id, type))
                return;
            switch (type) {
            case NotificationController::Added:
                added(id);
                break;
            case NotificationController::Changed:
                changed(id);
                break;
            case NotificationController::Removed:
                removed(id);
                break;
            }
        },
        nullptr);
}

NotificationTicker::~NotificationTicker()
{
    NotificationController::removeListener(m_listenerId);
}

bool NotificationTicker::accepts(const NotificationId &, NotificationController::SignalType)
{
    return true;
}

void NotificationTicker::startTimer(qint64 intervalMs)
{
    // One timer at a time: a second one would advance the rotation twice.
    stopTimer();
    m_timerId = QObject::startTimer(std::chrono::milliseconds(intervalMs), Qt::CoarseTimer);
    if (m_timerId == 0)
        m_timerId = -1;
}

void NotificationTicker::stopTimer()
{
    if (m_timerId == -1)
        return;
    killTimer(m_timerId);
    m_timerId = -1;
}

void NotificationTicker::restartDisplayTimer()
{
    if (m_paused)
        return;
    const std::shared_ptr<Notification> shown = NotificationController::notification(m_current);
    if (shown && !(shown->flags & Notification::TickerHold))
        startTimer(m_displayIntervalMs);
}

void NotificationTicker::added(const NotificationId &id)
{
    const std::shared_ptr<Notification> notification = NotificationController::notification(id);
    const uint flags = notification ? notification->flags : 0;
    if (flags & Notification::TickerIgnore)
        return;
    if (id == m_current || m_queue.contains(id))
        return;
    if (flags & Notification::TickerImmediate) {
        m_queue.append(id);
        m_current = id;
        emit currentChanged(m_current);
        stopTimer();
        restartDisplayTimer();
        return;
    }
    if (!m_current.isNull()) {
        m_queue.insert(m_queue.size() - 1, id);
        return;
    }
    m_queue.append(id);
    if (m_queue.size() == 1)
        startTimer(m_firstDelayMs);
}

void NotificationTicker::changed(const NotificationId &id)
{
    if (id != m_current)
        return;
    emit currentChanged(m_current);
    stopTimer();
    restartDisplayTimer();
}

void NotificationTicker::removed(const NotificationId &id)
{
    m_queue.removeAll(id);
    if (id == m_current)
        advance(1);
}

void NotificationTicker::advance(int step)
{
    stopTimer();
    const NotificationId before = m_current;
    if (m_queue.isEmpty()) {
        if (!m_current.isNull()) {
            m_current = NotificationId();
            emit currentChanged(m_current);
        }
        return;
    }
    if (step > 0) {
        m_current = m_queue.first();
        if (m_queue.size() > 1)
            m_queue.append(m_queue.takeFirst());
    } else {
        if (m_queue.size() > 1)
            m_queue.prepend(m_queue.takeLast());
        m_current = m_queue.last();
    }
    if (m_current != before)
        emit currentChanged(m_current);
    restartDisplayTimer();
}

void NotificationTicker::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        advance(1);
}

void NotificationTicker::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (paused)
        stopTimer();
    else if (m_timerId == -1 && !m_current.isNull())
        restartDisplayTimer();
}
