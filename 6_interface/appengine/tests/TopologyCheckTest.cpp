/*
 * Tests how the project's fixture chains are compared with the device chains found on the network,
 * from the bare alignment up to the tool that schedules the comparison. One group of tests fills
 * `inputs` with hand-built chains and calls check(), which adds the lookup functions and runs the
 * comparison into three stores: links, associations and root node slots. The stores live as long
 * as the test object, so a second check() in one test meets what the first one left. Notices and
 * actions are reached through static calls, so both test classes clear the notices in TearDown().
 */
#include "EngineTesting.h"

#include "appengine/notifications/NotificationController.h"
#include "appengine/tools/AssociationCorrections.h"
#include "appengine/tools/FixtureTopologyCorrectionsTool.h"
#include "appengine/tools/RootNodeConfigurationCorrections.h"
#include "appengine/tools/TopologyCheck.h"
#include "appengine/tools/TopologyCorrections.h"

#include "topology/FixtureTopology.h"
#include "topology/PanelTopology.h"

#include "command_helpers/FixtureEditHelpers.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QAction>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

using namespace engine_testing;
using namespace TopologyCheck;

constexpr FixTemplateKey TypeA{1, 3, 0x1A2};
constexpr FixTemplateKey TypeB{2, 3, 0x1A2};
constexpr FixTemplateKey RootType{3, 3, 0x1A2};

// Node addresses of devices: MAC 0x0A0000 + n shifted, slot in the low 16 bits.
constexpr quint64 mac(quint32 n)
{
    // The cast comes before the shift because the result needs 36 bits: mac(1) is 0x0A0001 << 16 =
    // 0xA00010000, which a 32-bit shift would cut to 0x00010000. The low 16 bits stay zero, so a
    // test can OR a slot in, as mac(7) | 129 does.
    return quint64(0x0A0000u + n) << 16;
}

std::string runsText(const std::vector<Run> &runs)
{
    // Runs are written in the order align() returns them, so the expected strings pin the order
    // too. Each run gives start and count on the fixture side, then on the device side; -1 for
    // both marks a side that takes no part.
    std::ostringstream text;
    for (const Run &run : runs)
        text << (run.matched ? "M" : "U") << "(" << run.fixtureStart << "," << run.fixtureCount << ","
             << run.deviceStart << "," << run.deviceCount << ")";
    return text.str();
}

FixtureNode node(quint32 fixtureId, quint64 address, FixTemplateKey key = TypeA)
{
    return {fixtureId, key, address};
}

Device device(quint64 address, FixTemplateKey key = TypeA, quint32 fixtureClass = 0)
{
    return {address, key, fixtureClass};
}

TEST(TopologyAlignment, RunsFromTheEndsTowardsTheBeginnings)
{
    struct Row
    {
        const char *name;
        std::vector<quint64> fixtures;
        std::vector<quint64> devices;
        const char *runs;
    };
    // In the replaced row the walk first matches address 4 at index 3, then puts 8, 9 against 2, 3
    // into one unmatched run, and ends with address 1 at index 0. In the exchanged row device 2 is
    // set aside before 3 matches 3, and fixture 2 is left over afterwards.
    const std::vector<Row> rows = {
        {"both empty", {}, {}, "U(-1,-1,-1,-1)"},
        {"equal", {1, 2, 3}, {1, 2, 3}, "M(0,3,0,3)"},
        {"nothing in common", {1, 2}, {3, 4}, "U(0,2,0,2)"},
        {"two replaced in the middle", {1, 8, 9, 4}, {1, 2, 3, 4}, "M(3,1,3,1)U(1,2,1,2)M(0,1,0,1)"},
        // The walk keeps the device unmatched on a tie: the exchanged pair is a deletion and an
        // insertion, not a pair of equal runs.
        {"two exchanged", {1, 2, 3, 4}, {1, 3, 2, 4}, "M(3,1,3,1)U(-1,-1,2,1)M(2,1,1,1)U(1,1,-1,-1)M(0,1,0,1)"},
    };
    AlignmentTable table;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<FixtureNode> fixtures;
        // The number is both id and address, and the type is the same throughout. An equal type is
        // therefore not enough for a match: {1, 2} against {3, 4} stays unmatched.
        for (quint64 address : row.fixtures)
            fixtures.push_back(node(quint32(address), address));
        std::vector<Device> devices;
        for (quint64 address : row.devices)
            devices.push_back(device(address));
        const auto runs = align(fixtures, devices, table);
        EXPECT_EQ(runsText(runs), row.runs);
    }
}

