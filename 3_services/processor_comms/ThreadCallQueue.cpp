/*
 * Keeps a locked list of calls and wakes the queue's thread with a queued runPosted to empty it.
 */
#include "processor_comms/ThreadCallQueue.h"

#include <QThread>

#include <future>

ThreadCallQueue::ThreadCallQueue(QObject *parent) : QObject(parent) { }

ThreadCallQueue::~ThreadCallQueue()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}

void ThreadCallQueue::post(std::function<void()> call)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    // One wake-up is queued per call, but the first may run several calls; later ones then find
    // the list empty and return.
    QMetaObject::invokeMethod(this, "runPosted", Qt::QueuedConnection);
}

void ThreadCallQueue::invoke(const std::function<void()> &call)
{
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    std::promise<void> done;
    // Capturing locals by reference works because this function waits below until the call has
    // run.
    post([&call, &done] {
        call();
        done.set_value();
    });
    done.get_future().wait();
}

void ThreadCallQueue::runPosted()
{
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_calls.empty())
                return;
            call = std::move(m_calls.front());
            m_calls.pop_front();
        }
        // Run without the lock, so a call may itself post.
        call();
    }
}
