/*
 * Decides row by row whether a condition is shown, from its number and the feature bits of the
 * current platform definition. A new definition takes effect through setPlatformDefinition, which
 * runs the filter again.
 */
#include "models/NotificationSettingsProxyModel.h"

NotificationSettingsProxyModel::NotificationSettingsProxyModel(NotificationsSettings *settings, QObject *parent)
    : QSortFilterProxyModel(parent), m_settings(settings)
{ }

NotificationSettingsProxyModel::~NotificationSettingsProxyModel() = default;

void NotificationSettingsProxyModel::setPlatformDefinition(std::shared_ptr<const PlatformDefinition> definition)
{
    m_definition = std::move(definition);
    // The proxy cannot notice that m_definition changed, so without this call the rows would keep
    // their old visibility.
    invalidateFilter();
}

bool NotificationSettingsProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!sourceModel() || !sourceModel()->index(sourceRow, 0, sourceParent).isValid())
        return false;
    // The condition comes from the source row number, not from cell data, so the source model must
    // keep its rows in condition order.
    const std::optional<Condition> condition = NotificationsSettings::conditionAt(sourceRow);
    if (!condition || *condition == Condition::TestNotification)
        return false;
    if (!m_definition)
        return true;
    const quint64 features = m_definition->features;
    switch (*condition) {
    case Condition::ActiveTimingSourceLost:
        return features & PlatformFeature::Genlock;
    case Condition::CableRedundantLoopError:
        return features & PlatformFeature::CableRedundancy;
    case Condition::RedundantPartnerLoss:
    case Condition::Failover:
        return features & PlatformFeature::ProcessorRedundancy;
    default:
        return true;
    }
}
