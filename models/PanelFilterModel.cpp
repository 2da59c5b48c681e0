/*
 * Shows the panel list filtered by whether a panel belongs to a fixture, and sorts it so that the
 * node address settles ties. Both the filter and the comparison read the source through
 * PanelModel's roles, not through displayed text alone.
 */
#include "models/PanelFilterModel.h"

#include "models/PanelModel.h"

namespace ItemModels {

PanelFilterModel::PanelFilterModel(PanelModel *source, QObject *parent)
    : QSortFilterProxyModel(parent), m_source(source)
{
    setSourceModel(source);
    setDynamicSortFilter(true);
}

void PanelFilterModel::setAssociationFilter(int filter)
{
    if (filter == m_associationFilter)
        return;
    // The reset makes attached views reload, and invalidateFilter has the rows tested against the
    // new value.
    beginResetModel();
    m_associationFilter = filter;
    endResetModel();
    invalidateFilter();
}

bool PanelFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // 0 shows every panel, 1 those with a fixture, and any other value those without one.
    if (m_associationFilter == 0)
        return true;
    const uint fixtureId = sourceModel()->index(sourceRow, 0, sourceParent).data(PanelModel::FixtureIdRole).toUInt();
    return m_associationFilter == 1 ? fixtureId != PanelModel::NoId : fixtureId == PanelModel::NoId;
}

bool PanelFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int column = left.column();
    if (column == PanelModel::PortColumn) {
        const QVariant a = left.data(PanelModel::SortOrderRole);
        const QVariant b = right.data(PanelModel::SortOrderRole);
        // Ports compare by their sort order when both rows have one; equal orders go on to the
        // ordinary comparison below.
        if (a.isValid() && b.isValid()) {
            const auto orderOf = [](const QVariant &value) {
                return value.canConvert<PanelInterfaceSortOrder>() ? value.value<PanelInterfaceSortOrder>()
                                                                   : PanelInterfaceSortOrder();
            };
            const PanelInterfaceSortOrder first = orderOf(a);
            const PanelInterfaceSortOrder second = orderOf(b);
            if (first != second)
                return first < second;
        }
    }
    if (column != PanelModel::AddressColumn) {
        // Asking in both directions tells "greater" from "equal". Only equal rows reach the
        // address: two with the same text and the addresses 5 and 9 sort as 5, 9.
        const bool result = QSortFilterProxyModel::lessThan(left, right);
        if (result || QSortFilterProxyModel::lessThan(right, left))
            return result;
    }
    const auto addressOf = [](const QModelIndex &index) {
        const QVariant value = index.data(PanelModel::NodeAddressRole);
        // A row without a node address counts as address 0, so it comes first in ascending order.
        return value.canConvert<NodeAddress>() ? value.value<NodeAddress>().value : quint64(0);
    };
    return addressOf(left) < addressOf(right);
}

} // namespace ItemModels
