/*
 * Filters the two-level tree from the bottom up. Source rows are judged directly by the subclass's
 * acceptsFixture(), while manufacturer rows are looked up in a set collected beforehand by walking
 * all sources. That set must be current before the proxy filters top-level rows, which fixes the
 * order of the signal connections and of the steps in a rebuild.
 */
#include "fixture_library/AllPacksFilterModel.h"

#include "fixture_library/AllFixPacksModel.h"
#include "fixture_library/FixtureLibraryRoles.h"

#include "vortan_core/NaturalCompare.h"
#include "zentavo_objects/FixtureTemplateNames.h"

// The set isn't collected here: that would call acceptsFixture(), which is pure virtual until the
// subclass's constructor runs.
AllPacksFilterModel::AllPacksFilterModel(AllFixPacksModel *source) : QSortFilterProxyModel(source)
{
    setDynamicSortFilter(true);
    // Connected before the proxy's own handling of the source's reset, so the set is rebuilt
    // inside the reset the proxy runs anyway: one reset of this model per reset of the source.
    connect(source, &QAbstractItemModel::modelReset, this, [this] { collectVisibleManufacturers(); });
    setSourceModel(source);
    // A source row added or removed can change whether its manufacturer shows, which the proxy's
    // own row handling wouldn't notice.
    connect(source, &QAbstractItemModel::rowsInserted, this, &AllPacksFilterModel::rebuildVisibleManufacturers);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &AllPacksFilterModel::rebuildVisibleManufacturers);
    sort(0, Qt::AscendingOrder);
}

void AllPacksFilterModel::rebuildVisibleManufacturers()
{
    beginResetModel();
    collectVisibleManufacturers();
    // Has to follow the collecting, so that rows are filtered against the new set.
    invalidateFilter();
    endResetModel();
}

void AllPacksFilterModel::collectVisibleManufacturers()
{
    m_visibleManufacturers.clear();
    const QAbstractItemModel *source = sourceModel();
    for (int row = 0; row < source->rowCount(); ++row) {
        const QModelIndex manufacturer = source->index(row, 0);
        for (int child = 0; child < source->rowCount(manufacturer); ++child) {
            const QModelIndex fixture = source->index(child, 0, manufacturer);
            if (acceptsFixtureIndex(fixture)) {
                const QVariant key = fixture.data(FixTemplateKeyRole);
                m_visibleManufacturers.insert(key.canConvert<FixTemplateKey>()
                                                  ? key.value<FixTemplateKey>().manufacturerId
                                                  : FixTemplateKey().manufacturerId);
                // One accepted source is enough to show the manufacturer.
                break;
            }
        }
    }
}

// A value that is absent or of another type is replaced by a default, so acceptsFixture() is still
// asked about a source whose pack can't be found.
bool AllPacksFilterModel::acceptsFixtureIndex(const QModelIndex &sourceIndex) const
{
    const QVariant key = sourceIndex.data(FixTemplateKeyRole);
    const QVariant packId = sourceIndex.data(FixturePackIdRole);
    const QVariant fixtureClass = sourceIndex.data(FixtureClassRole);
    return acceptsFixture(
        key.userType() == qMetaTypeId<FixTemplateKey>() ? key.value<FixTemplateKey>() : FixTemplateKey(),
        packId.userType() == qMetaTypeId<FixturePack::Id>() ? packId.value<FixturePack::Id>() : FixturePack::Id(),
        fixtureClass.userType() == qMetaTypeId<FixtureClass>() ? fixtureClass.value<FixtureClass>() : FixtureClass(0));
}

bool AllPacksFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (sourceParent.isValid())
        return acceptsFixtureIndex(index);
    // A top-level row without a key of the exact type stays hidden.
    const QVariant key = index.data(FixTemplateKeyRole);
    return key.userType() == qMetaTypeId<FixTemplateKey>() &&
        m_visibleManufacturers.count(key.value<FixTemplateKey>().manufacturerId) != 0;
}

bool AllPacksFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Natural order puts "Panel 2" before "Panel 10". Equal names give false both ways, as a
    // strict ordering needs.
    return naturalCompare(left.data(sortRole()).toString(), right.data(sortRole()).toString(), true) < 0;
}
