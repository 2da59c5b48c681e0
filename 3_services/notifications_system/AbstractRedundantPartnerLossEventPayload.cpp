/*
 * Implements the partner loss payloads: the serial, the name and a role that may be unknown. The
 * base formats, compares and streams all three, and the concrete classes add the title and the
 * direction. The two partner lines come from a free function, so that other payloads can show them
 * in the same wording.
 */
#include "notifications_system/AbstractRedundantPartnerLossEventPayload.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <QObject>

Condition AbstractRedundantPartnerLossEventPayload::condition() const
{
    return Condition::RedundantPartnerLoss;
}

NotificationEventKind AbstractRedundantPartnerLossEventPayload::eventKind() const
{
    return NotificationEventKind::ReversibleAggregable;
}

QStringList AbstractRedundantPartnerLossEventPayload::details() const
{
    QStringList lines = notificationPartnerLines(partnerSerial, partnerName);
    // This tests whether a role is present, not its value: a known primary (false) passes on to
    // the else branch and shows "(Primary)".
    if (!partnerIsBackup)
        lines << QStringLiteral("???");
    else
        lines << (*partnerIsBackup ? QObject::tr("(Backup)") : QObject::tr("(Primary)"));
    return lines;
}

bool AbstractRedundantPartnerLossEventPayload::hasEqualFields(const AbstractNotificationEventPayload &other) const
{
    const auto &that = dynamic_cast<const AbstractRedundantPartnerLossEventPayload &>(other);
    // An unknown role equals only another unknown role, so a loss reported without a role and a
    // clearing with one have different subjects.
    return partnerSerial == that.partnerSerial && partnerName == that.partnerName &&
        partnerIsBackup == that.partnerIsBackup;
}

const char *RedundantPartnerLossEventPayload::name() const
{
    return QT_TRANSLATE_NOOP("NotificationEvents", "Redundant Partner Lost");
}

const char *RedundantPartnerLossEventClearedPayload::name() const
{
    return QT_TRANSLATE_NOOP("NotificationEvents", "Redundant Partner Lost Cleared");
}

bool RedundantPartnerLossEventClearedPayload::isClearedEvent() const
{
    return true;
}

QStringList notificationPartnerLines(const QString &partnerSerial, const QString &partnerName)
{
    return {QObject::tr("Partner Serial: %1").arg(notificationValueOrUnknown(partnerSerial)),
            QObject::tr("Partner Name: %1").arg(partnerName.isEmpty() ? QObject::tr("(not set)") : partnerName)};
}

OutStream &operator<<(OutStream &out, const AbstractRedundantPartnerLossEventPayload &payload)
{
    out << payload.partnerSerial << payload.partnerName;
    out.beginType(Archive::TypeCode::Optional, true);
    out << payload.partnerIsBackup.has_value();
    // The role byte is left out when the flag before it is false, so the reader has to look at the
    // flag first.
    if (payload.partnerIsBackup)
        out << quint8(*payload.partnerIsBackup ? 1 : 0);
    out.endType(Archive::TypeCode::Optional);
    return out;
}

InStream &operator>>(InStream &in, AbstractRedundantPartnerLossEventPayload &payload)
{
    in >> payload.partnerSerial >> payload.partnerName;
    in.beginType(Archive::TypeCode::Optional);
    bool present = false;
    in >> present;
    // Without the reset, a payload that already had a role would keep it when the stream says none
    // is present.
    payload.partnerIsBackup.reset();
    if (present) {
        quint8 role = 0;
        in >> role;
        // Any nonzero byte counts as backup, although the writer produces only 1 and 0.
        payload.partnerIsBackup = role != 0;
    }
    in.endType(Archive::TypeCode::Optional);
    return in;
}
