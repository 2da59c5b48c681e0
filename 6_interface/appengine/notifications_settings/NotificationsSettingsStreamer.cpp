/*
 * Fills a settings object from XML and writes one back, choosing the handler of each child element
 * from a map keyed by element name. Every recipient and condition entry is first gathered in local
 * variables, then checked, and only stored at the end, so a rejected or half-read one leaves the
 * settings untouched. Rejections add to the message list and reading goes on with the next
 * element, whereas a reader error makes the entry's handler return at once.
 */
#include "appengine/notifications_settings/NotificationsSettingsStreamer.h"

#include "appengine/notifications_settings/EmailSettingsStreamer.h"

#include <QObject>

NotificationsSettingsStreamer::NotificationsSettingsStreamer(quint32 streamVersion)
    : ZentavoXmlStreamer<NotificationsSettings>(streamVersion)
{ }

void NotificationsSettingsStreamer::parse(QXmlStreamReader &reader, NotificationsSettings &settings)
{
    ElementParserMap recipientParsers;
    recipientParsers[QStringLiteral("EmailAddress")] = [this](QXmlStreamReader &r, NotificationsSettings &s) {
        parseEmailAddress(r, s);
    };

    ElementParserMap parsers;
    parsers[QStringLiteral("EmailAddresses")] = [this, recipientParsers](QXmlStreamReader &r,
                                                                         NotificationsSettings &s) {
        parseElements(r, s, recipientParsers);
    };
    parsers[QStringLiteral("NotificationSettings")] = [this](QXmlStreamReader &r, NotificationsSettings &s) {
        parseNotificationSettings(r, s);
    };
    parseElements(reader, settings, parsers);
}

void NotificationsSettingsStreamer::parseEmailAddress(QXmlStreamReader &reader, NotificationsSettings &settings)
{
    EmailSettingsStreamer streamer(streamVersion);
    EmailSettings entry;
    streamer.parse(reader, entry);
    // Taken over before the error check, so that what the recipient's own streamer noted is kept
    // even when the entry is given up.
    messages << streamer.messages;
    if (reader.hasError())
        return;
    if (!isValidEmailAddress(entry)) {
        messages << QObject::tr("Invalid data in email address '%1'.").arg(entry.address);
        return;
    }
    // Has to come before the add: addEmailSettings does not refuse a taken identity but alters the
    // address, putting "_1@" in place of "@", so a recipient repeated in the file would come back
    // as a second, changed one.
    if (settings.findEmailSettings(entry.smtpServer, entry.address)) {
        messages << QObject::tr("Email address '%1' already defined.").arg(entry.address);
        return;
    }
    settings.addEmailSettings(std::move(entry));
}

void NotificationsSettingsStreamer::parseNotificationSettings(QXmlStreamReader &reader, NotificationsSettings &settings)
{
    // These start values stand for absent elements: without NotifyAfter there is no delay, without
    // NotifyOnErrorCleared the flag is false. The checks wait until all children are read, so the
    // order of the elements within an entry does not matter.
    QString name;
    std::optional<std::chrono::seconds> notifyAfter;
    bool notifyOnErrorCleared = false;
    ElementParserMap parsers;
    parsers[QStringLiteral("Condition")] = makeElementParser(name);
    // A text that is no number reads as 0 s: rejecting it would, like any reader error, discard
    // the whole file and with it every setting at start-up.
    parsers[QStringLiteral("NotifyAfter")] = makeElementParser(notifyAfter);
    parsers[QStringLiteral("NotifyOnErrorCleared")] = makeElementParser(notifyOnErrorCleared);
    parseElements(reader, settings, parsers);
    if (reader.hasError())
        return;

    const std::optional<Condition> condition = notificationConditionFromString(name);
    if (!condition) {
        messages
            << QObject::tr("Invalid notification condition in notification settings(invalid name = '%1'.").arg(name);
        return;
    }
    // The first entry of a condition wins; setNotificationSetting would overwrite it with the
    // later one.
    if (settings.hasNotificationSetting(*condition)) {
        messages
            << QObject::tr("Notification condition '%1' already defined.").arg(notificationConditionString(*condition));
        return;
    }
    // Only the delay is dropped here. The entry itself is still stored with its flag, unlike in
    // the two cases above, which discard it.
    if (notifyAfter && !isNotificationConditionTimeBased(*condition)) {
        messages << QObject::tr("Notification condition '%1' is not time-based. It should not have a 'NotifyAfter' "
                                "setting.")
                        .arg(name);
        notifyAfter.reset();
    }
    settings.setNotificationSetting(*condition, {notifyAfter, notifyOnErrorCleared});
}

void NotificationsSettingsStreamer::write(QXmlStreamWriter &writer, const NotificationsSettings &settings)
{
    const NotificationsSettingsData &data = settings.data();
    if (data.emailSettings.empty() && data.notificationSettings.empty())
        return;
    writer.writeStartElement(QStringLiteral("NotificationsSettings"));
    if (!data.emailSettings.empty()) {
        writer.writeStartElement(QStringLiteral("EmailAddresses"));
        for (const EmailSettings &entry : data.emailSettings)
            EmailSettingsStreamer(streamVersion).write(writer, entry);
        writer.writeEndElement();
    }
    // Test notification entries are not written. When such an entry is the only content, the check
    // at the top still passes and the file gets a root element with nothing in it.
    for (const auto &[condition, entry] : data.notificationSettings) {
        if (condition == Condition::TestNotification)
            continue;
        writer.writeStartElement(QStringLiteral("NotificationSettings"));
        writer.writeTextElement(QStringLiteral("Condition"), notificationConditionString(condition));
        // Leaving the element out keeps "no delay" distinct from a delay of zero, which is written
        // as "0"; 90 s becomes "90". The cast settles which number overload is used, as the
        // count's integer type differs between platforms.
        if (entry.notifyAfter)
            writer.writeTextElement(QStringLiteral("NotifyAfter"), QString::number(qint64(entry.notifyAfter->count())));
        writer.writeTextElement(QStringLiteral("NotifyOnErrorCleared"),
                                entry.notifyOnErrorCleared ? QStringLiteral("1") : QStringLiteral("0"));
        writer.writeEndElement();
    }
    writer.writeEndElement();
}
