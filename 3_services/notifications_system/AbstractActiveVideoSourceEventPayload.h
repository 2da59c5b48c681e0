#pragma once
// Video source lost and found (condition 1, time-based, reversible, aggregable): the video engine
// raises them when the active video source goes away and comes back.

#include "notifications_system/AbstractNotificationEventPayload.h"

#include "zentavo_objects/VideoInputKey.h"

class AbstractActiveVideoSourceEventPayload : public AbstractNotificationEventPayload
{
public:
    VideoInputKey source;

    Condition condition() const override;
    NotificationEventKind eventKind() const override;
    // "Source: %1" with the untranslated text of the source.
    QStringList details() const override;
    // Kind and index of the source.
    bool hasEqualFields(const AbstractNotificationEventPayload &other) const override;

protected:
    AbstractActiveVideoSourceEventPayload() = default;
    explicit AbstractActiveVideoSourceEventPayload(const VideoInputKey &source) : source(source) { }
    AbstractActiveVideoSourceEventPayload(const AbstractActiveVideoSourceEventPayload &) = default;
    AbstractActiveVideoSourceEventPayload &operator=(const AbstractActiveVideoSourceEventPayload &) = default;
    ~AbstractActiveVideoSourceEventPayload() = default;
};

class ActiveVideoSourceLostEventPayload final : public AbstractActiveVideoSourceEventPayload
{
public:
    ActiveVideoSourceLostEventPayload() = default;
    explicit ActiveVideoSourceLostEventPayload(const VideoInputKey &source)
        : AbstractActiveVideoSourceEventPayload(source)
    { }
    const char *name() const override;
};

class ActiveVideoSourceFoundEventPayload final : public AbstractActiveVideoSourceEventPayload
{
public:
    ActiveVideoSourceFoundEventPayload() = default;
    explicit ActiveVideoSourceFoundEventPayload(const VideoInputKey &source)
        : AbstractActiveVideoSourceEventPayload(source)
    { }
    const char *name() const override;
    bool isClearedEvent() const override;
};

// The detail line of the video and timing source payloads: "Source: %1" (translated) with the
// untranslated text of the source, "???" when that is empty.
QString notificationSourceLine(const VideoInputKey &source);

// The source through its own stream operators.
OutStream &operator<<(OutStream &out, const AbstractActiveVideoSourceEventPayload &payload);
InStream &operator>>(InStream &in, AbstractActiveVideoSourceEventPayload &payload);
