#pragma once
// A copy of the panel network's per-port activity, taken once per hardware state step: when the
// copy was taken and, per port, when a frame last came in on it. Both times are nanoseconds on the
// monotonic clock (std::chrono::steady_clock), so setting the date cannot make a port look active
// or silent; the snapshot never leaves the process. A plain value; any thread.

#include <QtGlobal>

#include <chrono>
#include <map>
#include <vector>

struct PortActivitySnapshot
{
    // The monotonic clock in nanoseconds, as the panel controller stamps frames.
    static qint64 monotonicNowNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // 0 for a port without an entry.
    qint64 lastSeen(quint32 port) const
    {
        const auto found = portLastSeenNs.find(port);
        return found == portLastSeenNs.end() ? 0 : found->second;
    }
    // A frame came in on the port within the milliseconds before the snapshot; never for a port
    // without an entry.
    bool seenWithin(quint32 port, qint64 milliseconds) const
    {
        const auto found = portLastSeenNs.find(port);
        return found != portLastSeenNs.end() && snapshotTimeNs - milliseconds * 1000000 < found->second;
    }
    // The first port of the list, in order, that was seen within; false for an empty list.
    bool anySeenWithin(const std::vector<quint32> &ports, qint64 milliseconds) const
    {
        for (quint32 port : ports) {
            if (seenWithin(port, milliseconds))
                return true;
        }
        return false;
    }

    qint64 snapshotTimeNs = 0;
    std::map<quint32, qint64> portLastSeenNs;
};
