// Which module a Mirel copy reads and which modules a paste writes, from the selection of a
// project's adjustment items.

#include "mirel/tests/MirelTestProject.h"

#include "topology/PanelTopology.h"

#include <gtest/gtest.h>

namespace {

using namespace mirel_test;

constexpr quint64 NodeA = 0x1000;
constexpr quint64 NodeB = 0x2000;

class MirelCopyPasteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MirelModeCache::instance().clear();
        MirelAdjacencyManager::instance()->reset();
        addProjectObjects();
        // 4 columns x 2 rows: local module number 7 is column 3, row 1, index 3 + 1 x 4 = 7;
        // local number 1 is index 4, local number 2 is index 1.
        type = addTemplate(4, 2, 128, 64);
        a = addFixture({type, QPointF(0, 0), 0.0, 0, NodeA});
        b = addFixture({type, QPointF(128, 0), 0.0, 0, NodeB});
    }
    void TearDown() override
    {
        MirelAdjacencyManager::instance()->reset();
        MirelModeCache::instance().clear();
    }

    static qint32 moduleOf(quint32 fixture, qint32 local) { return 2252800 + qint32(fixture) * 256 + local; }
    std::vector<qint32> modulesOf(quint32 fixture, const std::vector<qint32> &locals) const
    {
        std::vector<qint32> ids;
        for (qint32 local : locals)
            ids.push_back(moduleOf(fixture, local));
        return ids;
    }

    object_test::ProjectTestDatabase database{mirelArrays()};
    PanelTopology topology;
    MirelInterface mirel{&topology};
    ChangeDispatch dispatch{&mirel};
    Archive::ObjectId type = 0;
    quint32 a = 0;
    quint32 b = 0;
};

TEST_F(MirelCopyPasteTest, CopiesTheOneSelectedModule)
{
    select(a, {moduleOf(a, 7)});
    QString error;
    const std::optional<MirelCopySource> source = mirel.copyParameters(error);
    ASSERT_TRUE(source) << error.toStdString();
    EXPECT_EQ(source->nodeAddress, NodeA);
    std::vector<PID> expected;
    for (quint16 id = 520; id <= 545; ++id)
        expected.emplace_back(id, 7);
    EXPECT_EQ(std::vector<PID>(source->pids.begin(), source->pids.end()), expected);
    EXPECT_TRUE(error.isEmpty());

    // An earlier fixture whose entry is empty does not count; whole-panel mode changes nothing.
    select(a, {});
    select(b, {moduleOf(b, 2)});
    mirel.setAdjustmentMode(2);
    const auto other = mirel.copyParameters(error);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->nodeAddress, NodeB);
    EXPECT_EQ(other->pids.begin()->instance, 1);
}

TEST_F(MirelCopyPasteTest, RefusesAnythingButOneModule)
{
    struct Case
    {
        std::vector<qint32> onA;
        std::vector<qint32> onB;
    };
    const QString single = QStringLiteral("Can only copy MIREL settings from a single module");
    for (const Case &c : std::vector<Case>{{{}, {}}, {{1, 2}, {}}, {{1}, {3}}, {{}, {0, 7}}}) {
        select(a, modulesOf(a, c.onA));
        select(b, modulesOf(b, c.onB));
        QString error;
        EXPECT_FALSE(mirel.copyParameters(error)) << c.onA.size() << " + " << c.onB.size();
        EXPECT_EQ(error, single);
    }
    // The fixture deleted before the selection followed: refused, and left out of the paste.
    select(a, {});
    select(b, {moduleOf(b, 3)});
    removeObject(FIXTURE_ARRAY_ID, b);
    QString error;
    EXPECT_FALSE(mirel.copyParameters(error));
    EXPECT_EQ(error, QStringLiteral("Fixture missing"));
    EXPECT_EQ(mirel.pasteParameters(), (MirelPasteTargets{{NodeA, {}}}));
}

TEST_F(MirelCopyPasteTest, PastesOntoTheSelectedModulesOfEveryFixture)
{
    select(a, {moduleOf(a, 0), moduleOf(a, 1), moduleOf(a, 7)});
    select(b, {moduleOf(b, 2)});
    EXPECT_EQ(mirel.pasteParameters(), (MirelPasteTargets{{NodeA, {0, 4, 7}}, {NodeB, {1}}}));
    // A fixture with nothing selected stays listed with an empty list.
    select(b, {});
    EXPECT_EQ(mirel.pasteParameters(), (MirelPasteTargets{{NodeA, {0, 4, 7}}, {NodeB, {}}}));
    EXPECT_EQ(MirelInterface::copyParameterIds().size(), 26u);
}

} // namespace
