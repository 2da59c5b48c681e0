#pragma once
// The id of the notification posted at launch when the previous run did not shut down cleanly,
// one for the process, so that the crash report page can take the notice away once it is seen.

#include "appengine/notifications/Notification.h"

const NotificationId &uncleanShutdownNotificationId();
