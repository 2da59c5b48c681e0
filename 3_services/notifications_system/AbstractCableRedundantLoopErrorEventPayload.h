#pragma once
// Cable redundant loop error and its clearing (condition 7, time-based, reversible, aggregable):
// the output property model raises them when the redundancy cabling of an output is wrong and
// when it is right again.

#include "notifications_system/AbstractNotificationEventPayload.h"

class AbstractCableRedundantLoopErrorEventPayload : public AbstractNotificationEventPayload
{
public:
    QString loopStatus; // the loop state's text ("Incorrect loop connection")
    QString output; // the name of the output concerned
    QString connections; // the outputs it is connected to

    Condition condition() const override;
    NotificationEventKind eventKind() const override;
    // "%1: %2->%3" with the three texts as they are (empty ones stay empty).
    QStringList details() const override;
    // The three texts.
    bool hasEqualFields(const AbstractNotificationEventPayload &other) const override;

protected:
    AbstractCableRedundantLoopErrorEventPayload() = default;
    AbstractCableRedundantLoopErrorEventPayload(const QString &loopStatus, const QString &output,
                                                const QString &connections)
        : loopStatus(loopStatus), output(output), connections(connections)
    { }
    AbstractCableRedundantLoopErrorEventPayload(const AbstractCableRedundantLoopErrorEventPayload &) = default;
    AbstractCableRedundantLoopErrorEventPayload &
    operator=(const AbstractCableRedundantLoopErrorEventPayload &) = default;
    ~AbstractCableRedundantLoopErrorEventPayload() = default;
};

class CableRedundantLoopErrorEventPayload final : public AbstractCableRedundantLoopErrorEventPayload
{
public:
    CableRedundantLoopErrorEventPayload() = default;
    CableRedundantLoopErrorEventPayload(const QString &loopStatus, const QString &output, const QString &connections)
        : AbstractCableRedundantLoopErrorEventPayload(loopStatus, output, connections)
    { }
    const char *name() const override;
};

class CableRedundantLoopErrorEventClearedPayload final : public AbstractCableRedundantLoopErrorEventPayload
{
public:
    CableRedundantLoopErrorEventClearedPayload() = default;
    CableRedundantLoopErrorEventClearedPayload(const QString &loopStatus, const QString &output,
                                               const QString &connections)
        : AbstractCableRedundantLoopErrorEventPayload(loopStatus, output, connections)
    { }
    const char *name() const override;
    bool isClearedEvent() const override;
};

// The three texts.
OutStream &operator<<(OutStream &out, const AbstractCableRedundantLoopErrorEventPayload &payload);
InStream &operator>>(InStream &in, AbstractCableRedundantLoopErrorEventPayload &payload);
