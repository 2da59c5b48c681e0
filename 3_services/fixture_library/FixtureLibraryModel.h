#pragma once
// The library view: each panel type once, from the pack that wins it (a valid preference, else
// the first pack of the order that lists it).

#include "fixture_library/AllPacksFilterModel.h"

class FixtureLibraryData;

class FixtureLibraryModel : public AllPacksFilterModel
{
    Q_OBJECT

public:
    FixtureLibraryModel(AllFixPacksModel *source, const FixtureLibraryData &data);

protected:
    bool acceptsFixture(const FixTemplateKey &key, const FixturePack::Id &packId,
                        FixtureClass fixtureClass) const override;

private:
    const FixtureLibraryData &m_data;
};
