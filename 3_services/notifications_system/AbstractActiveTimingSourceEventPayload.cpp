/*
 * Lets a lost and a found timing source be matched with each other: the shared base answers
 * condition, kind, detail line and comparison from the source alone, while the final classes
 * differ in their name and in the found one reporting itself as cleared.
 */
#include "notifications_system/AbstractActiveTimingSourceEventPayload.h"

#include "notifications_system/AbstractActiveVideoSourceEventPayload.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

Condition AbstractActiveTimingSourceEventPayload::condition() const
{
    return Condition::ActiveTimingSourceLost;
}

NotificationEventKind AbstractActiveTimingSourceEventPayload::eventKind() const
{
    return NotificationEventKind::ReversibleAggregable;
}

QStringList AbstractActiveTimingSourceEventPayload::details() const
{
    return {notificationSourceLine(source)};
}

// The reference cast throws std::bad_cast for a payload of another family, so the caller must have
// matched the types first.
bool AbstractActiveTimingSourceEventPayload::hasEqualFields(const AbstractNotificationEventPayload &other) const
{
    return source == dynamic_cast<const AbstractActiveTimingSourceEventPayload &>(other).source;
}

const char *ActiveTimingSourceLostEventPayload::name() const
{
    return QT_TRANSLATE_NOOP("NotificationEvents", "Timing Source Lost");
}

const char *ActiveTimingSourceFoundEventPayload::name() const
{
    return QT_TRANSLATE_NOOP("NotificationEvents", "Timing Source Found");
}

bool ActiveTimingSourceFoundEventPayload::isClearedEvent() const
{
    return true;
}

// Only the source is written, not whether it was lost or found, so the reader must already hold
// the right class.
OutStream &operator<<(OutStream &out, const AbstractActiveTimingSourceEventPayload &payload)
{
    return out << payload.source;
}

InStream &operator>>(InStream &in, AbstractActiveTimingSourceEventPayload &payload)
{
    return in >> payload.source;
}
