#pragma once
// A counted scope: the first acquire calls onAcquired, the last release calls onReleased, so a
// derived class can defer work while any scope holds it and do it once at the end.
// Used on one thread (the interface thread); takes no lock. An unbalanced release is ignored.

#include <cstdint>

class ScopeLockable
{
public:
    virtual ~ScopeLockable() = default;

    void acquire();
    void release();
    uint32_t count() const { return m_count; }

protected:
    virtual void onAcquired() { }
    virtual void onReleased() { }

private:
    uint32_t m_count = 0;
};

// Holds a ScopeLockable for the lifetime of a scope.
class ScopeLock
{
public:
    explicit ScopeLock(ScopeLockable &lockable) : m_lockable(lockable) { m_lockable.acquire(); }
    ~ScopeLock() { m_lockable.release(); }
    ScopeLock(const ScopeLock &) = delete;
    ScopeLock &operator=(const ScopeLock &) = delete;

private:
    ScopeLockable &m_lockable;
};
