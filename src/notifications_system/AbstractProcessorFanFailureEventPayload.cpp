/*
 * Carries the health flags of the processor fans through the notification system, as a failure and
 * as its cleared counterpart. Both variants share the base class, which holds one pair of flags
 * per fan, turns them into text, compares them and archives them; the cleared one differs in its
 * name and in isClearedEvent(), which also steers the text. The two stream operators must change
 * together.
 */
#include "notifications_system/AbstractProcessorFanFailureEventPayload.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

namespace {

// Two bools of one byte each in the binary encoding.
constexpr uint64_t MinimumFanFlagsBytes = 2;

} // namespace

Condition AbstractProcessorFanFailureEventPayload::condition() const
{
    return Condition::ProcessorFanFailure;
}

NotificationEventKind AbstractProcessorFanFailureEventPayload::eventKind() const
{
    return NotificationEventKind::ReversibleAggregable;
}

QStringList AbstractProcessorFanFailureEventPayload::details() const
{
    return {notificationValueOrUnknown(Hardware::fanHealthText(fans, isClearedEvent()))};
}

bool AbstractProcessorFanFailureEventPayload::hasEqualFields(const AbstractNotificationEventPayload &other) const
{
    // The cast to a reference throws std::bad_cast for a payload of another family, so callers
    // compare only fan payloads with each other.
    return fans == dynamic_cast<const AbstractProcessorFanFailureEventPayload &>(other).fans;
}

const char *ProcessorFanFailureEventPayload::name() const
{
    return QT_TRANSLATE_NOOP("NotificationEvents", "Processor Fan Failure");
}

const char *ProcessorFanFailureEventClearedPayload::name() const
{
    return QT_TRANSLATE_NOOP("NotificationEvents", "Processor Fan Failure Cleared");
}

bool ProcessorFanFailureEventClearedPayload::isClearedEvent() const
{
    return true;
}

OutStream &operator<<(OutStream &out, const AbstractProcessorFanFailureEventPayload &payload)
{
    // Written as a count followed by two bools per fan, so a nonzero flag of whatever value is
    // read back as 1.
    out.beginType(Archive::TypeCode::Vector, true);
    out << quint32(payload.fans.size());
    for (const auto &fan : payload.fans)
        out << (fan.first != 0) << (fan.second != 0);
    out.endType(Archive::TypeCode::Vector);
    return out;
}

InStream &operator>>(InStream &in, AbstractProcessorFanFailureEventPayload &payload)
{
    in.beginType(Archive::TypeCode::Vector);
    // Reading replaces the fans the payload held before; without this the new ones would be added
    // to them.
    payload.fans.clear();
    quint32 count = 0;
    in >> count;
    // Checked against the data left, and appended as read (see the over-temperature readings).
    in.checkCount(count, MinimumFanFlagsBytes);
    for (quint32 i = 0; i < count; ++i) {
        bool statusError = false;
        bool speedError = false;
        in >> statusError >> speedError;
        payload.fans.emplace_back(quint8(statusError), quint8(speedError));
    }
    in.endType(Archive::TypeCode::Vector);
    return in;
}
