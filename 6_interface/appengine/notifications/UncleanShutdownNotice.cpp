#include "appengine/notifications/UncleanShutdownNotice.h"

const NotificationId &uncleanShutdownNotificationId()
{
    static const NotificationId id = QUuid::createUuid();
    return id;
}
