#pragma once
// Device error raised and cleared (condition 4, time-based, reversible, aggregable): the panel
// error model raises them when a panel reports an error parameter and when the error goes away.

#include "notifications_system/AbstractNotificationEventPayload.h"
#include "notifications_system/PanelIdentity.h"

#include "zentavo_objects/PID.h"

class AbstractDeviceErrorEventPayload : public AbstractNotificationEventPayload
{
public:
    PanelIdentity panel;
    PID error;

    Condition condition() const override;
    NotificationEventKind eventKind() const override;
    // The panel's text, then the translated name of the error parameter ("Invalid" for an unknown
    // one, "???" for an empty name).
    QStringList details() const override;
    // The panel identity, the error's id and its instance.
    bool hasEqualFields(const AbstractNotificationEventPayload &other) const override;

protected:
    AbstractDeviceErrorEventPayload() = default;
    AbstractDeviceErrorEventPayload(const PanelIdentity &panel, const PID &error) : panel(panel), error(error) { }
    AbstractDeviceErrorEventPayload(const AbstractDeviceErrorEventPayload &) = default;
    AbstractDeviceErrorEventPayload &operator=(const AbstractDeviceErrorEventPayload &) = default;
    ~AbstractDeviceErrorEventPayload() = default;
};

class DeviceErrorEventPayload final : public AbstractDeviceErrorEventPayload
{
public:
    DeviceErrorEventPayload() = default;
    DeviceErrorEventPayload(const PanelIdentity &panel, const PID &error)
        : AbstractDeviceErrorEventPayload(panel, error)
    { }
    const char *name() const override;
};

class DeviceErrorEventClearedPayload final : public AbstractDeviceErrorEventPayload
{
public:
    DeviceErrorEventClearedPayload() = default;
    DeviceErrorEventClearedPayload(const PanelIdentity &panel, const PID &error)
        : AbstractDeviceErrorEventPayload(panel, error)
    { }
    const char *name() const override;
    bool isClearedEvent() const override;
};

// The panel identity, then the PID in a block of its code (132).
OutStream &operator<<(OutStream &out, const AbstractDeviceErrorEventPayload &payload);
InStream &operator>>(InStream &in, AbstractDeviceErrorEventPayload &payload);
