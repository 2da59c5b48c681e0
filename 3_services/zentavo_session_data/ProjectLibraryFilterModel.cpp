/*
 * Orders and filters project rows for a view, by modification time or by display text.
 */
#include "zentavo_session_data/ProjectLibraryFilterModel.h"

#include "zentavo_session_data/ProjectLibrary.h"

#include "vortan_core/NaturalCompare.h"

ProjectLibraryFilterModel::ProjectLibraryFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
}

bool ProjectLibraryFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Swapped, so that an ascending sort by time lists the newest project first.
    if (sortRole() == ProjectLibrary::ModifiedRole)
        return QSortFilterProxyModel::lessThan(right, left);
    // The sort role merely picks the branch: any role other than the modification time ends up
    // comparing display texts, ignoring white space.
    return whitespaceInsensitiveLess(left.data(Qt::DisplayRole).toString(), right.data(Qt::DisplayRole).toString());
}
