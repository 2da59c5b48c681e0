#pragma once
// Over-temperature state increased and decreased (condition 5, reversible only: each event is
// reported at once, the decrease only when its clearing is notified): the processor status model
// raises them when the coprocessor's temperature state changes, with the sensor readings of that
// moment.

#include "notifications_system/AbstractNotificationEventPayload.h"

#include <QString>

#include <utility>
#include <vector>

class AbstractOvertempStateEventPayload : public AbstractNotificationEventPayload
{
public:
    using Temperatures = std::vector<std::pair<QString, float>>; // (sensor name, degrees Celsius)

    QString state; // the name of the new state (Hardware::overtempStateText)
    Temperatures temperatures;

    Condition condition() const override;
    NotificationEventKind eventKind() const override;
    // The state, then "%1: %2" per reading with the sensor and the temperature in at most six
    // significant digits (45.5, 100).
    QStringList details() const override;
    // The state and every reading in order; a NaN temperature never equals.
    bool hasEqualFields(const AbstractNotificationEventPayload &other) const override;

protected:
    AbstractOvertempStateEventPayload() = default;
    AbstractOvertempStateEventPayload(const QString &state, const Temperatures &temperatures)
        : state(state), temperatures(temperatures)
    { }
    AbstractOvertempStateEventPayload(const AbstractOvertempStateEventPayload &) = default;
    AbstractOvertempStateEventPayload &operator=(const AbstractOvertempStateEventPayload &) = default;
    ~AbstractOvertempStateEventPayload() = default;
};

class OvertempStateIncreasedEventPayload final : public AbstractOvertempStateEventPayload
{
public:
    OvertempStateIncreasedEventPayload() = default;
    OvertempStateIncreasedEventPayload(const QString &state, const Temperatures &temperatures)
        : AbstractOvertempStateEventPayload(state, temperatures)
    { }
    const char *name() const override;
};

class OvertempStateDecreasedEventPayload final : public AbstractOvertempStateEventPayload
{
public:
    OvertempStateDecreasedEventPayload() = default;
    OvertempStateDecreasedEventPayload(const QString &state, const Temperatures &temperatures)
        : AbstractOvertempStateEventPayload(state, temperatures)
    { }
    const char *name() const override;
    bool isClearedEvent() const override;
};

// The state, then a vector block (6): uint32 count, per reading a pair block (16) of the sensor
// and the temperature. A count larger than the bytes left fails before anything is allocated.
OutStream &operator<<(OutStream &out, const AbstractOvertempStateEventPayload &payload);
InStream &operator>>(InStream &in, AbstractOvertempStateEventPayload &payload);