// The check on hand-built chains: fixture ids 100 and up, unassociated fixtures at address 0.
class TopologyCheckTest : public EngineTest
{
protected:
    void TearDown() override
    {
        NotificationController::clearAll();
        EngineTest::TearDown();
    }

    // Associations are what the fixture chains say; root fixtures' port counts from the map.
    void check()
    {
        // Address 0 means unassociated and is kept out of the map. Entries of extraAssociations
        // are written last and win over a chain's entry for the same address.
        std::map<quint64, quint32> fixtureOf;
        for (const FixtureChain &chain : inputs.fixtureChains)
            for (const FixtureNode &fixture : chain.nodes)
                if (fixture.nodeAddress != 0)
                    fixtureOf[fixture.nodeAddress] = fixture.fixtureId;
        for (const auto &[address, fixtureId] : extraAssociations)
            fixtureOf[address] = fixtureId;
        // The map is captured by value because it is a local and the function stays in `inputs`
        // after check() returns. The next two lookups capture `this` and read the members at each
        // call.
        inputs.fixtureOfNode = [fixtureOf](quint64 address) {
            const auto found = fixtureOf.find(address);
            return found == fixtureOf.end() ? NoFixture : found->second;
        };
        // The key is the child fixture of the link. One without an entry hangs on MainLink, which
        // the expected link texts show as 255.
        inputs.upstreamLinkIndex = [this](quint32 fixtureId) {
            const auto found = upstreamLinks.find(fixtureId);
            return found == upstreamLinks.end() ? MainLink : found->second;
        };
        inputs.portCount = [this](quint32 fixtureId) -> quint16 {
            const auto found = portCounts.find(fixtureId);
            return found == portCounts.end() ? 0 : found->second;
        };
        // The stores are not emptied here: the row test relies on run() itself to drop the
        // proposals of an earlier check. reportedRoots is kept between calls, which lets a root be
        // reported once over several checks.
        run(inputs, {topology, association, rootNodes}, reportedRoots);
    }

    // The slot bits are shifted out and the MAC is printed in hex, so fixture 101 proposed for
    // mac(2) reads 101:a0002.
    std::string corrections() const
    {
        std::string text;
        for (const auto &[fixtureId, address] : association.corrections())
            text += (text.empty() ? "" : " ") + std::to_string(fixtureId) + ":" +
                QString::number(address >> 16, 16).toStdString();
        return text;
    }

    static std::string linksText(const TopologyCorrections::LinkSet &links)
    {
        std::string text;
        for (const FixtureLinkDef &link : links)
            text += (text.empty() ? "" : " ") + std::to_string(link.fixtureId) + "/" + std::to_string(link.linkPoint) +
                "/" + (link.targetId == NoFixture ? std::string("none") : std::to_string(link.targetId));
        return text;
    }

    Inputs inputs;
    std::map<quint32, quint8> upstreamLinks;
    std::map<quint32, quint16> portCounts;
    std::map<quint64, quint32> extraAssociations;
    std::set<quint32> reportedRoots;
    TopologyCorrections topology;
    AssociationCorrections association;
    RootNodeConfigurationCorrections rootNodes;
};

