/*
 * Nested holds of the writer only move a negative depth count; the shared mutex is taken once and
 * released when the count is back at zero.
 */
#include "panel_comms/ReentrantReadWriteLock.h"

void ReentrantReadWriteLock::lockForRead()
{
    // The writer reads under its own write hold.
    if (isWriter()) {
        --m_writeDepth;
        return;
    }
    m_lock.lock_shared();
}

void ReentrantReadWriteLock::lockForWrite()
{
    if (isWriter()) {
        --m_writeDepth;
        return;
    }
    m_lock.lock();
    m_writeDepth = -1;
    m_writer.store(std::this_thread::get_id());
}

void ReentrantReadWriteLock::unlock()
{
    if (isWriter()) {
        if (++m_writeDepth == 0) {
            // Cleared before the mutex is released; afterwards it could wipe out the id of the
            // next writer.
            m_writer.store(std::thread::id());
            m_lock.unlock();
        }
        return;
    }
    m_lock.unlock_shared();
}

bool ReentrantReadWriteLock::isWriter() const
{
    return m_writer.load() == std::this_thread::get_id();
}
