/*
 * Wraps a payload and its time in a Qt event and queues it on the application object.
 */
#include "notifications_system/NotificationEvent.h"

#include <QCoreApplication>

NotificationEvent::NotificationEvent(const QDateTime &timestamp, const NotificationPayload &payload)
    : QEvent(eventType()), timestamp(timestamp), payload(payload)
{ }

NotificationEvent::~NotificationEvent() = default;

QEvent::Type NotificationEvent::eventType()
{
    // A function-local static: registered once, also when the first calls race on two threads.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void postNotificationEvent(const NotificationPayload &payload, std::optional<QDateTime> timestamp)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    // The event must come from new, because postEvent takes ownership and deletes it after
    // delivery. The default time is read here, so waiting in the queue does not shift the stamp.
    QCoreApplication::postEvent(application,
                                new NotificationEvent(timestamp ? *timestamp : QDateTime::currentDateTime(), payload),
                                Qt::NormalEventPriority);
}
