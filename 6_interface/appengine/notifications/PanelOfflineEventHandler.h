#pragma once
// Puts the stored notification records of panels that went offline on the screen: every
// "Panel Offline" entry becomes a warning of the notification controller, worded as the log
// words a record of that one entry ("Panel Offline. <panel>", translated when shown), kept under
// an id of the panel's identity, so that a panel that goes offline again replaces its own notice.
// A stored "Panel Online" entry of the panel (when its clearing is notified) takes the notice
// away; closing the project clears the controller, and the operator may dismiss a notice. Records
// of other conditions are not shown.
//
// Main thread: the event dispatcher calls it inside the event processor's commit.

#include "appengine/notifications/Notification.h"
#include "notifications_dispatch/AbstractEventHandler.h"
#include "notifications_system/PanelIdentity.h"

class PanelOfflineEventHandler : public AbstractEventHandler
{
public:
    void handleEvent(const SessionNotificationEventData &record) override;

    // The notice's id of the panel: the same for equal identities.
    static NotificationId noticeId(const PanelIdentity &panel);
};
