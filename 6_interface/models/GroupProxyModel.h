#pragma once
// GroupModel sorted for display: "None" first, then the groups by their shown names in natural
// order (Group 2 before Group 10), re-sorted as names change; nothing is filtered. One
// process-wide instance over GroupModel::instance, made on first use without a parent.
//
// Main thread only.

#include <QSortFilterProxyModel>

class GroupProxyModel : public QSortFilterProxyModel
{
public:
    static GroupProxyModel *instance();

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    GroupProxyModel();
};
