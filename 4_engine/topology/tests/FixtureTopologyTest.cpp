#include "topology/FixtureTopology.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fixture_topology_test {

constexpr quint32 None = FixtureTopology::NoFixture;
constexpr quint8 Main = FixtureTopology::MainLink;
constexpr FixTemplateKey panelKey{1, 1, 0x0ca1};
constexpr FixTemplateKey rootKey{2, 1, 0x0ca1};

using Links = std::map<quint8, quint32>;

std::string text(const std::list<quint32> &ids)
{
    std::ostringstream out;
    for (quint32 id : ids)
        out << (out.tellp() ? " " : "") << id;
    return out.str();
}

std::string text(const boost::dynamic_bitset<> &bits)
{
    std::ostringstream out;
    for (size_t i = bits.find_first(); i != boost::dynamic_bitset<>::npos; i = bits.find_next(i))
        out << (out.tellp() ? " " : "") << i;
    return out.str();
}

// "{root port: ids}" per string, in order.
std::string text(const QList<FixtureString> &strings)
{
    std::ostringstream out;
    for (const FixtureString &s : strings) {
        out << "{";
        if (s.rootFixture == None)
            out << "- -:";
        else
            out << s.rootFixture << " " << int(s.port) << ":";
        for (const FixtureInfo &info : s.fixtures)
            out << " " << info.fixtureId;
        out << "}";
    }
    return out.str();
}

// A project with a panel template (no ports) and a root node template of four ports; fixtures are
// committed to the project and their changes handed to the topology as the application would.
class FixtureTopologyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto panel = std::make_unique<FixtureTemplate>();
        panel->key = panelKey;
        panelTemplate = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(panel));
        auto root = std::make_unique<FixtureTemplate>();
        root->key = rootKey;
        root->fixtureClass = FixtureClass::RootNode;
        root->portCount = 4;
        rootTemplate = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(root));
    }

    std::shared_ptr<const Fixture> committed(quint32 id)
    {
        return Archive::getObject(FIXTURE_ARRAY_ID, id).shareAs<Fixture>();
    }

    // Commits the fixtures, then hands them over in one change set.
    void add(const std::vector<std::tuple<quint32, quint32, Links>> &fixtures)
    {
        Archive::ArrayChange<Fixture> change;
        for (const auto &[id, templateId, links] : fixtures) {
            auto fixture = std::make_unique<Fixture>(templateId);
            fixture->links = links;
            fixture->nodeAddress = 0x1000 + id;
            database.add(FIXTURE_ARRAY_ID, std::move(fixture), id);
            change.added.push_back(committed(id));
        }
        topology.applyFixtureChanges(change);
    }

    // Commits new links of fixtures and hands over the change pairs.
    void relink(const std::vector<std::pair<quint32, Links>> &fixtures)
    {
        Archive::ArrayChange<Fixture> change;
        std::vector<std::shared_ptr<const Fixture>> before;
        for (const auto &entry : fixtures)
            before.push_back(committed(entry.first));
        {
            Archive::EditTransaction transaction;
            for (const auto &[id, links] : fixtures)
                Archive::editObject(FIXTURE_ARRAY_ID, id).as<Fixture>()->links = links;
            transaction.commit();
        }
        for (size_t i = 0; i < fixtures.size(); ++i)
            change.changed.push_back({fixtures[i].first, before[i], committed(fixtures[i].first)});
        topology.applyFixtureChanges(change);
    }

    void remove(quint32 id)
    {
        Archive::ArrayChange<Fixture> change;
        change.removed.push_back(committed(id));
        {
            Archive::EditTransaction transaction;
            Archive::removeObject(FIXTURE_ARRAY_ID, Archive::getObject(FIXTURE_ARRAY_ID, id));
            transaction.commit();
        }
        topology.applyFixtureChanges(change);
    }

    object_test::ProjectTestDatabase database;
    quint32 panelTemplate = 0;
    quint32 rootTemplate = 0;
    FixtureTopology topology{nullptr};
};

TEST_F(FixtureTopologyTest, AFixtureWithoutLinksIsAStringOfItsOwn)
{
    add({{7, panelTemplate, {}}});
    EXPECT_EQ(topology.upstreamLink(7), FixtureTopology::LinkPoint(None, 0xFF));
    EXPECT_EQ(topology.feedingPort(7), FixtureTopology::LinkPoint(None, 0xFF));
    EXPECT_EQ(topology.positionInString(7), 0u);
    EXPECT_EQ(topology.chainOffset(7), 0);
    EXPECT_EQ(topology.downstreamFixture(7, Main), None);
    EXPECT_EQ(text(topology.string(7, Main, true)), "7");
    EXPECT_EQ(text(topology.stringFixtures(7, false)), "7");
    EXPECT_EQ(text(topology.path(7, 7)), "7");
    EXPECT_TRUE(topology.isDownstream(7, 3, 7));
    EXPECT_EQ(text(topology.strings()), "{- -: 7}");
    const QList<FixtureString> strings = topology.strings();
    ASSERT_EQ(strings.size(), 1);
    const FixtureInfo &info = strings[0].fixtures[0];
    EXPECT_EQ(info.templateKey, panelKey);
    EXPECT_EQ(info.fixtureClass, 0u);
    EXPECT_EQ(info.nodeAddress, 0x1007u);
    EXPECT_EQ(info.linkPointCount, 1u);
}

