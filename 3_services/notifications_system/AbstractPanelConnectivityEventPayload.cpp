/*
 * Implements the panel connectivity payloads, whose whole content is one panel identity: the base
 * compares, shows and streams it, and the concrete classes differ in title and direction only. An
 * offline and an online event for the same panel therefore share a subject.
 */
#include "notifications_system/AbstractPanelConnectivityEventPayload.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

Condition AbstractPanelConnectivityEventPayload::condition() const
{
    return Condition::PanelOffline;
}

NotificationEventKind AbstractPanelConnectivityEventPayload::eventKind() const
{
    // With this kind the condition counts as time-based, reversible and aggregable in the trait
    // functions of Condition.cpp.
    return NotificationEventKind::ReversibleAggregable;
}

QStringList AbstractPanelConnectivityEventPayload::details() const
{
    return {panel.text()};
}

bool AbstractPanelConnectivityEventPayload::hasEqualFields(const AbstractNotificationEventPayload &other) const
{
    return panel == dynamic_cast<const AbstractPanelConnectivityEventPayload &>(other).panel;
}

const char *PanelOfflineEventPayload::name() const
{
    return QT_TRANSLATE_NOOP("NotificationEvents", "Panel Offline");
}

const char *PanelOnlineEventPayload::name() const
{
    return QT_TRANSLATE_NOOP("NotificationEvents", "Panel Online");
}

bool PanelOnlineEventPayload::isClearedEvent() const
{
    return true;
}

OutStream &operator<<(OutStream &out, const AbstractPanelConnectivityEventPayload &payload)
{
    return out << payload.panel;
}

InStream &operator>>(InStream &in, AbstractPanelConnectivityEventPayload &payload)
{
    return in >> payload.panel;
}
