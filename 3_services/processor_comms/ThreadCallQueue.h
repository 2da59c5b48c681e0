#pragma once
// Calls handed to the thread of a QObject: the transport and the heartbeat manager reach each
// other only through these. A call is queued under a lock of its own and run from the target
// thread's event loop, so whatever the caller wrote before posting is visible to the call, and
// whatever a blocking call wrote is visible to its caller when it returns, by locks of this
// process rather than only by Qt's internal ones.
//
// post and invoke may be called from any thread. The queue lives on the thread of its parent.

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

class ThreadCallQueue : public QObject
{
    Q_OBJECT

public:
    explicit ThreadCallQueue(QObject *parent);
    // Calls not run yet are dropped. Taking the lock orders the destruction after the last call
    // run on the queue's thread.
    ~ThreadCallQueue() override;

    // Runs the call on the queue's thread, from its event loop, in the order posted.
    void post(std::function<void()> call);
    // Runs the call on the queue's thread and waits until it has run; on that thread, runs it at
    // once. The queue's thread must not be waiting for the caller.
    void invoke(const std::function<void()> &call);

private:
    Q_INVOKABLE void runPosted();

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;
};
