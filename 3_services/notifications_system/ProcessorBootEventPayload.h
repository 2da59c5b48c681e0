#pragma once
// Processor boot (condition 0, no trait): posted by the processor-side application 2 s after
// launch with the unit's name, management address, boot reason and hardware initialisation
// failures.

#include "notifications_system/AbstractNotificationEventPayload.h"

#include <QtGlobal>

class ProcessorBootEventPayload final : public AbstractNotificationEventPayload
{
public:
    ProcessorBootEventPayload() = default;
    ProcessorBootEventPayload(const QString &processorName, quint32 managementAddress, quint32 bootReason,
                              quint32 initErrors)
        : processorName(processorName),
          managementAddress(managementAddress),
          bootReason(bootReason),
          initErrors(initErrors)
    { }

    QString processorName;
    quint32 managementAddress = 0; // IPv4, host order
    quint32 bootReason = 0; // a Hardware::BootReason
    quint32 initErrors = 0; // a mask of Hardware::InitResult flags

    Condition condition() const override;
    NotificationEventKind eventKind() const override;
    // "Processor Name: %1" ("(not set)" when empty), "Management IP Address: %1" (dotted quad),
    // "Boot Reason: %1", then "Init Error(s): %1" with the failure names and their number as the
    // plural count, or "No Init Errors".
    QStringList details() const override;
    // All four fields.
    bool hasEqualFields(const AbstractNotificationEventPayload &other) const override;
    const char *name() const override;
};

// The name, the address as a uint32, the boot reason as a uint8 (read back zero-extended) and the
// init error mask as a uint32.
OutStream &operator<<(OutStream &out, const ProcessorBootEventPayload &payload);
InStream &operator>>(InStream &in, ProcessorBootEventPayload &payload);
