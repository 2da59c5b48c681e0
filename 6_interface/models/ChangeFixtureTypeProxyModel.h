#pragma once
// The change-type dialog's list: the add-fixture filter, and of the types only those of one
// fixture class (a manufacturer row stays while any of its types passes the add-fixture rules).
// The dialog sets the class right after construction; until then (-1) the list is empty.
// Main thread only.

#include "models/AddFixtureProxyModel.h"

class ChangeFixtureTypeProxyModel : public AddFixtureProxyModel
{
public:
    using AddFixtureProxyModel::AddFixtureProxyModel;

    // Re-filters only when the class changed.
    void setFixtureClass(int fixtureClass);
    int fixtureClass() const { return m_fixtureClass; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_fixtureClass = -1;
};
