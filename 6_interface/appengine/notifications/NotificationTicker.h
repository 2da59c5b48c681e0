#pragma once
// Decides which notification of the controller the one-line ticker of the tool bar shows
// (NotificationController::Ticker). A new notification comes up after the first delay (2000 ms)
// when nothing is shown, or after every other waiting one; one flagged TickerImmediate is shown at
// once. The shown one rotates away after the display interval (5000 ms) unless it is flagged
// TickerHold. The widget steps it with the wheel and pauses it while the pointer rests on it.
// The ticker only learns of notifications added after its construction; it reports through
// `currentChanged`.
//
// Lives on the main thread.

#include "appengine/notifications/NotificationController.h"

#include <QList>
#include <QObject>

class NotificationTicker : public QObject
{
    Q_OBJECT

public:
    explicit NotificationTicker(QObject *parent = nullptr);
    ~NotificationTicker() override;

    // Null when nothing is shown.
    NotificationId current() const { return m_current; }
    // The rotation; while a notification is shown it is the last element.
    const QList<NotificationId> &queue() const { return m_queue; }
    bool isPaused() const { return m_paused; }
    bool isTimerRunning() const { return m_timerId != -1; }

    qint64 displayIntervalMs() const { return m_displayIntervalMs; }
    qint64 firstDelayMs() const { return m_firstDelayMs; }
    // Take effect from the next timer started.
    void setDisplayIntervalMs(qint64 intervalMs) { m_displayIntervalMs = intervalMs; }
    void setFirstDelayMs(qint64 delayMs) { m_firstDelayMs = delayMs; }

    // Forward for a step above 0, else backward.
    void advance(int step);
    void setPaused(bool paused);

signals:
    void currentChanged(NotificationId id);

protected:
    // False makes the ticker ignore that controller signal.
    virtual bool accepts(const NotificationId &id, NotificationController::SignalType type);
    void timerEvent(QTimerEvent *event) override;

private:
    void added(const NotificationId &id);
    void changed(const NotificationId &id);
    void removed(const NotificationId &id);
    void startTimer(qint64 intervalMs);
    void stopTimer();
    void restartDisplayTimer();

    int m_listenerId;
    QList<NotificationId> m_queue;
    NotificationId m_current;
    int m_timerId = -1;
    bool m_paused = false;
    qint64 m_displayIntervalMs = 5000;
    qint64 m_firstDelayMs = 2000;
};
