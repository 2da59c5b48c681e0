/*
 * Lets a fixture row through only when its pack is the key's winner; m_data is asked on each call,
 * so no decision is stored here.
 */
#include "fixture_library/FixtureLibraryModel.h"

#include "fixture_library/internals/FixtureLibraryData.h"

FixtureLibraryModel::FixtureLibraryModel(AllFixPacksModel *source, const FixtureLibraryData &data)
    : AllPacksFilterModel(source), m_data(data)
{ }

bool FixtureLibraryModel::acceptsFixture(const FixTemplateKey &key, const FixturePack::Id &packId, FixtureClass) const
{
    const std::optional<FixturePack::Id> winner = m_data.winningPackOf(key);
    // A key that no pack wins is hidden altogether.
    return winner && *winner == packId;
}
