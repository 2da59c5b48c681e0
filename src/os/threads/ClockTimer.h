#pragma once
// A repeating timer on a WaitClock: after start, timeout is emitted each time the interval has
// passed on the clock. On a clock that runs by itself it waits with a Qt timer; on one that moves
// only when advanced (a test's ManualWaitClock) each advance looks at the deadline, through a
// queued call, on the timer's thread.
//
// start runs on the timer's thread (queue it from another, as QTimer's); stop and isActive may be
// called from any thread: a stopped timer emits nothing more.

#include "os/threads/WaitClock.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>

class ClockTimer : public QObject
{
    Q_OBJECT

public:
    explicit ClockTimer(WaitClock &clock, QObject *parent = nullptr);
    ~ClockTimer() override;
    ClockTimer(const ClockTimer &) = delete;
    ClockTimer &operator=(const ClockTimer &) = delete;

    bool isActive() const { return m_active.load(); }
    WaitClock &clock() const { return m_clock; }

public slots:
    // The first timeout comes intervalMs from now; a running timer starts again.
    void start(int intervalMs);
    void stop();

signals:
    void timeout();

private:
    void check();
    void arm();

    WaitClock &m_clock;
    QTimer m_timer;
    std::atomic<bool> m_active{false};
    uint64_t m_deadlineMs = 0;
    int m_intervalMs = 0;
    int m_wakeUpId = 0;
};
