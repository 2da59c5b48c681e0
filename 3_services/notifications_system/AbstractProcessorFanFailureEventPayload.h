#pragma once
// Processor fan failure and its clearing (condition 6, time-based, reversible, aggregable): the
// processor status model raises them with, per fan, whether its status and its speed are in error
// (computed from the old and new fan states).

#include "notifications_system/AbstractNotificationEventPayload.h"

#include "hardware/HardwareTexts.h"

class AbstractProcessorFanFailureEventPayload : public AbstractNotificationEventPayload
{
public:
    Hardware::FanHealth fans; // (status error flag, speed error flag) per fan, fan 1 first

    Condition condition() const override;
    NotificationEventKind eventKind() const override;
    // The hardware layer's fan health text ("???" when empty).
    QStringList details() const override;
    // Every pair byte for byte.
    bool hasEqualFields(const AbstractNotificationEventPayload &other) const override;

protected:
    AbstractProcessorFanFailureEventPayload() = default;
    explicit AbstractProcessorFanFailureEventPayload(const Hardware::FanHealth &fans) : fans(fans) { }
    AbstractProcessorFanFailureEventPayload(const AbstractProcessorFanFailureEventPayload &) = default;
    AbstractProcessorFanFailureEventPayload &operator=(const AbstractProcessorFanFailureEventPayload &) = default;
    ~AbstractProcessorFanFailureEventPayload() = default;
};

class ProcessorFanFailureEventPayload final : public AbstractProcessorFanFailureEventPayload
{
public:
    ProcessorFanFailureEventPayload() = default;
    explicit ProcessorFanFailureEventPayload(const Hardware::FanHealth &fans)
        : AbstractProcessorFanFailureEventPayload(fans)
    { }
    const char *name() const override;
};

class ProcessorFanFailureEventClearedPayload final : public AbstractProcessorFanFailureEventPayload
{
public:
    ProcessorFanFailureEventClearedPayload() = default;
    explicit ProcessorFanFailureEventClearedPayload(const Hardware::FanHealth &fans)
        : AbstractProcessorFanFailureEventPayload(fans)
    { }
    const char *name() const override;
    bool isClearedEvent() const override;
};

// A vector block (6): uint32 count, then per fan the two flags as bools. A count larger than the
// bytes left fails before anything is allocated.
OutStream &operator<<(OutStream &out, const AbstractProcessorFanFailureEventPayload &payload);
InStream &operator>>(InStream &in, AbstractProcessorFanFailureEventPayload &payload);
