/*
 * Judges how recently ports were heard by comparing stored times with the `now` field, which must
 * be set beforehand because the window queries do not read the clock.
 */
#include "zentavo_objects/PortActivity.h"

#include <algorithm>
#include <chrono>

qint64 PortActivity::lastSeen(quint32 port) const
{
    const auto found = lastSeenNs.find(port);
    return found == lastSeenNs.end() ? 0 : found->second;
}

qint64 PortActivity::monotonicNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool PortActivity::seenWithin(quint32 port, qint64 windowMs) const
{
    const auto found = lastSeenNs.find(port);
    // With a 500 ms window, a frame exactly 500000000 ns old no longer counts.
    return found != lastSeenNs.end() && now - windowMs * 1000000 < found->second;
}

bool PortActivity::anySeenWithin(const std::vector<quint32> &ports, qint64 windowMs) const
{
    return std::any_of(ports.begin(), ports.end(), [&](quint32 port) { return seenWithin(port, windowMs); });
}
