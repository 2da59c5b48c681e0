/*
 * Adds an owner and a depth to a plain pthread mutex, so that nested locks by one thread only
 * count and the native mutex is taken and freed at the outermost level.
 */
#include "os/threads/RecursiveMutex.h"

namespace {

uint64_t self()
{
    return uint64_t(pthread_self());
}

} // namespace

RecursiveMutex::RecursiveMutex()
{
    pthread_mutex_init(&m_native, nullptr);
}

RecursiveMutex::~RecursiveMutex()
{
    pthread_mutex_destroy(&m_native);
}

void RecursiveMutex::lock()
{
    const uint64_t me = self();
    // Relaxed order is enough: no other thread stores this thread's id, and the native lock orders
    // the protected data.
    if (m_owner.load(std::memory_order_relaxed) == me) {
        ++m_depth;
        return;
    }
    pthread_mutex_lock(&m_native);
    m_owner.store(me, std::memory_order_relaxed);
    m_depth = 1;
}

void RecursiveMutex::unlock()
{
    if (m_owner.load(std::memory_order_relaxed) != self())
        return;
    if (--m_depth == 0) {
        // Cleared before the native unlock; afterwards it could overwrite the next owner's id.
        m_owner.store(NoOwner, std::memory_order_relaxed);
        pthread_mutex_unlock(&m_native);
    }
}

bool RecursiveMutex::isHeldByCurrentThread() const
{
    return m_owner.load(std::memory_order_relaxed) == self();
}

void RecursiveMutex::lockNative()
{
    pthread_mutex_lock(&m_native);
}

void RecursiveMutex::unlockNative()
{
    pthread_mutex_unlock(&m_native);
}
