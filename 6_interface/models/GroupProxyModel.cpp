/*
 * Orders the rows of the shared GroupModel by comparing object ids first, to find the "None" row,
 * and the shown names after that.
 */
#include "models/GroupProxyModel.h"

#include "models/GroupModel.h"

#include "vortan_core/NaturalCompare.h"

GroupProxyModel::GroupProxyModel() : QSortFilterProxyModel(nullptr)
{
    setSourceModel(GroupModel::instance());
    setDynamicSortFilter(true);
    // Dynamic sorting works only once a sort column is set, so this call starts it; later source
    // changes then re-sort by themselves.
    sort(0, Qt::AscendingOrder);
}

GroupProxyModel *GroupProxyModel::instance()
{
    static GroupProxyModel *const model = new GroupProxyModel;
    return model;
}

bool GroupProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // The "None" row sorts before everything; two of them (none exist) compare equal.
    const bool leftNone = left.data(ArchiveObjectModel::ObjectIdRole).toUInt() == Archive::INVALID_OBJECT;
    const bool rightNone = right.data(ArchiveObjectModel::ObjectIdRole).toUInt() == Archive::INVALID_OBJECT;
    if (leftNone || rightNone)
        return leftNone && !rightNone;
    return whitespaceInsensitiveLess(left.data().toString(), right.data().toString());
}
