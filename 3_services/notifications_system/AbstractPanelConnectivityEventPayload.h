/*
 * Declares a base that holds the panel identity and two final classes for the raise and its
 * clearing. Neither concrete class adds data, so the comparison and the stream operators are
 * written once, against the base.
 */
#pragma once
// Panel offline and online (condition 3, time-based, reversible, aggregable): panel network
// control raises them when a panel stops and starts answering.

#include "notifications_system/AbstractNotificationEventPayload.h"
#include "notifications_system/PanelIdentity.h"

class AbstractPanelConnectivityEventPayload : public AbstractNotificationEventPayload
{
public:
    PanelIdentity panel;

    Condition condition() const override;
    NotificationEventKind eventKind() const override;
    // The panel's text.
    QStringList details() const override;
    // The panel identity.
    bool hasEqualFields(const AbstractNotificationEventPayload &other) const override;

protected:
    // The constructors, copies and destructor are protected, so a base object cannot be created,
    // sliced out or deleted on its own.
    AbstractPanelConnectivityEventPayload() = default;
    explicit AbstractPanelConnectivityEventPayload(const PanelIdentity &panel) : panel(panel) { }
    AbstractPanelConnectivityEventPayload(const AbstractPanelConnectivityEventPayload &) = default;
    AbstractPanelConnectivityEventPayload &operator=(const AbstractPanelConnectivityEventPayload &) = default;
    ~AbstractPanelConnectivityEventPayload() = default;
};

class PanelOfflineEventPayload final : public AbstractPanelConnectivityEventPayload
{
public:
    // Needed by Condition.cpp, which builds an empty payload of this class to ask for the
    // condition's name and kind.
    PanelOfflineEventPayload() = default;
    explicit PanelOfflineEventPayload(const PanelIdentity &panel) : AbstractPanelConnectivityEventPayload(panel) { }
    const char *name() const override;
};

class PanelOnlineEventPayload final : public AbstractPanelConnectivityEventPayload
{
public:
    PanelOnlineEventPayload() = default;
    explicit PanelOnlineEventPayload(const PanelIdentity &panel) : AbstractPanelConnectivityEventPayload(panel) { }
    const char *name() const override;
    bool isClearedEvent() const override;
};

// The panel identity's stream form.
OutStream &operator<<(OutStream &out, const AbstractPanelConnectivityEventPayload &payload);
// Raised or cleared is not part of the stream, so the caller must already have chosen the concrete
// class to read into.
InStream &operator>>(InStream &in, AbstractPanelConnectivityEventPayload &payload);
