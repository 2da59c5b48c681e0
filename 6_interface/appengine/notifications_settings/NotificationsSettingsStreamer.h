#pragma once
// The notification settings file: the root "NotificationsSettings" (omitted when there is neither
// a recipient nor a condition entry) with "EmailAddresses" (one "EmailAddress" per recipient) and
// one "NotificationSettings" per condition entry ("Condition", "NotifyAfter" in seconds when set,
// "NotifyOnErrorCleared" 1 or 0). Reading keeps what is usable and records a message for each
// recipient or entry it drops; a reader error (malformed XML, a flag that is no number, an element
// inside a text) fails the whole load. The root's name is not checked. One load or save, one
// thread.

#include "appengine/notifications_settings/NotificationsSettings.h"

#include "fixture_library/ZentavoXmlStreamer.h"

#include <QStringList>

class NotificationsSettingsStreamer : public ZentavoXmlStreamer<NotificationsSettings>
{
public:
    static constexpr quint32 CurrentStreamVersion = 60;

    explicit NotificationsSettingsStreamer(quint32 streamVersion = CurrentStreamVersion);

    void parse(QXmlStreamReader &reader, NotificationsSettings &settings) override;
    void write(QXmlStreamWriter &writer, const NotificationsSettings &settings) override;

    QStringList messages;

private:
    void parseEmailAddress(QXmlStreamReader &reader, NotificationsSettings &settings);
    void parseNotificationSettings(QXmlStreamReader &reader, NotificationsSettings &settings);
};
