#pragma once
// One stored notification of the session archive (type 1002, tag name
// "SessionNotificationEventData"), an object of array 2: one or more events of one condition, in
// the order they were added. The event processor adds it; stored objects are never changed or
// removed, so clone gives no copy.
//
// Stream form: vector element (6) with the uint32 event count, then per event a pair element (16)
// holding the timestamp and the payload's variant element (39). The condition is not streamed: a
// replica keeps the condition it was made with (10 from the registry factory). The event count is
// checked against the bytes left before anything is reserved.
//
// The main thread, as every archive object.

#include "notifications_system/NotificationPayload.h"

#include "archive/ObjectBase.h"

#include <QDateTime>
#include <QString>

#include <utility>
#include <vector>

class SessionNotificationEventData : public Archive::ObjectBase
{
public:
    using Event = std::pair<QDateTime, NotificationPayload>;

    static constexpr uint32_t staticTypeId() { return 1002; }

    SessionNotificationEventData() = default;
    // One event; the condition is that of its payload.
    SessionNotificationEventData(const QDateTime &timestamp, const NotificationPayload &payload);

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }

    // The first event's payload name translated in the context "NotificationEvents"; empty
    // without events.
    QString name() const;
    bool isTimeBased() const;
    bool isReversible() const;
    bool isAggregable() const;

    // The shared condition of the events; TestNotification (10) when there are none or they
    // differ.
    static Condition conditionOfEvents(const std::vector<Event> &events);
    // Appends copies of the other object's events; the condition stays.
    void appendEvents(const SessionNotificationEventData &other);

    // The same condition and, position by position, equal timestamps, the same payload kind and
    // the same event (isSameEvent). Two valueless payloads are equal.
    bool operator==(const SessionNotificationEventData &other) const;
    bool operator!=(const SessionNotificationEventData &other) const { return !(*this == other); }

    std::vector<Event> events;
    Condition condition = Condition::TestNotification;
};
