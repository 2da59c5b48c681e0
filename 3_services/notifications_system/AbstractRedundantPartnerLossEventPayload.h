#pragma once
// Redundant partner lost and its clearing (condition 8, time-based, reversible, aggregable): the
// redundancy manager raises them when the failover partner stops and starts answering.

#include "notifications_system/AbstractNotificationEventPayload.h"

#include <optional>

class AbstractRedundantPartnerLossEventPayload : public AbstractNotificationEventPayload
{
public:
    QString partnerSerial;
    QString partnerName;
    std::optional<bool> partnerIsBackup; // true the backup unit, false the primary, empty unknown

    Condition condition() const override;
    NotificationEventKind eventKind() const override;
    // "Partner Serial: %1" ("???" when empty), "Partner Name: %1" ("(not set)" when empty), then
    // "(Backup)", "(Primary)" or "???".
    QStringList details() const override;
    // Both texts and the role (both empty, or both holding the same value).
    bool hasEqualFields(const AbstractNotificationEventPayload &other) const override;

protected:
    AbstractRedundantPartnerLossEventPayload() = default;
    AbstractRedundantPartnerLossEventPayload(const QString &partnerSerial, const QString &partnerName,
                                             std::optional<bool> partnerIsBackup)
        : partnerSerial(partnerSerial), partnerName(partnerName), partnerIsBackup(partnerIsBackup)
    { }
    AbstractRedundantPartnerLossEventPayload(const AbstractRedundantPartnerLossEventPayload &) = default;
    AbstractRedundantPartnerLossEventPayload &operator=(const AbstractRedundantPartnerLossEventPayload &) = default;
    ~AbstractRedundantPartnerLossEventPayload() = default;
};

class RedundantPartnerLossEventPayload final : public AbstractRedundantPartnerLossEventPayload
{
public:
    RedundantPartnerLossEventPayload() = default;
    RedundantPartnerLossEventPayload(const QString &partnerSerial, const QString &partnerName,
                                     std::optional<bool> partnerIsBackup)
        : AbstractRedundantPartnerLossEventPayload(partnerSerial, partnerName, partnerIsBackup)
    { }
    const char *name() const override;
};

class RedundantPartnerLossEventClearedPayload final : public AbstractRedundantPartnerLossEventPayload
{
public:
    RedundantPartnerLossEventClearedPayload() = default;
    RedundantPartnerLossEventClearedPayload(const QString &partnerSerial, const QString &partnerName,
                                            std::optional<bool> partnerIsBackup)
        : AbstractRedundantPartnerLossEventPayload(partnerSerial, partnerName, partnerIsBackup)
    { }
    const char *name() const override;
    bool isClearedEvent() const override;
};

// "Partner Serial: %1" with the serial or "???", and "Partner Name: %1" with the name or
// "(not set)": the first two lines of the partner loss and failover payloads.
QStringList notificationPartnerLines(const QString &partnerSerial, const QString &partnerName);

// Both texts, then an optional block (37): a bool present and, when present, the role as a uint8
// (1 backup, 0 primary).
OutStream &operator<<(OutStream &out, const AbstractRedundantPartnerLossEventPayload &payload);
InStream &operator>>(InStream &in, AbstractRedundantPartnerLossEventPayload &payload);
