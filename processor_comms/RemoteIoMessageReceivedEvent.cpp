/*
 * Registers the event's type number with Qt on the first call and returns the same number after
 * that.
 */
#include "processor_comms/RemoteIoMessageReceivedEvent.h"

QEvent::Type RemoteIoMessageReceivedEvent::eventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}
