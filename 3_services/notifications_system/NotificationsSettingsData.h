#pragma once
// The whole of the notification settings: the e-mail recipients in the order the user (or the
// file) gave them, and the settings of each condition that has any. A plain value; any thread.
// Registered with the meta-type system as "NotificationsSettingsData" by the settings object, so
// that its change signal can cross queued connections.

#include "notifications_system/EmailSettings.h"
#include "notifications_system/NotificationConditionSettings.h"

#include <QMetaType>

#include <map>
#include <vector>

struct NotificationsSettingsData
{
    std::vector<EmailSettings> emailSettings;
    std::map<Condition, NotificationConditionSettings> notificationSettings;

    // The condition maps entry by entry in key order, then the recipients in order.
    bool operator==(const NotificationsSettingsData &other) const
    {
        return notificationSettings == other.notificationSettings && emailSettings == other.emailSettings;
    }
    bool operator!=(const NotificationsSettingsData &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(NotificationsSettingsData)
