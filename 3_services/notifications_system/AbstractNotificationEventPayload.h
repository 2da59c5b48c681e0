#pragma once
// The polymorphic base of the notification payloads, the content of one notification event: the
// condition it reports, whether it raises or clears it, what it concerns, its title (`name`) and
// its detail lines. Payloads are value types held by value in a NotificationPayload and destroyed
// as their concrete type; the base has no data and is never deleted through (its destructor is
// protected).
//
// Families: each family base holds the fields and answers condition, eventKind, details and
// hasEqualFields; its raise and clearing classes add their name, the clearing class also
// isClearedEvent. Three classes (processor boot, failover, test notification) stand alone.
//
// Texts: `name` is the untranslated ASCII title, translated by its users in the context
// "NotificationEvents"; `details` are translated when called (context "QObject"). An empty value in
// a detail line shows as "???".
//
// Payloads are created and read on any thread; a payload object itself belongs to one thread.

#include "notifications_system/Condition.h"

#include <QStringList>

class AbstractNotificationEventPayload
{
public:
    virtual Condition condition() const = 0;
    virtual NotificationEventKind eventKind() const = 0;
    virtual QStringList details() const = 0;
    virtual const char *name() const = 0;
    // True for the clearing class of a reversible pair.
    virtual bool isClearedEvent() const;
    // Compares the identifying fields of this payload's family; throws std::bad_cast when the
    // other payload belongs to another family (isSameSubject never lets that happen).
    virtual bool hasEqualFields(const AbstractNotificationEventPayload &other) const = 0;

    // The same condition and equal identifying fields, raised or cleared alike: a raise and its
    // clearing have the same subject.
    bool isSameSubject(const AbstractNotificationEventPayload &other) const;
    // The same subject and both raised or both cleared.
    bool isSameEvent(const AbstractNotificationEventPayload &other) const;

protected:
    AbstractNotificationEventPayload() = default;
    AbstractNotificationEventPayload(const AbstractNotificationEventPayload &) = default;
    AbstractNotificationEventPayload &operator=(const AbstractNotificationEventPayload &) = default;
    ~AbstractNotificationEventPayload() = default;
};

// The payload equality of the event processor: isSameEvent.
bool operator==(const AbstractNotificationEventPayload &left, const AbstractNotificationEventPayload &right);
bool operator!=(const AbstractNotificationEventPayload &left, const AbstractNotificationEventPayload &right);

// The text, or "???" when it is empty.
QString notificationValueOrUnknown(const QString &text);
