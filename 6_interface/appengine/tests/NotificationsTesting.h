#pragma once
// Helpers of the notification controller and ticker tests: ids with a fixed order and short
// names, and a listener that records what it hears.

#include "appengine/notifications/NotificationController.h"

#include <QStringList>

#include <map>

namespace appengine_testing {

// A fixed id per letter, ordered as the letters are.
NotificationId letterId(char letter);
// The letter of an id made by letterId, "?" for any other, "null" for the null id.
QString letterOf(const NotificationId &id);

// "added:A", "changed:B", "removed:C" in the order heard.
struct NotificationRecorder
{
    NotificationRecorder();
    ~NotificationRecorder();
    NotificationRecorder(const NotificationRecorder &) = delete;
    NotificationRecorder &operator=(const NotificationRecorder &) = delete;

    static QString describe(const NotificationId &id, NotificationController::SignalType type);
    QString take();

    int listenerId;
    QStringList heard;
};

// A notification flagged as given, with a text.
Notification notificationWith(uint flags, const QString &text = QStringLiteral("text"));

} // namespace appengine_testing
