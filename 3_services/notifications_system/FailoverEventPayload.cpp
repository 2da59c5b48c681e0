/*
 * Answers the notification base class for a change of control between redundant partners: the
 * condition and kind, the display lines, the comparison and the archive form.
 */
#include "notifications_system/FailoverEventPayload.h"

#include "notifications_system/AbstractRedundantPartnerLossEventPayload.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QObject>

Condition FailoverEventPayload::condition() const
{
    return Condition::Failover;
}

NotificationEventKind FailoverEventPayload::eventKind() const
{
    return NotificationEventKind::Single;
}

QStringList FailoverEventPayload::details() const
{
    // The direction line follows the partner lines, and exactly one of its two texts is added.
    return notificationPartnerLines(partnerSerial, partnerName)
        << (takingControl ? QObject::tr("(Taking control)") : QObject::tr("(Yielding control)"));
}

bool FailoverEventPayload::hasEqualFields(const AbstractNotificationEventPayload &other) const
{
    // A reference cast throws std::bad_cast for another payload class, so a caller must compare
    // payloads of the same class.
    const auto &that = dynamic_cast<const FailoverEventPayload &>(other);
    return partnerSerial == that.partnerSerial && partnerName == that.partnerName &&
        takingControl == that.takingControl;
}

const char *FailoverEventPayload::name() const
{
    return QT_TRANSLATE_NOOP("NotificationEvents", "Failover");
}

OutStream &operator<<(OutStream &out, const FailoverEventPayload &payload)
{
    return out << payload.partnerSerial << payload.partnerName << payload.takingControl;
}

InStream &operator>>(InStream &in, FailoverEventPayload &payload)
{
    // The fields carry no tags here, so this order must match the writing operator's.
    return in >> payload.partnerSerial >> payload.partnerName >> payload.takingControl;
}
