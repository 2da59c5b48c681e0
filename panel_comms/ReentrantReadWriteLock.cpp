#include "panel_comms/ReentrantReadWriteLock.h"

void ReentrantReadWriteLock::lockForRead()
{
    if (isWriter()) {
        // The writer reads under its own write hold: a recursive write lock keeps it exclusive.
        m_lock.lockForWrite();
        --m_writeDepth;
        return;
    }
    m_lock.lockForRead();
}

void ReentrantReadWriteLock::lockForWrite()
{
    m_lock.lockForWrite();
    --m_writeDepth;
    m_writer.store(std::this_thread::get_id());
}

void ReentrantReadWriteLock::unlock()
{
    if (isWriter() && m_writeDepth < 0) {
        if (++m_writeDepth == 0)
            m_writer.store(std::thread::id());
    }
    m_lock.unlock();
}

bool ReentrantReadWriteLock::isWriter() const
{
    return m_writer.load() == std::this_thread::get_id();
}
