#pragma once
// Between the condition table and its view: hides the test notification and the conditions that
// the unit's hardware cannot raise (timing source loss without the platform's capability, cable
// redundancy loops without loops, partner loss and failover without processor failover). Neither
// sorts nor changes data. Without a platform definition every condition but the test shows.

#include "appengine/notifications_settings/NotificationsSettings.h"
#include "platform_definitions/PlatformDefinition.h"

#include <QSortFilterProxyModel>

#include <memory>

class NotificationSettingsProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    NotificationSettingsProxyModel(NotificationsSettings *settings, QObject *parent = nullptr);
    ~NotificationSettingsProxyModel() override;

    // Keeps the definition of the platform configuration in use and filters again.
    void setPlatformDefinition(std::shared_ptr<const PlatformDefinition> definition);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    NotificationsSettings *m_settings;
    std::shared_ptr<const PlatformDefinition> m_definition;
};
