#pragma once
// The panel table as the online panels page shows it: sorted by interface in the Port column
// (trunk, distribution units first, output within the trunk, position), by node address in the
// Address column and by value elsewhere with the node address breaking ties; filtered by
// association (0 every row, 1 rows with a fixture, any other value rows without one). Dynamic
// sorting is on. Main thread only.

#include "models/ItemModelRoles.h"

#include <QSortFilterProxyModel>

namespace ItemModels {

class PanelModel;

class PanelFilterModel : public QSortFilterProxyModel, public ::PanelFilterModel
{
public:
    PanelFilterModel(PanelModel *source, QObject *parent = nullptr);

    PanelModel *panelModel() const { return m_source; }
    int associationFilter() const { return m_associationFilter; }
    // Filters again when the value changes.
    void setAssociationFilter(int filter);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    PanelModel *m_source;
    int m_associationFilter = 0;
};

} // namespace ItemModels
