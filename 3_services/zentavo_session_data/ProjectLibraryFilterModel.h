#pragma once
// The start screen's proxy in front of the project library: dynamic sorting and filtering, a filter that
// ignores case. Sorting by ModifiedRole lists the newest project first; by any other role the
// display texts are in natural order (Project 9 before Project 10). Main thread.

#include <QSortFilterProxyModel>

class ProjectLibraryFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ProjectLibraryFilterModel(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
