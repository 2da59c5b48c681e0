/*
 * Decides row by row what the combo box's list shows, asking the predicate unless every row is
 * wanted; calls that change nothing return before any refiltering.
 */
#include "vortan_widgets/ShowMoreComboBoxFilterModel.h"

ShowMoreComboBoxFilterModel::ShowMoreComboBoxFilterModel(QObject *parent) : QSortFilterProxyModel(parent) { }

void ShowMoreComboBoxFilterModel::setPredicate(Predicate predicate)
{
    if (predicate == m_predicate)
        return;
    m_predicate = predicate;
    if (m_showAll)
        invalidateFilter();
}

void ShowMoreComboBoxFilterModel::setShowAll(bool on)
{
    if (on == m_showAll)
        return;
    m_showAll = on;
    invalidateFilter();
}

bool ShowMoreComboBoxFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // A source without column 0 gives an invalid index, so its rows stay out even while showing
    // all.
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!index.isValid())
        return false;
    if (m_showAll)
        return true;
    return m_predicate && m_predicate(index);
}
