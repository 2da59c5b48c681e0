#include "topology/LomexMacRemapper.h"

#include "zentavo_objects/DorskFixture.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace lomex_remapper_test {

constexpr FixTemplateKey panelKey{1, 1, 0x0ca1};
constexpr FixTemplateKey otherKey{2, 1, 0x0ca1};

// A node address of the card family: the prefix, then the last three MAC bytes, then the sub slot.
constexpr quint64 lomex(quint32 lowBytes, quint16 subSlot = 0)
{
    return (quint64(receiverCardOui) << 24 | lowBytes) << 16 | subSlot;
}

class LomexMacRemapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->key = panelKey;
        templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
    }

    quint32 addFixture(quint64 address)
    {
        auto fixture = std::make_unique<Fixture>(templateId);
        fixture->nodeAddress = address;
        return database.add(FIXTURE_ARRAY_ID, std::move(fixture));
    }
    quint64 addressOf(quint32 fixtureId) const
    {
        return Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>()->nodeAddress;
    }
    // Adds panels as the application object reports them, lets the queued repair run and hands
    // the resulting fixture change back, as the application object would.
    void addPanels(std::initializer_list<std::pair<quint64, FixTemplateKey>> panels)
    {
        std::map<quint32, std::shared_ptr<const Fixture>> before;
        for (quint32 id = 0; id < 8; ++id) {
            if (const auto fixture = Archive::getObject(FIXTURE_ARRAY_ID, id).shareAs<Fixture>())
                before[id] = fixture;
        }
        Archive::ArrayChange<Panel> change;
        for (const auto &[address, key] : panels)
            change.added.push_back(std::make_shared<Panel>(NodeAddress(address), key));
        remapper.applyPanelChanges(change);
        QCoreApplication::processEvents();
        Archive::ArrayChange<Fixture> fixtures;
        for (const auto &[id, old] : before) {
            const auto now = Archive::getObject(FIXTURE_ARRAY_ID, id).shareAs<Fixture>();
            if (now && now != old)
                fixtures.changed.push_back({id, old, now});
        }
        remapper.applyFixtureChanges(fixtures);
    }

    object_test::ProjectTestDatabase database;
    quint32 templateId = 0;
    LomexMacRemapper remapper;
};

TEST_F(LomexMacRemapperTest, OldRangeFixtureFollowsItsCard)
{
    const quint32 fixture = addFixture(lomex(0x14abcd));
    remapper.rebuildIndex();
    addPanels({{lomex(0x17abcd), panelKey}});
    EXPECT_EQ(addressOf(fixture), lomex(0x17abcd));
    EXPECT_EQ(remapper.fixturesByAddress().count(NodeAddress(lomex(0x14abcd))), 0u);
    EXPECT_EQ(remapper.fixturesByAddress().at(NodeAddress(lomex(0x17abcd))), fixture);
}

TEST_F(LomexMacRemapperTest, OldRangeAddresses)
{
    struct Case
    {
        quint64 address;
        std::optional<quint64> old;
    };
    const Case cases[] = {
        {lomex(0x180001, 3), lomex(0x150001, 3)},
        {lomex(0x170000), lomex(0x140000)},
        {lomex(0x18ffff, 0xffff), lomex(0x15ffff, 0xffff)},
        {lomex(0x16ffff), std::nullopt},
        {lomex(0x190000), std::nullopt},
        {lomex(0x140000), std::nullopt},
        {(0x001a2cull << 24 | 0x17abcd) << 16, std::nullopt}, // another prefix
        {0, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto old = LomexMacRemapper::oldRangeAddress(NodeAddress(c.address));
        ASSERT_EQ(old.has_value(), c.old.has_value()) << NodeAddress(c.address).toString().toStdString();
        if (old) {
            EXPECT_EQ(old->value, *c.old);
        }
    }
}

TEST_F(LomexMacRemapperTest, MismatchesAndChangedPanelsAreLeftAlone)
{
    const quint32 kept = addFixture(lomex(0x14abcd));
    const quint32 sub = addFixture(lomex(0x150001, 3));
    remapper.rebuildIndex();
    addPanels({{lomex(0x17abcd), otherKey}, {lomex(0x16abcd), panelKey}, {lomex(0x180001, 2), panelKey}});
    EXPECT_EQ(addressOf(kept), lomex(0x14abcd));
    EXPECT_EQ(addressOf(sub), lomex(0x150001, 3));

    // A panel whose address changed into the new range is not an addition.
    Archive::ArrayChange<Panel> change;
    change.changed.push_back({0, std::make_shared<Panel>(NodeAddress(lomex(0x14abcd)), panelKey),
                              std::make_shared<Panel>(NodeAddress(lomex(0x17abcd)), panelKey)});
    remapper.applyPanelChanges(change);
    QCoreApplication::processEvents();
    EXPECT_EQ(addressOf(kept), lomex(0x14abcd));

    addPanels({{lomex(0x180001, 3), panelKey}});
    EXPECT_EQ(addressOf(sub), lomex(0x180001, 3));
}

TEST_F(LomexMacRemapperTest, IndexSkipsZeroAndDistributionUnitsAndKeepsTheLastOfDuplicates)
{
    addFixture(0);
    auto unit = std::make_unique<DorskFixture>(templateId);
    unit->nodeAddress = lomex(0x14aaaa);
    database.add(FIXTURE_ARRAY_ID, std::move(unit));
    const quint32 first = addFixture(lomex(0x14bbbb));
    const quint32 second = addFixture(lomex(0x14bbbb));
    remapper.rebuildIndex();
    EXPECT_EQ(remapper.fixturesByAddress().size(), 1u);
    EXPECT_EQ(remapper.fixturesByAddress().at(NodeAddress(lomex(0x14bbbb))), second);

    addPanels({{lomex(0x17bbbb), panelKey}});
    EXPECT_EQ(addressOf(second), lomex(0x17bbbb));
    EXPECT_EQ(addressOf(first), lomex(0x14bbbb));

    Archive::ArrayChange<Fixture> removal;
    removal.removed.push_back(Archive::getObject(FIXTURE_ARRAY_ID, second).shareAs<Fixture>());
    remapper.applyFixtureChanges(removal);
    EXPECT_TRUE(remapper.fixturesByAddress().empty());
    remapper.reset();
    EXPECT_TRUE(remapper.fixturesByAddress().empty());
}

TEST_F(LomexMacRemapperTest, MissingFixtureOrTemplateIsSkipped)
{
    const quint32 gone = addFixture(lomex(0x14cccc));
    auto orphan = std::make_unique<Fixture>(77);
    orphan->nodeAddress = lomex(0x14dddd);
    const quint32 orphanId = database.add(FIXTURE_ARRAY_ID, std::move(orphan));
    remapper.rebuildIndex();
    {
        Archive::EditTransaction transaction(database.id());
        Archive::removeObject(FIXTURE_ARRAY_ID, Archive::getObject(FIXTURE_ARRAY_ID, gone));
        transaction.commit();
    }
    addPanels({{lomex(0x17cccc), panelKey}, {lomex(0x17dddd), panelKey}});
    EXPECT_EQ(addressOf(orphanId), lomex(0x14dddd));
}

} // namespace lomex_remapper_test
