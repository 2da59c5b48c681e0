#include "fixture_library/FixturePackContentModel.h"

#include "fixture_library/AllFixPacksModel.h"

FixturePackContentModel::FixturePackContentModel(AllFixPacksModel *source, const FixturePack::Id &packId)
    : AllPacksFilterModel(source), m_packId(packId)
{ }

bool FixturePackContentModel::filterAcceptsColumn(int sourceColumn, const QModelIndex &) const
{
    return sourceColumn == AllFixPacksModel::TypeColumn || sourceColumn == AllFixPacksModel::StatusColumn ||
        sourceColumn == AllFixPacksModel::ConfigVersionColumn;
}

bool FixturePackContentModel::acceptsFixture(const FixTemplateKey &, const FixturePack::Id &packId, FixtureClass) const
{
    return packId == m_packId;
}
