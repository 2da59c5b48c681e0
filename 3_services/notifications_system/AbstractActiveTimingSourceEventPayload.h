#pragma once
// Timing source lost and found (condition 2, time-based, reversible, aggregable): the video engine
// raises them when the active timing source goes away and comes back.

#include "notifications_system/AbstractNotificationEventPayload.h"

#include "zentavo_objects/VideoInputKey.h"

class AbstractActiveTimingSourceEventPayload : public AbstractNotificationEventPayload
{
public:
    VideoInputKey source;

    Condition condition() const override;
    NotificationEventKind eventKind() const override;
    // notificationSourceLine of the source.
    QStringList details() const override;
    // Kind and index of the source.
    bool hasEqualFields(const AbstractNotificationEventPayload &other) const override;

protected:
    AbstractActiveTimingSourceEventPayload() = default;
    explicit AbstractActiveTimingSourceEventPayload(const VideoInputKey &source) : source(source) { }
    AbstractActiveTimingSourceEventPayload(const AbstractActiveTimingSourceEventPayload &) = default;
    AbstractActiveTimingSourceEventPayload &operator=(const AbstractActiveTimingSourceEventPayload &) = default;
    ~AbstractActiveTimingSourceEventPayload() = default;
};

class ActiveTimingSourceLostEventPayload final : public AbstractActiveTimingSourceEventPayload
{
public:
    ActiveTimingSourceLostEventPayload() = default;
    explicit ActiveTimingSourceLostEventPayload(const VideoInputKey &source)
        : AbstractActiveTimingSourceEventPayload(source)
    { }
    const char *name() const override;
};

class ActiveTimingSourceFoundEventPayload final : public AbstractActiveTimingSourceEventPayload
{
public:
    ActiveTimingSourceFoundEventPayload() = default;
    explicit ActiveTimingSourceFoundEventPayload(const VideoInputKey &source)
        : AbstractActiveTimingSourceEventPayload(source)
    { }
    const char *name() const override;
    bool isClearedEvent() const override;
};

// The source through its own stream operators.
OutStream &operator<<(OutStream &out, const AbstractActiveTimingSourceEventPayload &payload);
InStream &operator>>(InStream &in, AbstractActiveTimingSourceEventPayload &payload);
