#pragma once
// Posted to the application object after each remote-control operation that did not come from a
// stacked unit: whether the operation succeeded, for the answer to the connected client. The
// application hands it to the platform configuration. Any thread may post it.

#include <QEvent>

class RemoteIoMessageReceivedEvent : public QEvent
{
public:
    explicit RemoteIoMessageReceivedEvent(bool success) : QEvent(eventType()), success(success) { }

    static QEvent::Type eventType();

    const bool success;
};
