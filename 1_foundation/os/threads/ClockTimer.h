#pragma once
// A timer of the thread it lives on, counted on a WaitClock: on the system clock it is a QTimer of
// the given type; on a manual clock it fires when the clock has been advanced past its deadline
// (the advance posts a check to the timer's thread, which emits timeout there, once for every
// interval that has passed). Single-shot or repeating, like QTimer. The thread of the object only;
// the advance may come from any thread.

#include "os/threads/WaitClock.h"

#include <QObject>
#include <QTimer>

#include <cstdint>

class ClockTimer : public QObject
{
    Q_OBJECT
public:
    explicit ClockTimer(WaitClock &clock = systemWaitClock(), QObject *parent = nullptr);
    ~ClockTimer() override;

    void setInterval(int ms);
    int interval() const { return m_intervalMs; }
    void setSingleShot(bool singleShot);
    bool isSingleShot() const { return m_singleShot; }
    // The QTimer's type on the system clock.
    void setTimerType(Qt::TimerType type) { m_timer.setTimerType(type); }

    // Starts (or restarts) the interval from now.
    void start();
    void stop();
    bool isActive() const;

signals:
    void timeout();

private:
    void check();

    WaitClock &m_clock;
    const bool m_manual;
    QTimer m_timer; // the system clock's
    int m_wakeUp = 0;
    int m_intervalMs = 0;
    bool m_singleShot = false;
    bool m_active = false;
    uint64_t m_deadlineMs = 0;
};
