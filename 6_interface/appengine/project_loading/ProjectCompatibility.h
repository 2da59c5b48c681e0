#pragma once
// Whether a project being created or loaded can run on the unit's hardware model (`check`), and
// the adaptation of its settings to that model (`fixUp`). Both run inside the one edit
// transaction of the create or load, on the main thread: `check` first (a failure rolls the
// transaction back and the project stays unopened), then `fixUp`, whose changes are committed
// with the rest of the load.

#include <QString>

class PlatformDefinition;

struct ProjectCompatibility
{
    // Platform feature bits read here. The live-control sources, and with the DMX source the preset
    // input selector values 0 and 2, are read by PlatformFeature's bits, the ones the Control
    // panel offers the sources by.
    static constexpr quint64 LowLatencyFeature = 0x1;
    static constexpr quint64 PixelInterpolationFeature = 0x40;
    static constexpr quint64 SubFixturesFeature = 0x400000;

    // True when the project can run on the platform; otherwise false with the first reason, as a
    // translated message (the string is left alone on success). Changes nothing.
    bool check(QString &message) const;
    // The seven fix-ups in their order; needs the caller's open edit transaction and the project's
    // fixed objects. A database error is thrown to the caller.
    void fixUp() const;

    const PlatformDefinition *platform = nullptr; // not owned
    // Skips the timing-state step.
    bool keepTimingState = false;
};