TEST_F(TopologyCheckTest, AssociationCorrectionsOfTheBestPair)
{
    struct Row
    {
        const char *name;
        std::vector<std::vector<FixtureNode>> fixtureChains;
        std::vector<std::vector<Device>> discoveredChains;
        const char *corrections;
    };
    // An unmatched run yields corrections when both sides have equally many entries with the same
    // types in order: 8, 9 against 2, 3 pairs 101 with mac(2) and 102 with mac(3). An exchanged
    // pair gives two runs with one empty side each, so nothing can be paired. One wrong type drops
    // the whole run, even 102, whose type would fit. Two equally good discovered chains propose
    // nothing. In the last row the shared mac(5) binds the discovered chain to fixtures 200 and
    // 201, so 100 and 101 get no proposal.
    const std::vector<Row> rows = {
        {"equal chains",
         {{node(100, mac(1)), node(101, mac(2)), node(102, mac(3))}},
         {{device(mac(1)), device(mac(2)), device(mac(3))}},
         ""},
        {"two panels replaced",
         {{node(100, mac(1)), node(101, mac(8)), node(102, mac(9)), node(103, mac(4))}},
         {{device(mac(1)), device(mac(2)), device(mac(3)), device(mac(4))}},
         "101:a0002 102:a0003"},
        {"unassociated chain of equal types",
         {{node(100, 0), node(101, 0, TypeB), node(102, 0)}},
         {{device(mac(1)), device(mac(2), TypeB), device(mac(3))}},
         "100:a0001 101:a0002 102:a0003"},
        {"an exchanged pair is an insertion and a deletion",
         {{node(100, mac(1)), node(101, mac(2)), node(102, mac(3)), node(103, mac(4))}},
         {{device(mac(1)), device(mac(3)), device(mac(2)), device(mac(4))}},
         ""},
        {"an unmatched run pairs two types",
         {{node(100, mac(1)), node(101, 0, TypeB), node(102, 0)}},
         {{device(mac(1)), device(mac(2)), device(mac(3))}},
         ""},
        {"chains of different length are not compared",
         {{node(100, 0), node(101, 0)}},
         {{device(mac(1)), device(mac(2)), device(mac(3))}},
         ""},
        {"two discovered chains tie",
         {{node(100, 0), node(101, 0)}},
         {{device(mac(1)), device(mac(2))}, {device(mac(5)), device(mac(6))}},
         ""},
        {"the discovered chain prefers another fixture chain",
         {{node(100, 0), node(101, mac(9))}, {node(200, mac(5)), node(201, 0)}},
         {{device(mac(5)), device(mac(6))}},
         "201:a0006"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        inputs = Inputs();
        for (const auto &nodes : row.fixtureChains)
            inputs.fixtureChains.push_back({NoFixture, 255, nodes});
        for (const auto &devices : row.discoveredChains)
            inputs.discoveredChains.push_back({devices});
        check();
        EXPECT_EQ(corrections(), row.corrections);
    }
}

TEST_F(TopologyCheckTest, ProjectLinksAgainstDiscoveredLinks)
{
    // 100 -> 101 -> 102 in the project; discovery finds 100 -> 102 -> 101.
    inputs.fixtureChains.push_back({NoFixture, 255, {node(100, mac(1)), node(101, mac(2)), node(102, mac(3))}});
    // A link between two unassociated fixtures is never proposed for clearing.
    inputs.fixtureChains.push_back({NoFixture, 255, {node(300, 0), node(301, 0)}});
    // The project links 100 to 101 and 101 to 102, discovery 100 to 102 and 102 to 101. No link is
    // common, so both old ones are to be removed and both found ones added.
    inputs.discoveredChains.push_back({{device(mac(1)), device(mac(3)), device(mac(2))}});
    check();
    EXPECT_EQ(linksText(topology.linksToRemove()), "100/255/101 101/255/102");
    EXPECT_EQ(linksText(topology.linksToAdd()), "100/255/102 102/255/101");
    EXPECT_TRUE(TopologyCorrections::correctTopologyAction()->isEnabled());

    // Confirmed links end in neither set; the same link at another link index in both.
    inputs = Inputs();
    inputs.fixtureChains.push_back({NoFixture, 255, {node(100, mac(1)), node(101, mac(2))}});
    inputs.discoveredChains.push_back({{device(mac(1)), device(mac(2))}});
    check();
    EXPECT_EQ(linksText(topology.linksToRemove()), "");
    EXPECT_EQ(linksText(topology.linksToAdd()), "");
    EXPECT_FALSE(TopologyCorrections::correctTopologyAction()->isEnabled());
    // Moves 101 to link index 0 in the project alone. The discovered chain still puts it on 255,
    // so the two fixtures agree but the link does not.
    upstreamLinks[101] = 0;
    check();
    EXPECT_EQ(linksText(topology.linksToRemove()), "100/0/101");
    EXPECT_EQ(linksText(topology.linksToAdd()), "100/255/101");
}

TEST_F(TopologyCheckTest, RootNodeSlotsExpectedAndDiscovered)
{
    // Root 50 with 2 ports (stride 128) at MAC 7: port 1 holds 60 and 61 in the project.
    portCounts[50] = 2;
    // The chain starts with the root itself, which takes no slot. Port 1 begins at slot 1 * 128 +
    // 1 = 129, so 60 is expected in slot 129 and 61 in slot 130.
    inputs.fixtureChains.push_back({50, 1, {node(50, mac(7), RootType), node(60, 0), node(61, 0, TypeB)}});
    // Discovery: the root, then a chain hanging from slot 129 (port 1) of another type order.
    inputs.discoveredChains.push_back({{device(mac(7), RootType, 1)}});
    // The MAC part equals the root's, which assigns these slot devices to fixture 50. Their types
    // are swapped against the project, so both slots differ.
    inputs.discoveredChains.push_back({{device(mac(7) | 129, TypeB), device(mac(7) | 130, TypeA)}});
    // A sub-fixture chain under a root node the project does not know (root -1).
    inputs.discoveredChains.push_back({{device(mac(9) | 1, TypeA)}});
    check();
    ASSERT_EQ(rootNodes.entries().size(), 1u);
    const RootNodeConfiguration &root = rootNodes.entries().at(50);
    EXPECT_TRUE(root.rootDiscovered);
    EXPECT_TRUE(root.expectedValid);
    // The arrays are indexed by slot - 1: slot 129 is at 128 and slot 130 at 129. Index 0 belongs
    // to port 0, where the project has nothing, so it keeps the blank key.
    EXPECT_EQ(root.expected[128], TypeA);
    EXPECT_EQ(root.expected[129], TypeB);
    EXPECT_EQ(root.discovered[128], TypeB);
    EXPECT_EQ(root.discovered[129], TypeA);
    EXPECT_EQ(root.expected[0], FixTemplateKey());
    EXPECT_TRUE(root.isMismatch());
    // The root's port link: discovered {50, 129 / 128 = 1, no fixture} as the slot device has none.
    EXPECT_EQ(linksText(topology.linksToAdd()), "50/1/none");
    EXPECT_TRUE(reportedRoots.empty());

    // A root whose template has no ports: its slots are not checked, and it is logged once.
    portCounts.clear();
    check();
    EXPECT_EQ(reportedRoots, std::set<quint32>{50});
    // The root itself was still found, so its entry remains, but without a port count its expected
    // slots are not valid and slot 129 gives no port link.
    ASSERT_EQ(rootNodes.entries().count(50), 1u);
    EXPECT_FALSE(rootNodes.entries().at(50).expectedValid);
    EXPECT_EQ(linksText(topology.linksToAdd()), "");
}

TEST_F(TopologyCheckTest, TheRootNodeStoreIgnoresSlotsOutsideTheRange)
{
    for (int slot : {0, 256, -1}) {
        rootNodes.setExpectedSubFixture(5, slot, TypeA);
        rootNodes.setDiscoveredSubFixture(5, slot, TypeA);
    }
    EXPECT_TRUE(rootNodes.entries().empty());
    rootNodes.setDiscoveredSubFixture(NoFixture, 3, TypeA);
    rootNodes.setRootNodeDiscovered(NoFixture);
    EXPECT_TRUE(rootNodes.entries().empty());
    // Slots 255 and 1 are the ends of the range and land at indexes 254 and 0. Both setters use
    // the same entry of root 5, hence the size of 1.
    rootNodes.setExpectedSubFixture(5, 255, TypeA);
    rootNodes.setDiscoveredSubFixture(5, 1, TypeB);
    ASSERT_EQ(rootNodes.entries().size(), 1u);
    EXPECT_EQ(rootNodes.entries().at(5).expected[254], TypeA);
    EXPECT_EQ(rootNodes.entries().at(5).discovered[0], TypeB);
    // Found, but the project expects only incomplete keys: no mismatch.
    rootNodes.setExpectedSubFixture(6, 1, FixTemplateKey(0xFF, 3, 0x1A2));
    rootNodes.setRootNodeDiscovered(6);
    EXPECT_FALSE(rootNodes.entries().at(6).isMismatch());
}

TEST_F(TopologyCheckTest, OneNoticeFollowsTheFirstChangeOfABurst)
{
    QAction *action = RootNodeConfigurationCorrections::configureRootNodesAction();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text().toStdString(), "Configure Root Nodes");
    EXPECT_EQ(action->statusTip().toStdString(), "Configure all root nodes that don't match the topology");
    EXPECT_FALSE(action->isEnabled());

    // Clearing an already empty store still counts as a change and starts the timer.
    rootNodes.clear();
    // Started by the first change, at most its 5 s (how much of it is left depends on the machine).
    const int firstRemaining = rootNodes.updateRemainingMs();
    EXPECT_GT(firstRemaining, 20);
    EXPECT_LE(firstRemaining, 5000);
    QTest::qWait(30);
    // Later changes of the burst do not restart the timer.
    rootNodes.setExpectedSubFixture(5, 1, TypeA);
    rootNodes.setDiscoveredSubFixture(5, 1, TypeB);
    rootNodes.setRootNodeDiscovered(5);
    rootNodes.setExpectedSubFixture(6, 1, TypeA);
    rootNodes.setDiscoveredSubFixture(6, 1, TypeB);
    rootNodes.setRootNodeDiscovered(6);
    // After the wait of 30 ms the remaining time must have dropped by more than 20 ms: from 5000
    // to about 4970, against a limit of 4980. A restarted timer would show nearly 5000 again.
    EXPECT_LT(rootNodes.updateRemainingMs(), firstRemaining - 20);

    // Two mismatching roots, one notice.
    rootNodes.updateActions();
    EXPECT_TRUE(action->isEnabled());
    const auto notice = NotificationController::notification(RootNodeConfigurationCorrections::notificationId());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text().toStdString(),
              "The configuration of some discovered root nodes doesn't match the fixture topology.");
    EXPECT_EQ(notice->action, action);
    EXPECT_EQ(notice->level, 1);
    EXPECT_EQ(notice->flags, 1u);
    rootNodes.updateActions();
    EXPECT_EQ(NotificationController::notification(RootNodeConfigurationCorrections::notificationId()), notice);

    // Once they agree, the notice goes and the action is disabled.
    rootNodes.setDiscoveredSubFixture(5, 1, TypeA);
    rootNodes.setDiscoveredSubFixture(6, 1, TypeA);
    rootNodes.updateActions();
    EXPECT_FALSE(action->isEnabled());
    EXPECT_FALSE(NotificationController::contains(RootNodeConfigurationCorrections::notificationId()));
}

