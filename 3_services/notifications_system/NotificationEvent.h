#pragma once
// A notification on its way to the event processor: posted by any raiser, on any thread, to the
// application object, whose event filter (the event processor) takes it on the main thread. The
// payload is a copy owned by the event, so the raiser shares nothing with the main thread.

#include "notifications_system/NotificationPayload.h"

#include <QDateTime>
#include <QEvent>

#include <optional>

class NotificationEvent : public QEvent
{
public:
    NotificationEvent(const QDateTime &timestamp, const NotificationPayload &payload);
    ~NotificationEvent() override;

    // One event type registered with Qt at the first call and the same for the life of the process.
    static QEvent::Type eventType();

    QDateTime timestamp; // local time
    NotificationPayload payload;
};

// Posts a NotificationEvent holding a copy of the payload to the application object, at priority
// 0, stamped with the given time or, without one, the current local time. Returns at once; Qt's
// event queue owns the event. Without an application object the event is not posted. Any thread.
void postNotificationEvent(const NotificationPayload &payload, std::optional<QDateTime> timestamp = std::nullopt);
