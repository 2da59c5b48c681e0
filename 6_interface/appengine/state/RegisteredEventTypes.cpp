/*
 * Reserves the interface's event type numbers with Qt in one go and hands out the same set for the
 * life of the program. The values sit in a function-local static, so the first call does the
 * registering. The list needs one call for each struct member: a member without one would get 0,
 * which is QEvent::None and not a registered type.
 */
#include "appengine/state/RegisteredEventTypes.h"

#include <QEvent>

const RegisteredEventTypes &registeredEventTypes()
{
    // Braced initialisation runs in member order, which is the registration order.
    static const RegisteredEventTypes types{
        QEvent::registerEventType(), QEvent::registerEventType(), QEvent::registerEventType(),
        QEvent::registerEventType(), QEvent::registerEventType(), QEvent::registerEventType(),
        QEvent::registerEventType(), QEvent::registerEventType(), QEvent::registerEventType(),
        QEvent::registerEventType(), QEvent::registerEventType(), QEvent::registerEventType(),
        QEvent::registerEventType(), QEvent::registerEventType(), QEvent::registerEventType(),
        QEvent::registerEventType(), QEvent::registerEventType(), QEvent::registerEventType(),
        QEvent::registerEventType(), QEvent::registerEventType(), QEvent::registerEventType(),
        QEvent::registerEventType(), QEvent::registerEventType(), QEvent::registerEventType(),
        QEvent::registerEventType(), QEvent::registerEventType(), QEvent::registerEventType(),
        QEvent::registerEventType(), QEvent::registerEventType(), QEvent::registerEventType(),
        QEvent::registerEventType(), QEvent::registerEventType(),
    };
    return types;
}
