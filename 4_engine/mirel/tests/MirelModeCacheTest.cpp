// The mode cache on a project database: the id arithmetic of a small grid, the edge lists, the
// continuing seam of a neighbour, and the cache following the item array's changes.

#include "mirel/tests/MirelTestProject.h"

#include "testing/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace mirel_test;

class MirelModeCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        addProjectObjects();
        MirelModeCache::instance().clear();
    }
    void TearDown() override { MirelModeCache::instance().clear(); }

    MirelModeCache &cache = MirelModeCache::instance();
    object_test::ProjectTestDatabase database{mirelArrays()};
    MirelInterface mirel{nullptr};
    ChangeDispatch dispatch{&mirel};
};

std::string idsText(const std::vector<qint32> &ids)
{
    std::string text;
    for (qint32 id : ids)
        text += (text.empty() ? "" : " ") + std::to_string(id);
    return text;
}

TEST_F(MirelModeCacheTest, NumbersTheItemsOfATwoByOneGrid)
{
    const auto type = addTemplate(2, 1, 64, 32);
    addFixture({type}); // fixture 0, so that f below is not 0
    const quint32 f = addFixture({type, QPointF(64, 0)});
    ASSERT_EQ(f, 1u);
    const MirelModeCache::Entry &entry = cache.entry(f);
    ASSERT_EQ(entry.seams.size(), 7u);
    ASSERT_EQ(entry.modules.size(), 2u);
    EXPECT_EQ(entry.columns, 2);
    EXPECT_EQ(entry.rows, 1);
    // (column, row, id - f x 1024, index, vertical, edge) of each seam in list order.
    const std::vector<std::array<int, 6>> seams{{0, 0, 0, 0, 1, 1}, {1, 0, 1, 1, 1, 0}, {2, 0, 2, 2, 1, 1},
                                                {0, 0, 3, 0, 0, 1}, {0, 1, 4, 2, 0, 1}, {1, 0, 5, 1, 0, 1},
                                                {1, 1, 6, 3, 0, 1}};
    for (size_t k = 0; k < seams.size(); ++k) {
        const MirelModeCache::SeamInfo &s = entry.seams[k];
        EXPECT_EQ((std::array<int, 6>{s.column, s.row, s.id - qint32(f) * 1024, s.index, s.vertical, s.edge}), seams[k])
            << k;
        EXPECT_EQ(s.enabled, 1);
    }
    EXPECT_EQ(entry.modules[1].id, 2252800 + 256 + 1);
    EXPECT_EQ(entry.modules[1].index, 1);
    EXPECT_EQ(entry.fixtureItem.id, 2816000 + 1);

    const qint32 base = qint32(f) * 1024;
    struct ItemCase
    {
        qint32 column, row;
        bool vertical;
        quint32 mask;
        qint32 expected;
    };
    for (const ItemCase &c : std::vector<ItemCase>{{1, 0, false, 0x3C, base + 5},
                                                   {2, 0, true, 0x3C, base + 2},
                                                   {1, 0, true, 1, 2252800 + 256 + 1},
                                                   {1, 0, false, 1, 2252800 + 256 + 1},
                                                   {1, 0, false, 0x3D, base + 1},
                                                   {1, 0, false, 2, 5}})
        EXPECT_EQ(cache.itemId(f, c.column, c.row, c.vertical, c.mask), c.expected)
            << c.column << "," << c.row << " " << c.vertical << " " << c.mask;

    struct OffsetCase
    {
        qint32 dc, dr, id;
        quint32 mask;
        bool perpendicular;
        qint32 expected;
    };
    for (const OffsetCase &c :
         std::vector<OffsetCase>{{1, 0, base + 1, 0x3C, false, base + 2}, // vertical one to the right
                                 {1, 0, base + 2, 0x3C, false, -1}, // from the right outline
                                 {0, 0, base + 1, 0x3C, true, base + 5}, // vertical (1, 0) -> horizontal (1, 0)
                                 {0, 0, base + 2, 0x3C, true, -1}, // vertical (2, 0): no horizontal at column 2
                                 {0, 1, base + 3, 0x3C, false, base + 4}, // horizontal one down
                                 {0, 2, base + 3, 0x3C, false, -1},
                                 {1, 0, 2252800 + 256, 1, false, 2252800 + 257},
                                 {0, 1, 2252800 + 256, 1, false, -1},
                                 {0, 0, 2816001, 2, false, 0}})
        EXPECT_EQ(cache.offsetItem(c.dc, c.dr, f, c.id, c.mask, c.perpendicular), c.expected)
            << c.id << " by " << c.dc << "," << c.dr;
    // No entry: no grid, nothing to divide by.
    EXPECT_EQ(cache.offsetItem(0, 0, 7, 2252800 + 7 * 256, 1, false), -1);
    EXPECT_EQ(cache.offsetItem(0, 0, 7, 7 * 1024, 0x3C, false), -1);
    EXPECT_EQ(cache.offsetItem(0, 0, 7, 2816007, 2, false), -1);

    for (const qint32 id : {2816000 + 7, 2252800 + 7 * 256 + 3, 7 * 1024 + 3})
        EXPECT_EQ(MirelModeCache::fixtureOfItemId(id), 7) << id;

    // Unknown ids answer with the defaults.
    EXPECT_EQ(cache.seam(base + 9).enabled, 1);
    EXPECT_EQ(cache.seam(base + 9).visible, 1);
    EXPECT_FALSE(cache.hasSeam(base + 9));
    EXPECT_TRUE(cache.hasSeam(base + 6));
    EXPECT_EQ(cache.module(2252800 + 256 * 9).id, 0);
    EXPECT_TRUE(cache.entry(9).seams.empty());
}