TEST_F(FixtureTopologyTest, ARootNodeFeedsAChainThroughAPort)
{
    // R (1) feeds A (2) on port 0, A feeds B (3), B feeds C (4), all added in one change.
    const quint32 R = 1, A = 2, B = 3, C = 4;
    add({{C, panelTemplate, {}},
         {R, rootTemplate, {{0, A}}},
         {B, panelTemplate, {{Main, C}}},
         {A, panelTemplate, {{Main, B}}}});

    EXPECT_EQ(topology.downstreamFixture(R, 0), A);
    EXPECT_EQ(topology.downstreamFixture(R, Main), None) << "255 asks for the main link only";
    EXPECT_EQ(topology.upstreamLink(A), FixtureTopology::LinkPoint(R, 0));
    EXPECT_EQ(topology.upstreamLink(C), FixtureTopology::LinkPoint(B, Main));
    EXPECT_EQ(topology.feedingPort(C), FixtureTopology::LinkPoint(R, 0));
    EXPECT_EQ(topology.positionInString(A), 0u);
    EXPECT_EQ(topology.positionInString(B), 1u);
    EXPECT_EQ(topology.positionInString(C), 2u);
    EXPECT_EQ(topology.chainOffset(A), 0) << "fed at a port";
    EXPECT_EQ(topology.chainOffset(C), 2);
    EXPECT_EQ(text(topology.string(B, Main, false)), "2 3 4");
    EXPECT_EQ(text(topology.string(B, Main, true)), "1 2 3 4");
    EXPECT_EQ(text(topology.string(R, 0, false)), "1 2 3 4");
    EXPECT_EQ(text(topology.string(R, 1, false)), "1") << "nothing on port 1";
    EXPECT_EQ(text(topology.stringFixtures(C, false)), "2 3 4");
    EXPECT_EQ(text(topology.stringFixtures(C, true)), "1 2 3 4");
    EXPECT_EQ(text(topology.path(A, C)), "2 3 4");
    EXPECT_EQ(text(topology.path(C, A)), "");
    EXPECT_TRUE(topology.isDownstream(R, 0, C));
    EXPECT_FALSE(topology.isDownstream(A, Main, R));
    EXPECT_FALSE(topology.isDownstream(R, 1, C));
    EXPECT_EQ(text(topology.portFixtures(R)), "2 3 4");
    EXPECT_EQ(text(topology.portFixtures(A)), "") << "a main link is not a port";
    // R's own main link feeds nothing: a string of its own besides the fed one.
    EXPECT_EQ(text(topology.strings()), "{- -: 1}{1 0: 1 2 3 4}");

    // B leaves: its links go, A's link to it with it; C is loose.
    remove(B);
    EXPECT_EQ(topology.downstreamFixture(A, Main), None);
    EXPECT_EQ(topology.upstreamLink(C), FixtureTopology::LinkPoint(None, 0xFF));
    // The strings follow the project, where the removal's command also unlinks A.
    relink({{A, {}}});
    EXPECT_EQ(text(topology.strings()), "{- -: 1}{1 0: 1 2}{- -: 4}");
}

TEST_F(FixtureTopologyTest, OnlyTheTemplatesLinkPointsAreSeen)
{
    // Four ports: link points 255, 0, 1, 2, 3; a target stored for 4 is not a link.
    add({{2, panelTemplate, {}},
         {3, panelTemplate, {}},
         {4, panelTemplate, {}},
         {5, panelTemplate, {}},
         {6, panelTemplate, {}},
         {1, rootTemplate, {{Main, 2}, {0, 3}, {3, 4}, {4, 5}}}});
    EXPECT_EQ(topology.downstreamFixture(1, Main), 2u);
    EXPECT_EQ(topology.downstreamFixture(1, 0), 3u);
    EXPECT_EQ(topology.downstreamFixture(1, 3), 4u);
    EXPECT_EQ(topology.downstreamFixture(1, 4), None);
    EXPECT_EQ(topology.upstreamLink(5), FixtureTopology::LinkPoint(None, 0xFF));
    EXPECT_EQ(text(topology.portFixtures(1)), "3 4");
    // A panel template has only its main link.
    relink({{6, {{0, 5}}}});
    EXPECT_EQ(topology.downstreamFixture(6, 0), None);
}