TEST_F(TopologyCheckTest, ConfigureRootNodesHandsTheRootsToTheHook)
{
    // Fixture `root` exists in the project, while 2100 is an id without a fixture. Both get a
    // mismatch below, but the hook must receive the existing one alone.
    const quint32 root = smallProject().fixtures.at(5);
    const quint32 gone = 2100;
    command_test::commitEdit([&] { Archive::editObject(FIXTURE_ARRAY_ID, root).as<Fixture>()->nodeAddress = mac(7); });
    std::vector<std::vector<quint32>> handed;
    // The size of the bit vector is its range of ids, 2200 here, while iterating it yields the ids
    // that are set. The hook refers to the local `handed`, so it is reset to null before the test
    // ends.
    RootNodeConfigurationCorrections::setRefreshPanels([&](const Bitvector &fixtureIds) {
        handed.emplace_back(fixtureIds.begin(), fixtureIds.end());
        EXPECT_EQ(fixtureIds.size(), 2200u);
    });
    for (quint32 fixtureId : {root, gone}) {
        rootNodes.setExpectedSubFixture(fixtureId, 1, TypeA);
        rootNodes.setDiscoveredSubFixture(fixtureId, 1, TypeB);
        rootNodes.setRootNodeDiscovered(fixtureId);
    }
    rootNodes.updateActions();
    ASSERT_TRUE(NotificationController::contains(RootNodeConfigurationCorrections::notificationId()));
    RootNodeConfigurationCorrections::configureRootNodesAction()->trigger();
    RootNodeConfigurationCorrections::setRefreshPanels(nullptr);
    EXPECT_EQ(handed, (std::vector<std::vector<quint32>>{{root}}));
    // Triggering removes the notice, but the mismatches are still in the store, so the action
    // stays enabled. The single undo step is the edit of nodeAddress above; configuring adds none.
    EXPECT_FALSE(NotificationController::contains(RootNodeConfigurationCorrections::notificationId()));
    EXPECT_TRUE(RootNodeConfigurationCorrections::configureRootNodesAction()->isEnabled());
    EXPECT_EQ(harness.stack().count(), 1);
}

