/*
 * Decides which panel rows pass the association filter and which of two rows comes first. The Port
 * column compares interface sort orders when both rows have one; columns other than Address then
 * compare by value. What still ties is settled by node address, which PanelModel holds in one row
 * at most.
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
    // The reset makes views drop what they hold of the old selection; invalidateFilter() then runs
    // filterAcceptsRow() again with the new value.
    beginResetModel();
    m_associationFilter = filter;
    endResetModel();
    invalidateFilter();
}

bool PanelFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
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
        // A row without a panel, such as one that is rebooting, has no sort order; the pair then
        // falls through to the comparison of texts.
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
        const QVariant a = left.data(sortRole());
        const QVariant b = right.data(sortRole());
        if (a.userType() == QMetaType::QString && b.userType() == QMetaType::QString) {
            // Texts are compared once, both ways at the same time: sorting by status asks often.
            const QString first = a.toString();
            const QString second = b.toString();
            const int order =
                isSortLocaleAware() ? first.localeAwareCompare(second) : first.compare(second, sortCaseSensitivity());
            if (order != 0)
                return order < 0;
        } else {
            // Asked both ways: if neither row is less than the other, the values are equal and the
            // address below decides.
            const bool result = QSortFilterProxyModel::lessThan(left, right);
            if (result || QSortFilterProxyModel::lessThan(right, left))
                return result;
        }
    }
    // Most rows share their status with many others, so the address decides often: it is read
    // from the row itself rather than copied out through data().
    const auto addressOf = [this](const QModelIndex &index) {
        const auto of = [](const QVariant &value) {
            return value.canConvert<NodeAddress>() ? value.value<NodeAddress>().value : quint64(0);
        };
        // lessThan() receives source indexes, so the row number can be used in m_source directly;
        // any other index is read through its role.
        if (index.model() == m_source && index.row() >= 0 && index.row() < m_source->rowCount())
            return of(m_source->row(index.row()).nodeAddressValue);
        return of(index.data(PanelModel::NodeAddressRole));
    };
    return addressOf(left) < addressOf(right);
}

} // namespace ItemModels
