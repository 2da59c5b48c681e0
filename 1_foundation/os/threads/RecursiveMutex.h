#pragma once
// A recursive mutex that records its owner: the owner may lock it again any number of times and
// must unlock as often; an unlock by a thread that does not own it is ignored. Meets the standard
// BasicLockable requirements, so std::lock_guard and std::unique_lock hold it.

#include <pthread.h>

#include <atomic>
#include <cstdint>

class RecursiveMutex
{
public:
    RecursiveMutex();
    ~RecursiveMutex();
    RecursiveMutex(const RecursiveMutex &) = delete;
    RecursiveMutex &operator=(const RecursiveMutex &) = delete;

    void lock();
    void unlock();
    // True when the calling thread holds the mutex.
    bool isHeldByCurrentThread() const;
    uint32_t depth() const { return m_depth; }

    // The underlying non-recursive mutex alone.
    void lockNative();
    void unlockNative();

private:
    static constexpr uint64_t NoOwner = ~uint64_t(0);

    // Read without the lock by any thread, written only by the thread that holds m_native.
    std::atomic<uint64_t> m_owner{NoOwner};
    uint32_t m_depth = 0;
    pthread_mutex_t m_native;
};
