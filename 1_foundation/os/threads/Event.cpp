/*
 * Builds an event from a flag, a mutex and a condition variable. The flag changes only under the
 * mutex and outlives the wake-up, so a set that comes before the wait is not lost.
 */
#include "os/threads/Event.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

Event::Event(bool initiallySignalled, bool autoReset) : m_signalled(initiallySignalled), m_autoReset(autoReset)
{
    pthread_mutex_init(&m_mutex, nullptr);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // Must be the clock that wait reads for its deadline; a condition variable measures
    // CLOCK_REALTIME by default.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&m_condition, &attributes);
    pthread_condattr_destroy(&attributes);
}

Event::~Event()
{
    pthread_cond_destroy(&m_condition);
    pthread_mutex_destroy(&m_mutex);
}

void Event::set()
{
    pthread_mutex_lock(&m_mutex);
    m_signalled = true;
    if (m_autoReset)
        pthread_cond_signal(&m_condition);
    else
        pthread_cond_broadcast(&m_condition);
    pthread_mutex_unlock(&m_mutex);
}

void Event::reset()
{
    pthread_mutex_lock(&m_mutex);
    m_signalled = false;
    pthread_mutex_unlock(&m_mutex);
}

bool Event::wait(int32_t timeoutMs)
{
    pthread_mutex_lock(&m_mutex);
    int error = 0;
    if (!m_signalled) {
        if (timeoutMs == Forever) {
            do {
                error = pthread_cond_wait(&m_condition, &m_mutex);
            } while (error == 0 && !m_signalled);
        } else {
            timespec deadline;
            clock_gettime(CLOCK_MONOTONIC, &deadline);
            // A negative time-out other than Forever counts as 0: the wait only polls the flag.
            int64_t ms = timeoutMs < 0 ? 0 : timeoutMs;
            deadline.tv_sec += time_t(ms / 1000);
            deadline.tv_nsec += long(ms % 1000) * 1000000L;
            // Carries the full second: 700 ms added to 600000000 ns gives 1300000000 ns, which
            // becomes one second more and 300000000 ns.
            if (deadline.tv_nsec > 999999999L) {
                deadline.tv_sec += 1;
                deadline.tv_nsec -= 1000000000L;
            }
            // The deadline is absolute, so a spurious wake-up does not lengthen the wait.
            do {
                error = pthread_cond_timedwait(&m_condition, &m_mutex, &deadline);
            } while (error == 0 && !m_signalled);
        }
    }
    if (error != 0) {
        pthread_mutex_unlock(&m_mutex);
        if (error != ETIMEDOUT)
            puts("Event wait failed");
        return false;
    }
    // Cleared under the same mutex, so one set lets one waiter through.
    if (m_autoReset)
        m_signalled = false;
    pthread_mutex_unlock(&m_mutex);
    return true;
}
