/*
 * Carries the server and address of a requested test mail through the notification interface and
 * the archive, with both texts unchanged.
 */
#include "notifications_system/TestNotificationEventPayload.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

Condition TestNotificationEventPayload::condition() const
{
    return Condition::TestNotification;
}

NotificationEventKind TestNotificationEventPayload::eventKind() const
{
    return NotificationEventKind::Single;
}

QStringList TestNotificationEventPayload::details() const
{
    // Exactly two entries without labels, the server first; an empty text still takes its place in
    // the list.
    return {smtpServer, emailAddress};
}

bool TestNotificationEventPayload::hasEqualFields(const AbstractNotificationEventPayload &other) const
{
    // The classes must match, or the reference cast throws std::bad_cast.
    const auto &that = dynamic_cast<const TestNotificationEventPayload &>(other);
    return smtpServer == that.smtpServer && emailAddress == that.emailAddress;
}

const char *TestNotificationEventPayload::name() const
{
    // The macro only marks the literal for translation extraction; the returned text is
    // untranslated.
    return QT_TRANSLATE_NOOP("NotificationEvents", "Test Notification Event");
}

OutStream &operator<<(OutStream &out, const TestNotificationEventPayload &payload)
{
    return out << payload.smtpServer << payload.emailAddress;
}

InStream &operator>>(InStream &in, TestNotificationEventPayload &payload)
{
    return in >> payload.smtpServer >> payload.emailAddress;
}
