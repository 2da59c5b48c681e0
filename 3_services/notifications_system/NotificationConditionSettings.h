#pragma once
// What the unit does with one notification condition: how long a time-based condition must last
// before it counts, and whether its clearing is notified too. A plain value; any thread.

#include <chrono>
#include <optional>

struct NotificationConditionSettings
{
    std::optional<std::chrono::seconds> notifyAfter; // empty: no delay configured
    bool notifyOnErrorCleared = false;

    // Same presence and value of the delay, same flag.
    bool operator==(const NotificationConditionSettings &other) const
    {
        return notifyAfter == other.notifyAfter && notifyOnErrorCleared == other.notifyOnErrorCleared;
    }
    bool operator!=(const NotificationConditionSettings &other) const { return !(*this == other); }
};
