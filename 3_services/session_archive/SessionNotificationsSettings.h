#pragma once
// The session archive's copy of the unit's notification settings (type 1016, tag name
// "SessionNotificationsSettings"): the one object of array 3, the array that the connected client
// may commit to.
//
// Stream form:
//   vector element (6): uint32 recipient count; per recipient the SMTP server (QString), the
//     address (QString) and a map element (8) with the uint32 entry count and per entry the
//     condition (uint8) and its flag (bool)
//   map element (8): uint32 entry count; per entry the condition (uint8), the flag "notify on
//     error cleared" (bool) and an optional element (37) with a bool "present" and, when present,
//     the delay in seconds (int64)
// A repeated condition keeps the value read last. An entry whose condition is above 10 is read
// past and dropped with a log line, since the notification system indexes its tables by
// condition. Every count is checked against the bytes left, so a count that cannot fit refuses
// the object (the stream throws).
//
// The main thread, as every archive object.

#include "notifications_system/NotificationsSettingsData.h"

#include "archive/ObjectBase.h"

class SessionNotificationsSettings : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 1016; }

    SessionNotificationsSettings() = default;
    explicit SessionNotificationsSettings(const NotificationsSettingsData &settings) : settings(settings) { }
    SessionNotificationsSettings(const SessionNotificationsSettings &) = default;
    SessionNotificationsSettings &operator=(const SessionNotificationsSettings &) = default;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    NotificationsSettingsData settings;
};
