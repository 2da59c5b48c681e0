#pragma once
// A read-write lock that the thread holding it for writing may take again, for reading or for
// writing; any number of threads may hold it for reading, also more than once. Every lock is
// matched by one unlock. Any thread; a thread that holds it for reading only must not ask for
// writing (that deadlocks, as with every read-write lock).
//
// Built on the C library's read-write lock (which prefers readers, so a reader may take it again
// while a writer waits), so that ThreadSanitizer sees what it orders.

#include <atomic>
#include <shared_mutex>
#include <thread>

class ReentrantReadWriteLock
{
public:
    ReentrantReadWriteLock() = default;
    ReentrantReadWriteLock(const ReentrantReadWriteLock &) = delete;
    ReentrantReadWriteLock &operator=(const ReentrantReadWriteLock &) = delete;

    void lockForRead();
    void lockForWrite();
    void unlock();

    // True when the calling thread holds the lock for writing.
    bool isWriter() const;
    // 0 when no thread writes, else minus the number of the writer's holds (read or write). Read it
    // only as the writer, or while nobody writes.
    int writeDepth() const { return m_writeDepth; }

private:
    std::shared_mutex m_lock;
    // Changed only by the writing thread while it holds m_lock exclusively.
    int m_writeDepth = 0;
    std::atomic<std::thread::id> m_writer{std::thread::id()};
};

// Scoped holds.
class ReadLocker
{
public:
    explicit ReadLocker(ReentrantReadWriteLock &lock) : m_lock(lock) { m_lock.lockForRead(); }
    ~ReadLocker() { m_lock.unlock(); }
    ReadLocker(const ReadLocker &) = delete;
    ReadLocker &operator=(const ReadLocker &) = delete;

private:
    ReentrantReadWriteLock &m_lock;
};

class WriteLocker
{
public:
    explicit WriteLocker(ReentrantReadWriteLock &lock) : m_lock(lock) { m_lock.lockForWrite(); }
    ~WriteLocker() { m_lock.unlock(); }
    WriteLocker(const WriteLocker &) = delete;
    WriteLocker &operator=(const WriteLocker &) = delete;

private:
    ReentrantReadWriteLock &m_lock;
};
