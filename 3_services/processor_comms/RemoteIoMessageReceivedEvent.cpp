#include "processor_comms/RemoteIoMessageReceivedEvent.h"

QEvent::Type RemoteIoMessageReceivedEvent::eventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

namespace {
// Registered while the program starts, so the type is taken before any other unit asks for one
// at run time.
[[maybe_unused]] const QEvent::Type registeredAtStart = RemoteIoMessageReceivedEvent::eventType();
} // namespace