TEST_F(FixtureTopologyTest, ASecondFeederIsRefusedAndTheFirstKeepsItsLink)
{
    add({{1, panelTemplate, {{Main, 3}}}, {2, panelTemplate, {}}, {3, panelTemplate, {}}, {4, panelTemplate, {}}});
    // 2 now also targets 3: the table keeps 1 -> 3.
    relink({{2, {{Main, 3}}}});
    EXPECT_EQ(topology.upstreamLink(3), FixtureTopology::LinkPoint(1, Main));
    EXPECT_EQ(topology.downstreamFixture(2, Main), None);
    // 2 moves on to 4: only its own (refused) link is dropped, 1 keeps feeding 3.
    relink({{2, {{Main, 4}}}});
    EXPECT_EQ(topology.upstreamLink(3), FixtureTopology::LinkPoint(1, Main));
    EXPECT_EQ(topology.upstreamLink(4), FixtureTopology::LinkPoint(2, Main));

    // A link moving between fixtures in one change: the old one goes before the new one comes.
    relink({{1, {}}, {2, {{Main, 3}}}});
    EXPECT_EQ(topology.upstreamLink(3), FixtureTopology::LinkPoint(2, Main));
    EXPECT_EQ(topology.upstreamLink(4), FixtureTopology::LinkPoint(None, 0xFF));
    EXPECT_EQ(topology.links().size(), 1u);
}

TEST_F(FixtureTopologyTest, ClearEmptiesTheStringsUntilTheNextChange)
{
    add({{1, panelTemplate, {{Main, 2}}}, {2, panelTemplate, {}}});
    EXPECT_EQ(text(topology.strings()), "{- -: 1 2}");
    topology.clear();
    EXPECT_EQ(text(topology.strings()), "");
    EXPECT_EQ(topology.downstreamFixture(1, Main), None);
    // The next change sets the dirty flag again; a rebuild reads the whole project.
    topology.rebuild();
    EXPECT_EQ(text(topology.strings()), "{- -: 1 2}");
    EXPECT_EQ(topology.downstreamFixture(1, Main), 2u);
}

TEST_F(FixtureTopologyTest, ALoopOfLinksEndsEveryWalk)
{
    testing_support::LogCapture log;
    // A damaged project: 5 <-> 6 and 7 -> 8 -> 9 -> 7 feed each other round; R feeds 2 beside them.
    add({{1, rootTemplate, {{1, 2}}},
         {2, panelTemplate, {}},
         {5, panelTemplate, {{Main, 6}}},
         {6, panelTemplate, {{Main, 5}}},
         {7, panelTemplate, {{Main, 8}}},
         {8, panelTemplate, {{Main, 9}}},
         {9, panelTemplate, {{Main, 7}}}});
    EXPECT_EQ(topology.upstreamLink(5), FixtureTopology::LinkPoint(6, Main));

    EXPECT_EQ(text(topology.string(5, Main, true)), "5 6") << "each fixture once";
    EXPECT_EQ(text(topology.string(8, Main, false)), "8 9 7");
    EXPECT_EQ(text(topology.stringFixtures(9, true)), "7 8 9");
    EXPECT_EQ(text(topology.path(7, 2)), "");
    EXPECT_EQ(text(topology.path(7, 9)), "7 8 9");
    EXPECT_FALSE(topology.isDownstream(5, Main, 2));
    EXPECT_TRUE(topology.isDownstream(7, Main, 9));
    EXPECT_EQ(topology.feedingPort(8), FixtureTopology::LinkPoint(None, 0xFF));
    EXPECT_EQ(topology.positionInString(5), 1u);
    EXPECT_EQ(topology.positionInString(7), 2u);
    EXPECT_EQ(text(topology.portFixtures(1)), "2");
    // No fixture of a loop has a free main link: the loops list no string.
    EXPECT_EQ(text(topology.strings()), "{- -: 1}{1 1: 1 2}");
    size_t reports = 0;
    for (const std::string &line : log.lines())
        reports += line.find("close a loop") != std::string::npos;
    EXPECT_EQ(reports, 1u) << log.text();
}

TEST(FixtureTopologyWithoutProject, RebuildsAndListsNothing)
{
    FixtureTopology topology(nullptr);
    topology.rebuild();
    EXPECT_TRUE(topology.strings().isEmpty());
    EXPECT_EQ(topology.downstreamFixture(0, Main), None);
}

} // namespace fixture_topology_test
