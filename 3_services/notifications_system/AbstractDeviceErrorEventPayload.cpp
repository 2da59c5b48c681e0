/*
 * Ties an error parameter to the panel that reported it. Raise and clearing share condition,
 * details, comparison and streaming through the base, so they can be matched, and differ in name
 * and in isClearedEvent.
 */
#include "notifications_system/AbstractDeviceErrorEventPayload.h"

#include "zentavo_objects/ParameterStrings.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

Condition AbstractDeviceErrorEventPayload::condition() const
{
    return Condition::DeviceError;
}

NotificationEventKind AbstractDeviceErrorEventPayload::eventKind() const
{
    return NotificationEventKind::ReversibleAggregable;
}

QStringList AbstractDeviceErrorEventPayload::details() const
{
    return {panel.text(), notificationValueOrUnknown(ParameterStrings::name(error, true).text)};
}

bool AbstractDeviceErrorEventPayload::hasEqualFields(const AbstractNotificationEventPayload &other) const
{
    const auto &that = dynamic_cast<const AbstractDeviceErrorEventPayload &>(other);
    // Only id and instance of the error count, so the same error on another instance or another
    // panel is a different one.
    return panel == that.panel && error.id == that.error.id && error.instance == that.error.instance;
}

const char *DeviceErrorEventPayload::name() const
{
    return QT_TRANSLATE_NOOP("NotificationEvents", "Device Error Event");
}

const char *DeviceErrorEventClearedPayload::name() const
{
    return QT_TRANSLATE_NOOP("NotificationEvents", "Device Error Cleared");
}

bool DeviceErrorEventClearedPayload::isClearedEvent() const
{
    return true;
}

OutStream &operator<<(OutStream &out, const AbstractDeviceErrorEventPayload &payload)
{
    out << payload.panel;
    // The begin and end calls put the PID in a typed block of its own; the reader opens and closes
    // the same block, so both operators must change together.
    out.beginType(PID::staticTypeId(), true);
    out << payload.error;
    out.endType(PID::staticTypeId());
    return out;
}

InStream &operator>>(InStream &in, AbstractDeviceErrorEventPayload &payload)
{
    in >> payload.panel;
    in.beginType(PID::staticTypeId());
    in >> payload.error;
    in.endType(PID::staticTypeId());
    return in;
}