class CorrectionsToolTest : public EngineTest
{
protected:
    void TearDown() override
    {
        NotificationController::clearAll();
        EngineTest::TearDown();
    }
    // Delivers the timer event at once, so no test waits for the real interval. A check must be
    // pending, as otherwise checkTimerId() is -1.
    void fireCheck()
    {
        QTimerEvent event(tool.checkTimerId());
        QCoreApplication::sendEvent(&tool, &event);
    }

    // Declaration order matters: `fixtures` takes a pointer to `panels`, and `tool` takes pointers
    // to both, so they are built in this order and destroyed in reverse.
    PanelTopology panels;
    FixtureTopology fixtures{&panels};
    FixtureTopologyCorrectionsTool tool{&fixtures, &panels};
};

TEST_F(CorrectionsToolTest, ABurstOfChangesCausesOneCheck)
{
    QSignalSpy checks(&tool, &FixtureTopologyCorrectionsTool::topologyErrorsChanged);
    EXPECT_EQ(tool.checkTimerId(), -1);
    for (int change = 0; change < 10; ++change)
        emit panels.changed();
    const int timerId = tool.checkTimerId();
    EXPECT_GT(timerId, 0);
    // Another timer's event is not the check.
    QTimerEvent other(timerId + 1000);
    QCoreApplication::sendEvent(&tool, &other);
    EXPECT_EQ(checks.count(), 0);
    fireCheck();
    EXPECT_EQ(checks.count(), 1);
    EXPECT_EQ(tool.checkTimerId(), -1);
}

TEST_F(CorrectionsToolTest, RemovedFixturesLoseTheirCorrectionsAtOnce)
{
    tool.associationCorrections().addCorrection(smallProject().fixtures.at(0), mac(1));
    tool.associationCorrections().addCorrection(smallProject().fixtures.at(1), mac(2));
    Archive::ArrayChange<Fixture> changes;
    changes.removed.push_back(Archive::getObject(FIXTURE_ARRAY_ID, smallProject().fixtures.at(0)).shareAs<Fixture>());
    // The correction of the removed fixture goes within this call, before a check has run, and the
    // other one stays. The removal also schedules a check, which shows in the timer id.
    tool.fixturesRemoved(changes);
    EXPECT_EQ(tool.associationCorrections().corrections().size(), 1u);
    EXPECT_NE(tool.checkTimerId(), -1);

    // The project's own wiring and an empty network: the check runs over the real topologies.
    fixtures.rebuild();
    // No devices were discovered, so the check leaves no ground for the remaining correction and
    // it goes too.
    fireCheck();
    EXPECT_FALSE(tool.associationCorrections().hasCorrections());
    tool.clearCorrections();
    EXPECT_TRUE(tool.topologyCorrections().linksToRemove().empty());
}

} // namespace
