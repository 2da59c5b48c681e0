/*
 * Derives equality between payloads from what each concrete class answers: the condition and the
 * family's fields decide the subject, and the clearing flag separates a raise from its clearing.
 */
#include "notifications_system/AbstractNotificationEventPayload.h"

bool AbstractNotificationEventPayload::isClearedEvent() const
{
    return false;
}

bool AbstractNotificationEventPayload::isSameSubject(const AbstractNotificationEventPayload &other) const
{
    // The condition is tested first and && stops on a mismatch, so hasEqualFields is not asked to
    // cast a payload of another condition.
    return condition() == other.condition() && hasEqualFields(other);
}

bool AbstractNotificationEventPayload::isSameEvent(const AbstractNotificationEventPayload &other) const
{
    return isClearedEvent() == other.isClearedEvent() && isSameSubject(other);
}

bool operator==(const AbstractNotificationEventPayload &left, const AbstractNotificationEventPayload &right)
{
    return left.isSameEvent(right);
}

bool operator!=(const AbstractNotificationEventPayload &left, const AbstractNotificationEventPayload &right)
{
    return !left.isSameEvent(right);
}

QString notificationValueOrUnknown(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("???") : text;
}
