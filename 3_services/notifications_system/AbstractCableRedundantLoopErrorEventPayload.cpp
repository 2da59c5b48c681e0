/*
 * Carries a loop fault of an output as three texts that serve as detail line, as comparison and as
 * stored form. The fault and its clearing share all of this through the base and differ in name
 * and in isClearedEvent.
 */
#include "notifications_system/AbstractCableRedundantLoopErrorEventPayload.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QObject>

Condition AbstractCableRedundantLoopErrorEventPayload::condition() const
{
    return Condition::CableRedundantLoopError;
}

NotificationEventKind AbstractCableRedundantLoopErrorEventPayload::eventKind() const
{
    return NotificationEventKind::ReversibleAggregable;
}

QStringList AbstractCableRedundantLoopErrorEventPayload::details() const
{
    // The arg with three texts fills the places in one step, so a "%2" inside an output name is
    // not taken for a placeholder.
    return {QObject::tr("%1: %2->%3").arg(loopStatus, output, connections)};
}

bool AbstractCableRedundantLoopErrorEventPayload::hasEqualFields(const AbstractNotificationEventPayload &other) const
{
    const auto &that = dynamic_cast<const AbstractCableRedundantLoopErrorEventPayload &>(other);
    return loopStatus == that.loopStatus && output == that.output && connections == that.connections;
}

const char *CableRedundantLoopErrorEventPayload::name() const
{
    return QT_TRANSLATE_NOOP("NotificationEvents", "Cable Redundant Loop Error");
}

const char *CableRedundantLoopErrorEventClearedPayload::name() const
{
    return QT_TRANSLATE_NOOP("NotificationEvents", "Cable Redundant Loop Error Cleared");
}

bool CableRedundantLoopErrorEventClearedPayload::isClearedEvent() const
{
    return true;
}

OutStream &operator<<(OutStream &out, const AbstractCableRedundantLoopErrorEventPayload &payload)
{
    return out << payload.loopStatus << payload.output << payload.connections;
}

// Must read in the order of the writer: all three are strings, so a swap would go unnoticed and
// mix up the texts.
InStream &operator>>(InStream &in, AbstractCableRedundantLoopErrorEventPayload &payload)
{
    return in >> payload.loopStatus >> payload.output >> payload.connections;
}
