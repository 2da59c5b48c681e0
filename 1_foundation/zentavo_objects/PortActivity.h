#pragma once
// When the panel-network ports last received frames: a reference time and the time of the last
// accepted frame per port, all in nanoseconds on one clock. The panel controller records the
// times; the platform's hardware-state update reads them to detect a trunk's distribution mode.
// A plain value; copy it between threads.

#include <QtGlobal>

#include <map>
#include <vector>

struct PortActivity
{
    // The monotonic clock (std::chrono::steady_clock) in nanoseconds, as the panel controller
    // stamps frames: setting the date cannot make a port look active or silent.
    static qint64 monotonicNowNs();

    // 0 for a port that never received a frame.
    qint64 lastSeen(quint32 port) const;
    // now - windowMs milliseconds < lastSeen(port); never for a port that never received a frame,
    // even within the first window after boot.
    bool seenWithin(quint32 port, qint64 windowMs) const;
    // seenWithin for any of the ports (in order, stopping at the first); false for none.
    bool anySeenWithin(const std::vector<quint32> &ports, qint64 windowMs) const;

    qint64 now = 0;
    std::map<quint32, qint64> lastSeenNs;
};
