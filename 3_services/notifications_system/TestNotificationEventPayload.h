#pragma once
// Test notification (condition 10, no trait, never in the settings): posted when the user asks
// for a test e-mail to one recipient.

#include "notifications_system/AbstractNotificationEventPayload.h"

class TestNotificationEventPayload final : public AbstractNotificationEventPayload
{
public:
    TestNotificationEventPayload() = default;
    TestNotificationEventPayload(const QString &smtpServer, const QString &emailAddress)
        : smtpServer(smtpServer), emailAddress(emailAddress)
    { }

    QString smtpServer;
    QString emailAddress;

    Condition condition() const override;
    NotificationEventKind eventKind() const override;
    // The server and the address, as they are.
    QStringList details() const override;
    // Both texts.
    bool hasEqualFields(const AbstractNotificationEventPayload &other) const override;
    const char *name() const override;
};

// Both texts.
OutStream &operator<<(OutStream &out, const TestNotificationEventPayload &payload);
InStream &operator>>(InStream &in, TestNotificationEventPayload &payload);
