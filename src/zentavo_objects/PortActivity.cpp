/*
 * Looks up when a port was last seen and tests one port or a list of them against a time window.
 */
#include "zentavo_objects/PortActivity.h"

#include <algorithm>

qint64 PortActivity::lastSeen(quint32 port) const
{
    const auto found = lastSeenNs.find(port);
    return found == lastSeenNs.end() ? 0 : found->second;
}

bool PortActivity::seenWithin(quint32 port, qint64 windowMs) const
{
    // The window is converted to nanoseconds: 5 ms is 5000000, and a port seen exactly that long
    // ago no longer counts.
    return now - windowMs * 1000000 < lastSeen(port);
}

bool PortActivity::anySeenWithin(const std::vector<quint32> &ports, qint64 windowMs) const
{
    return std::any_of(ports.begin(), ports.end(), [&](quint32 port) { return seenWithin(port, windowMs); });
}
