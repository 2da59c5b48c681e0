/*
 * Adds a fixture class test in front of the inherited add-fixture filter.
 */
#include "models/ChangeFixtureTypeProxyModel.h"

#include "zentavo_objects/FixtureTemplateNames.h"

void ChangeFixtureTypeProxyModel::setFixtureClass(int fixtureClass)
{
    if (fixtureClass == m_fixtureClass)
        return;
    m_fixtureClass = fixtureClass;
    invalidateFilter();
}

bool ChangeFixtureTypeProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_fixtureClass == -1)
        return false;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    // A row without a parent skips the class test and is left to the inherited rules.
    if (index.parent().isValid()) {
        const QVariant value = index.data(FixtureClassRole);
        // A row whose data holds no FixtureClass counts as class 0, so it passes this test only
        // while class 0 is set.
        const int fixtureClass = value.canConvert<FixtureClass>() ? int(value.value<FixtureClass>()) : 0;
        if (fixtureClass != m_fixtureClass)
            return false;
    }
    return AddFixtureProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}