TEST_F(MirelModeCacheTest, ListsTheSeamsOfEachEdge)
{
    const quint32 f = addFixture({addTemplate(2, 3, 64, 96)});
    struct EdgeCase
    {
        quint32 edges;
        std::vector<qint32> local;
    };
    // Vertical seams 0..8 (column boundary x 3 + row), horizontal 9..16 (9 + column x 4 + row).
    for (const EdgeCase &c : std::vector<EdgeCase>{
             {1, {9, 13}}, {2, {12, 16}}, {4, {0, 1, 2}}, {8, {6, 7, 8}}, {15, {0, 1, 2, 6, 7, 8, 9, 12, 13, 16}}}) {
        std::vector<qint32> expected;
        for (qint32 n : c.local)
            expected.push_back(qint32(f) * 1024 + n);
        std::vector<qint32> ids{-5}; // appended to
        cache.edgeSeamItems(ids, f, c.edges);
        ids.erase(ids.begin());
        EXPECT_EQ(idsText(ids), idsText(expected)) << c.edges;
    }
    std::vector<qint32> none;
    cache.edgeSeamItems(none, 99, 15);
    EXPECT_TRUE(none.empty());
}

TEST_F(MirelModeCacheTest, FindsTheContinuingSeamOfANeighbourWithTheSameGrid)
{
    const auto type = addTemplate(2, 1, 64, 32);
    const auto coarse = addTemplate(1, 1, 64, 32);
    const quint32 left = addFixture({type});
    const quint32 right = addFixture({type, QPointF(64, 0)});
    const quint32 other = addFixture({coarse, QPointF(0, 32)});
    edit<MirelAdjacentFixtures>(mirelAdjacentFixturesRef, [&](MirelAdjacentFixtures &a) {
        a.adjacency[left] = {{right, 8, 4}, {other, 2, 1}};
        a.adjacency[right] = {{left, 4, 8}};
    });
    // The right outline seam of the left fixture (vertical, column 2, row 0) continues as the
    // left outline seam of the right one (column 0).
    const qint64 found = cache.adjacentSeam(qint32(left) * 1024 + 2);
    EXPECT_EQ(found, qint64(quint64(right * 1024) << 32 | right));
    EXPECT_EQ(cache.adjacentSeam(qint32(right) * 1024 + 0), qint64(quint64(left * 1024 + 2) << 32 | left));
    // The bottom seams face a neighbour of another grid: the wanted column 1 row 1 is not there.
    EXPECT_EQ(cache.adjacentSeam(qint32(left) * 1024 + 6), -1);
    // Its bottom seam in column 0 continues as the coarse neighbour's top seam in column 0.
    EXPECT_EQ(cache.adjacentSeam(qint32(left) * 1024 + 4), qint64(quint64(other * 1024 + 2) << 32 | other));
    // An inside seam and a fixture without neighbours have none.
    EXPECT_EQ(cache.adjacentSeam(qint32(left) * 1024 + 1), -1);
    EXPECT_EQ(cache.adjacentSeam(qint32(other) * 1024 + 0), -1);
}

