#pragma once
// The short list of a show-more combo box: the rows whose index (column 0) a predicate accepts,
// or every row while "show all" is set. Without a predicate the short list is empty. A new
// predicate takes effect at the next filtering (at once while showing all). Main thread only.

#include <QSortFilterProxyModel>

class ShowMoreComboBoxFilterModel : public QSortFilterProxyModel
{
public:
    using Predicate = bool (*)(const QModelIndex &index);

    explicit ShowMoreComboBoxFilterModel(QObject *parent = nullptr);

    void setPredicate(Predicate predicate);
    Predicate predicate() const { return m_predicate; }
    void setShowAll(bool on);
    bool showAll() const { return m_showAll; }
    // Filters the source rows again (setting the same source model again does not).
    void refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    Predicate m_predicate = nullptr;
    bool m_showAll = false;
};
