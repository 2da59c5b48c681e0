#pragma once
// The failed logins of a server's clients, by address: from the third wrong password of one
// address on, that address is refused at once for 1 s, doubling with each further failure up to
// 60 s; a right password clears its record. Each server keeps its own table of logins, and the
// controller one of the passwords of reboot and shutdown requests; records of addresses no longer
// locked out are dropped before the table grows past MaxAddresses.
//
// Times are read on the injected clock. Not thread-safe: each owner uses its table on one thread
// (the main thread).

#include <QByteArray>

#include <cstdint>
#include <map>

class WaitClock;

class LoginLockOut
{
public:
    static constexpr int FailuresBeforeLockOut = 3;
    static constexpr uint64_t FirstLockOutMs = 1000;
    static constexpr uint64_t LongestLockOutMs = 60000;
    static constexpr std::size_t MaxAddresses = 4096;

    explicit LoginLockOut(const WaitClock &clock) : m_clock(clock) { }

    // Milliseconds until the address may try again, 0 when it may now.
    uint64_t lockedForMs(const QByteArray &address) const;
    void recordFailure(const QByteArray &address);
    void recordSuccess(const QByteArray &address) { m_failures.erase(address); }

private:
    struct Failures
    {
        int count = 0;
        uint64_t lockedUntilMs = 0;
    };

    const WaitClock &m_clock;
    std::map<QByteArray, Failures> m_failures;
};

// Whether two password digests are equal, in a time that depends on their length only; two empty
// digests are not.
bool sameDigest(const QByteArray &a, const QByteArray &b);