TEST_F(MirelModeCacheTest, FollowsTheItemArray)
{
    const auto type = addTemplate(2, 1, 64, 32);
    const quint32 f = addFixture({type});
    const qint32 base = qint32(f) * 1024;

    // Flags: selection copied into the lists, the item's enabled flag taken over.
    edit<MirelItems>(MIREL_ITEMS_ARRAY_ID, f, [&](MirelItems &items) {
        items.seams[1].selected = true;
        items.seams[3].highlighted = true;
        items.seams[3].enabled = false;
        items.modules[1].selected = true;
        items.panelItem.highlighted = true;
    });
    EXPECT_EQ(cache.selectedSeams().at(f).size(), 1u);
    EXPECT_EQ(cache.selectedSeams().at(f)[0].id, base + 1);
    EXPECT_EQ(cache.highlightedSeams().at(f)[0].id, base + 3);
    EXPECT_EQ(cache.seam(base + 3).enabled, 0);
    EXPECT_EQ(cache.selectedModules().at(f)[0].index, 1);
    EXPECT_EQ(cache.highlightedFixtures().at(f).size(), 1u);
    EXPECT_EQ(cache.selectedFixtures().count(f), 0u);
    // A fixture item neither selected nor highlighted has no key.
    edit<MirelItems>(MIREL_ITEMS_ARRAY_ID, f, [&](MirelItems &items) { items.panelItem.highlighted = false; });
    EXPECT_EQ(cache.highlightedFixtures().count(f), 0u);

    // A template change rebuilds the entry with the new grid (and drops the old selection).
    const auto wide = addTemplate(3, 1, 96, 32);
    edit<Fixture>(FIXTURE_ARRAY_ID, f, [&](Fixture &fixture) { fixture.templateId = wide; });
    edit<MirelItems>(MIREL_ITEMS_ARRAY_ID, f, [&](MirelItems &items) {
        const MirelItems rebuilt(f, wide, 3, 1);
        items.fixtureTemplateId = wide;
        items.seams = rebuilt.seams;
        items.modules = rebuilt.modules;
    });
    EXPECT_EQ(cache.entry(f).columns, 3);
    EXPECT_EQ(cache.entry(f).seams.size(), 10u);
    EXPECT_EQ(cache.selectedSeams().count(f), 0u);

    // Removed: no entry, empty lists under the key in each of the six maps.
    select(f, {base + 1});
    removeObject(MIREL_ITEMS_ARRAY_ID, f);
    EXPECT_TRUE(cache.entry(f).seams.empty());
    for (const auto *lists : {&cache.selectedSeams(), &cache.highlightedSeams()})
        ASSERT_TRUE(lists->count(f) && lists->at(f).empty());
    for (const auto *lists : {&cache.selectedModules(), &cache.highlightedModules(), &cache.selectedFixtures(),
                              &cache.highlightedFixtures()})
        ASSERT_TRUE(lists->count(f) && lists->at(f).empty());

    // Root nodes and sub-devices get no entry.
    for (const FixtureClass excluded : {FixtureClass::RootNode, FixtureClass::Subdevice}) {
        const quint32 id = addFixture({addTemplate(2, 1, 64, 32, excluded)});
        EXPECT_TRUE(cache.entry(id).seams.empty()) << int(excluded);
    }
    // A rebuild adds what is missing and keeps what is there.
    const quint32 late = addFixture({type, QPointF(500, 0), 0.0, 0, 0, true, false});
    addObject(MIREL_ITEMS_ARRAY_ID, std::make_unique<MirelItems>(late, type, 2, 1), late);
    EXPECT_EQ(cache.entry(late).seams.size(), 7u);
    cache.clear();
    cache.rebuild();
    EXPECT_EQ(cache.entry(late).seams.size(), 7u);
    EXPECT_TRUE(cache.entry(f).seams.empty());
}

TEST_F(MirelModeCacheTest, RefusesATemplateWhoseIdsWouldReachTheNextFixture)
{
    testing_support::LogCapture log;
    // 17 x 16 = 272 modules; (16 + 1) x 31 + 16 x 32 = 1039 seams.
    for (const auto &grid : {std::pair<quint16, quint16>{17, 16}, std::pair<quint16, quint16>{16, 31}}) {
        const auto type = addTemplate(grid.first, grid.second, 64, 64);
        // Items of a stored project that do not match the template.
        const quint32 f = addFixture({type, QPointF(), 0.0, 0, 0, true, false});
        addObject(MIREL_ITEMS_ARRAY_ID, std::make_unique<MirelItems>(f, type, 1, 1), f);
        EXPECT_TRUE(cache.entry(f).seams.empty()) << grid.first << "x" << grid.second;
        cache.rebuild();
        cache.rebuild();
        EXPECT_TRUE(cache.entry(f).seams.empty());
        size_t lines = 0;
        for (const std::string &line : log.lines())
            lines += line.find("fixture " + std::to_string(f) + " left out") != std::string::npos;
        EXPECT_EQ(lines, 1u) << log.text();
    }
    // 16 x 16 = 256 modules and 17 x 16 + 16 x 17 = 544 seams fit.
    const quint32 fits = addFixture({addTemplate(16, 16, 64, 64)});
    EXPECT_EQ(cache.entry(fits).modules.size(), 256u);
}

} // namespace
