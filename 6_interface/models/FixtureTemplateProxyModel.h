#pragma once
// The fixture templates of chosen classes, sorted by Name in natural order over a
// FixtureTemplateModel; re-sorted and re-filtered as the templates change. No class is shown until
// one is made visible. Main thread only.

#include <QSortFilterProxyModel>

namespace ItemModels {

class FixtureTemplateProxyModel : public QSortFilterProxyModel
{
public:
    explicit FixtureTemplateProxyModel(QObject *parent = nullptr);

    // Bit (class modulo 32) of the visible classes; re-filters only when the mask changed.
    void setClassVisible(int fixtureClass, bool visible);
    quint32 visibleClasses() const { return m_visibleClasses; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    quint32 m_visibleClasses = 0;
};

} // namespace ItemModels
