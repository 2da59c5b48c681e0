#pragma once
// The panel types of one pack, in three columns: "Type", "Status" and "Config Version".

#include "fixture_library/AllPacksFilterModel.h"

class FixturePackContentModel : public AllPacksFilterModel
{
    Q_OBJECT

public:
    FixturePackContentModel(AllFixPacksModel *source, const FixturePack::Id &packId);

    const FixturePack::Id &packId() const { return m_packId; }

protected:
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;
    bool acceptsFixture(const FixTemplateKey &key, const FixturePack::Id &packId,
                        FixtureClass fixtureClass) const override;

private:
    const FixturePack::Id m_packId;
};
