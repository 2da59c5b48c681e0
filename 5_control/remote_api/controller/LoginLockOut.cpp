/*
 * Keeps a failure count and the end of the lock-out for each client address, and compares password
 * digests without stopping at the first difference.
 */
#include "remote_api/controller/LoginLockOut.h"

#include "os/threads/WaitClock.h"

#include <algorithm>
#include <iterator>

uint64_t LoginLockOut::lockedForMs(const QByteArray &address) const
{
    const auto known = m_failures.find(address);
    if (known == m_failures.end())
        return 0;
    const uint64_t nowMs = m_clock.nowMs();
    return known->second.lockedUntilMs > nowMs ? known->second.lockedUntilMs - nowMs : 0;
}

void LoginLockOut::recordFailure(const QByteArray &address)
{
    const uint64_t nowMs = m_clock.nowMs();
    // Erasing a record that is not locked also forgets its count, so that address starts again
    // from one failure.
    if (m_failures.size() >= MaxAddresses && !m_failures.count(address)) {
        for (auto entry = m_failures.begin(); entry != m_failures.end();)
            entry = entry->second.lockedUntilMs <= nowMs ? m_failures.erase(entry) : std::next(entry);
    }
    Failures &failures = m_failures[address];
    ++failures.count;
    if (failures.count >= FailuresBeforeLockOut) {
        // The 3rd failure gives 1000 ms, the 5th 4000 ms, and the 9th 64000 ms, cut to 60000.
        // Limiting the shift to 6 keeps it from overflowing as the count grows.
        const int doublings = std::min(failures.count - FailuresBeforeLockOut, 6);
        failures.lockedUntilMs = nowMs + std::min(FirstLockOutMs << doublings, LongestLockOutMs);
    }
}

bool sameDigest(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}
