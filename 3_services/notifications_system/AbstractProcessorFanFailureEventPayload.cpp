/*
 * Implements the fan failure payloads around one list of flag pairs, a pair per fan. The base
 * turns the list into text, compares it and streams it, and asks the concrete class through
 * isClearedEvent which wording applies.
 */
#include "notifications_system/AbstractProcessorFanFailureEventPayload.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

namespace {

// A fan's status and speed flags.
constexpr uint64_t MinimumFanFlagsBytes = Archive::minimumBytes<bool, bool>();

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
    // The virtual call lets one details() serve both classes: the failure passes false and the
    // clearing passes true to the text function.
    return {notificationValueOrUnknown(Hardware::fanHealthText(fans, isClearedEvent()))};
}

bool AbstractProcessorFanFailureEventPayload::hasEqualFields(const AbstractNotificationEventPayload &other) const
{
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
    // The flags are reduced to bools on the way out: a pair (2, 0) is written as true, false and
    // read back as (1, 0).
    Archive::writeCountedBlock(out, Archive::TypeCode::Vector, payload.fans,
                               [&](const auto &fan) { out << (fan.first != 0) << (fan.second != 0); });
    return out;
}

InStream &operator>>(InStream &in, AbstractProcessorFanFailureEventPayload &payload)
{
    // Emptied first, because the loop only appends and old fans would shift the new ones away from
    // their positions.
    payload.fans.clear();
    // Appended as read, never reserved on the count's word.
    Archive::readCountedBlock(in, Archive::TypeCode::Vector, MinimumFanFlagsBytes, [&] {
        // Read into bools, the type they were written as, then stored as 1 or 0.
        bool statusError = false;
        bool speedError = false;
        in >> statusError >> speedError;
        payload.fans.emplace_back(quint8(statusError), quint8(speedError));
    });
    return in;
}
