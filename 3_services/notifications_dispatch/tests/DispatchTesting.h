/*
 * Builds fixed input for the dispatch tests: a letter gives a panel identity, the identity goes
 * into a payload, entryAt stamps the payload with a time, and recordOf wraps the entries in a
 * record.
 */
#pragma once
// Payloads and records of the notification dispatch tests: panels and device errors named by a
// letter, and records of entries at given offsets from a fixed time.

#include "session_archive/SessionNotificationEventData.h"

#include <QDateTime>

namespace dispatch_testing {

inline const QDateTime &baseTime()
{
    static const QDateTime base(QDate(2026, 5, 6), QTime(7, 8, 9));
    return base;
}

inline PanelIdentity panelNamed(char letter)
{
    PanelIdentity panel;
    panel.serialNumber = QStringLiteral("SN-%1").arg(QLatin1Char(letter));
    // The letter's code in hex is the last octet: 'A' is 65, so its address ends in 41.
    panel.macAddress = QStringLiteral("00:11:22:33:44:%1").arg(int(letter), 2, 16, QLatin1Char('0'));
    return panel;
}

inline NotificationPayload offline(char panel)
{
    return PanelOfflineEventPayload(panelNamed(panel));
}
inline NotificationPayload online(char panel)
{
    return PanelOnlineEventPayload(panelNamed(panel));
}
inline NotificationPayload deviceError(char panel)
{
    return DeviceErrorEventPayload(panelNamed(panel), PID(7, 1));
}
inline NotificationPayload deviceCleared(char panel)
{
    // Uses the same panel and PID as deviceError, so for one letter the error and its clearing
    // match.
    return DeviceErrorEventClearedPayload(panelNamed(panel), PID(7, 1));
}
inline NotificationPayload boot(const QString &name = QStringLiteral("wall"))
{
    return ProcessorBootEventPayload(name, 0xC0A80032, 1, 0);
}

inline SessionNotificationEventData::Event entryAt(qint64 ms, const NotificationPayload &payload)
{
    return {baseTime().addMSecs(ms), payload};
}

inline SessionNotificationEventData recordOf(std::vector<SessionNotificationEventData::Event> events)
{
    SessionNotificationEventData record;
    // Must run before the move below, which takes the entries out of the vector.
    record.condition = SessionNotificationEventData::conditionOfEvents(events);
    record.events = std::move(events);
    return record;
}

} // namespace dispatch_testing
