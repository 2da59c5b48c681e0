#include "appengine/notifications/PanelOfflineEventHandler.h"

#include "appengine/notifications/NotificationController.h"
#include "notifications_dispatch/LoggingEventHandler.h"
#include "notifications_system/AbstractPanelConnectivityEventPayload.h"

void PanelOfflineEventHandler::handleEvent(const SessionNotificationEventData &record)
{
    if (record.condition != Condition::PanelOffline)
        return;
    for (const SessionNotificationEventData::Event &event : record.events) {
        const auto *connectivity =
            dynamic_cast<const AbstractPanelConnectivityEventPayload *>(&payloadBase(event.second));
        if (!connectivity)
            continue;
        const NotificationId id = noticeId(connectivity->panel);
        if (connectivity->isClearedEvent()) {
            NotificationController::remove(id);
            continue;
        }
        const SessionNotificationEventData single(event.first, event.second);
        Notification notice;
        notice.text = [single] { return LoggingEventHandler::logLine(single); };
        notice.toolTip = [] { return QString(); };
        notice.level = Notification::Warning;
        NotificationController::post(notice, id);
    }
}

NotificationId PanelOfflineEventHandler::noticeId(const PanelIdentity &panel)
{
    // A fixed namespace of this handler's notices.
    static const QUuid space(QStringLiteral("{5b0c6f3e-8f0d-4c1e-9a57-2d64f1a0c3b9}"));
    return QUuid::createUuidV5(
        space, QStringLiteral("%1|%2|%3").arg(panel.templateKey.toHexString(), panel.serialNumber, panel.macAddress));
}
