#pragma once
// Failover (condition 9, no trait): the redundancy manager raises it when this unit takes control
// from its partner or yields it.

#include "notifications_system/AbstractNotificationEventPayload.h"

class FailoverEventPayload final : public AbstractNotificationEventPayload
{
public:
    FailoverEventPayload() = default;
    FailoverEventPayload(const QString &partnerSerial, const QString &partnerName, bool takingControl)
        : partnerSerial(partnerSerial), partnerName(partnerName), takingControl(takingControl)
    { }

    QString partnerSerial;
    QString partnerName;
    bool takingControl = false; // true when this unit takes control

    Condition condition() const override;
    NotificationEventKind eventKind() const override;
    // The partner lines of the partner loss payloads, then "(Taking control)" or
    // "(Yielding control)".
    QStringList details() const override;
    // Both texts and the direction.
    bool hasEqualFields(const AbstractNotificationEventPayload &other) const override;
    const char *name() const override;
};

// Both texts, then the direction as a bool.
OutStream &operator<<(OutStream &out, const FailoverEventPayload &payload);
InStream &operator>>(InStream &in, FailoverEventPayload &payload);
