#include "vortan_core/SoftwareWatchdog.h"

#include <atomic>

namespace {

std::atomic<uint32_t> enabledMask{0};
std::atomic<uint32_t> aliveMask{0};
// Interface thread only.
uint32_t overrideDepth = 0;
uint32_t overrideSeconds = 0;

struct Callbacks
{
    WatchdogTickle tickle;
    WatchdogRaiseTimeout raiseTimeout;
    WatchdogRestoreTimeout restoreTimeout;
};

// Constructed on first use, so a kick from another static's constructor finds empty callables.
Callbacks &callbacks()
{
    static Callbacks instance;
    return instance;
}

uint32_t clientBit(uint32_t client)
{
    return 1u << (client & 31u);
}

} // namespace

void installWatchdogCallbacks(WatchdogTickle tickle, WatchdogRaiseTimeout raiseTimeout,
                              WatchdogRestoreTimeout restoreTimeout)
{
    Callbacks &c = callbacks();
    c.tickle = std::move(tickle);
    c.raiseTimeout = std::move(raiseTimeout);
    c.restoreTimeout = std::move(restoreTimeout);
}

void setWatchdogClientEnabled(uint32_t client, bool enabled)
{
    const uint32_t bit = clientBit(client);
    if (enabled) {
        if (!(enabledMask.load() & bit))
            enabledMask.fetch_or(bit);
    } else {
        aliveMask.fetch_and(~bit);
        enabledMask.fetch_and(~bit);
    }
}

void kickWatchdog(uint32_t client)
{
    const uint32_t bit = clientBit(client);
    if (!(enabledMask.load() & bit))
        return;
    aliveMask.fetch_or(bit);
    // Only the kicker that sees every enabled client alive wins the exchange and refreshes.
    uint32_t expected = enabledMask.load();
    if (aliveMask.compare_exchange_strong(expected, 0)) {
        const WatchdogTickle &tickle = callbacks().tickle;
        if (tickle)
            tickle();
    }
}

void beginWatchdogOverride(uint32_t seconds)
{
    const bool outermost = overrideDepth++ == 0;
    const WatchdogRaiseTimeout &raise = callbacks().raiseTimeout;
    if (seconds > overrideSeconds) {
        overrideSeconds = seconds;
        if (raise)
            raise(overrideSeconds);
    } else if (outermost && raise) {
        raise(overrideSeconds);
    }
}

void endWatchdogOverride()
{
    if (overrideDepth == 0)
        return;
    if (--overrideDepth != 0)
        return;
    // The next outermost override starts from its own request, whether or not a restore action
    // is installed.
    overrideSeconds = 0;
    const WatchdogRestoreTimeout &restore = callbacks().restoreTimeout;
    if (restore)
        restore();
}
