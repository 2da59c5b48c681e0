/*
 * Keeps three Qt event type numbers in one function-local static, so the first call of any
 * function here registers all three together and later calls read the same values.
 */
#include "crash_monitor/CrashEvents.h"

namespace CrashEvents {
namespace {

struct Types
{
    QEvent::Type launched = QEvent::None;
    QEvent::Type crashDump = QEvent::None;
    QEvent::Type safeShutdown = QEvent::None;
};

const Types &types()
{
    static const Types registered = [] {
        Types made;
        made.launched = QEvent::Type(QEvent::registerEventType());
        made.crashDump = QEvent::Type(QEvent::registerEventType());
        made.safeShutdown = QEvent::Type(QEvent::registerEventType());
        return made;
    }();
    return registered;
}

} // namespace

// The call is made for its side effect; the result is dropped.
void registerCrashEventTypes()
{
    types();
}

QEvent::Type applicationLaunchedType()
{
    return types().launched;
}

QEvent::Type crashDumpType()
{
    return types().crashDump;
}

QEvent::Type safeShutdownType()
{
    return types().safeShutdown;
}

} // namespace CrashEvents
