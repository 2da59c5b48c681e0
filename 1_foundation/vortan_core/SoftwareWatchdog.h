#pragma once
// The process-wide software watchdog in front of the unit's hardware watchdog.
//
// Every monitored thread (a client, 0 to 31) marks itself alive with kickWatchdog; only when all
// enabled clients have kicked since the last refresh is the hardware refreshed (the tickle
// callback), so the hardware is refreshed at the pace of the slowest enabled client and a client
// that stops kicking lets the hardware watchdog expire. Client 0 is the interface thread, client 1
// the video engine thread.
//
// A nested override raises the hardware time-out while long blocking work runs on a monitored
// thread; the outermost end restores it.
//
// Threads: kickWatchdog and setWatchdogClientEnabled may be called from any thread (atomic
// operations only; exactly one of several racing kickers tickles per cycle, on its own thread).
// installWatchdogCallbacks and the override functions belong to the interface thread; the
// callbacks are installed once at start-up, before any client is enabled.

#include <cstdint>
#include <functional>

namespace WatchdogClient {
constexpr uint32_t Interface = 0;
constexpr uint32_t VideoEngine = 1;
} // namespace WatchdogClient

// The time-out every long operation asks for.
constexpr uint32_t LongOperationWatchdogSeconds = 60;

using WatchdogTickle = std::function<void()>;
using WatchdogRaiseTimeout = std::function<void(uint32_t seconds)>;
using WatchdogRestoreTimeout = std::function<void()>;

// Replaces the three hardware actions; empty functions are allowed and are not called.
void installWatchdogCallbacks(WatchdogTickle tickle, WatchdogRaiseTimeout raiseTimeout,
                              WatchdogRestoreTimeout restoreTimeout);

// Starts or stops monitoring a client (0 to 31; higher numbers use their low five bits). A
// disabled client's alive mark is dropped, so the others no longer wait for it.
void setWatchdogClientEnabled(uint32_t client, bool enabled);

// Marks the client alive; does nothing for a client that is not enabled. The kick that completes
// the cycle refreshes the hardware and starts a new cycle.
void kickWatchdog(uint32_t client);

// Opens an override of the given time-out: the hardware time-out is raised when the request is
// larger than every open override's, or when this is the outermost override.
void beginWatchdogOverride(uint32_t seconds);
// Closes the innermost override; the outermost end restores the normal time-out. An end without
// an open override is ignored.
void endWatchdogOverride();

// An override of the given time-out for the lifetime of the object, ended on every path out of its
// scope. Interface thread only, like the functions above.
class ScopedWatchdogOverride
{
public:
    explicit ScopedWatchdogOverride(uint32_t seconds = LongOperationWatchdogSeconds) { beginWatchdogOverride(seconds); }
    ~ScopedWatchdogOverride() { endWatchdogOverride(); }
    ScopedWatchdogOverride(const ScopedWatchdogOverride &) = delete;
    ScopedWatchdogOverride &operator=(const ScopedWatchdogOverride &) = delete;
};
