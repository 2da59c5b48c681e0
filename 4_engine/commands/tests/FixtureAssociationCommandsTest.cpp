/*
 * Runs the commands that bind fixtures to node addresses and unbind them again, and checks the
 * resulting addresses, links and groups. Each row commits its own wiring and bindings to a fresh
 * small project; the harness then runs, undoes and redoes the command, and the row's predicate
 * reads the committed objects back. A binding is held twice, in the fixture's nodeAddress and in
 * the usage tracker, so both have to change together. Fixtures chained behind a root node get the
 * root's address with a slot number in its low bits, and address 0 means unbound.
 */
#include "commands/FixtureAssociationCommands.h"
#include "command_helpers/FixtureEditHelpers.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace association_test {
namespace {

using namespace command_test;

using Existing = AssociateFixturesCommand::ExistingFixture;
using New = AssociateFixturesCommand::NewFixture;
using Inputs = std::list<AssociateFixturesCommand::Input>;

// The low 16 bits are zero, so a slot can be ORed in without disturbing the rest: slot 65 gives an
// address ending in 0041.
constexpr quint64 RootAddress = 0x0000'A1B2'C3D4'0000;
constexpr quint64 PanelAddress = 0x0000'0102'0304'0000;

// Reads the committed fixture and dereferences it unchecked, so the id must exist.
quint64 addressOf(quint32 id)
{
    return Archive::getObject(FIXTURE_ARRAY_ID, id).as<Fixture>()->nodeAddress;
}

// Binds the fixture to the address (fixture and tracker), committed.
void bind(quint32 id, quint64 address)
{
    commitEdit([=] {
        auto *fixture = Archive::editObject(FIXTURE_ARRAY_ID, id).as<Fixture>();
        auto *tracker = Archive::editObject(fixtureUsageTrackerRef).as<FixtureUsageTracker>();
        // The tracker is told the address the fixture is leaving, so this comes before nodeAddress
        // is overwritten; afterwards both arguments would be the new address.
        tracker->moveFixtureNode(id, fixture->nodeAddress, address);
        fixture->nodeAddress = address;
    });
}

class FixtureAssociationCommandsTest : public CommandHarnessTest
{
protected:
    // R the root node (4 ports), A to D panels.
    quint32 id(char name) const
    {
        // These are places in the project's fixture list, not ids: 0 to 2 are group A, 3 is the
        // first of group B and 5 is the root node. A letter that is not listed makes at() throw.
        static const std::map<char, int> index{{'A', 0}, {'B', 1}, {'C', 2}, {'D', 3}, {'R', 5}};
        return smallProject().fixtures.at(index.at(name));
    }
    // The wall: A, B and C on port 0 of R, D on port 1.
    void wireWall() const
    {
        // On the root node the link index is the port, here 0 and 1; from one panel to the next it
        // is 255.
        commitEdit([this] {
            setFixtureLink(id('R'), 0, id('A'));
            setFixtureLink(id('A'), 255, id('B'));
            setFixtureLink(id('B'), 255, id('C'));
            setFixtureLink(id('R'), 1, id('D'));
        });
    }
    // Changes the root's template rather than the root fixture, because the port count and the
    // limits per port belong to the template. The change is committed before the row's command
    // runs.
    void limitRoot(const std::function<void(FixtureTemplate &)> &limit) const
    {
        commitEdit([&] {
            limit(*Archive::editObject(FIXTURE_TEMPLATE_ARRAY_ID, smallProject().rootTemplate).as<FixtureTemplate>());
        });
    }
    // The address must already contain the slot. Panels with an equal groupIndex end up in the
    // same new group.
    New newPanel(int groupIndex, quint64 address) const
    {
        return New{SmallProject::panelKey, smallProject().firstLayer, groupIndex, QPointF(0, 0), 0.0, address};
    }
};

TEST_F(FixtureAssociationCommandsTest, BindingDisplacesTheHolderAndSpreadsSlotsOverThePorts)
{
    // The ids inside the Inputs are read while this table is built, from the project that SetUp
    // made, but each row runs on a project of its own. This relies on the small project giving out
    // the same ids whenever it is built.
    runRows({
        {"displacing a holder",
         [&] { bind(id('A'), PanelAddress); },
         {make<AssociateFixturesCommand>(Inputs{Existing{id('B'), PanelAddress}}, false)},
         pushed(),
         [&] {
             EXPECT_EQ(addressOf(id('B')), PanelAddress);
             // An address has one holder: giving it to B sets A back to 0, and the tracker must
             // name B too.
             EXPECT_EQ(addressOf(id('A')), 0u);
             EXPECT_EQ(
                 Archive::getObject(fixtureUsageTrackerRef).as<FixtureUsageTracker>()->fixtureOfNode(PanelAddress),
                 id('B'));
         },
         "Associate Fixtures"},
        // Four ports: 64 slots each, port 0 from slot 1, port 1 from slot 65.
        {"slots along the ports",
         [&] { wireWall(); },
         {make<AssociateFixturesCommand>(Inputs{Existing{id('R'), RootAddress}}, false)},
         pushed(),
         [&] {
             EXPECT_EQ(addressOf(id('R')), RootAddress);
             // The slot is 64 times the port, plus 1, plus the place in the chain. C is third on
             // port 0, so 0 + 1 + 2 = 3; D is first on port 1, so 64 + 1 + 0 = 65.
             EXPECT_EQ(addressOf(id('A')), RootAddress | 1);
             EXPECT_EQ(addressOf(id('B')), RootAddress | 2);
             EXPECT_EQ(addressOf(id('C')), RootAddress | 3);
             EXPECT_EQ(addressOf(id('D')), RootAddress | 65);
         }},
        // Port counts come from pack files: without ports there are no slots to spread.
        {"a root template without ports",
         [&] {
             wireWall();
             commitEdit([&] {
                 Archive::editObject(FIXTURE_TEMPLATE_ARRAY_ID, smallProject().rootTemplate)
                     .as<FixtureTemplate>()
                     ->portCount = 0;
             });
         },
         {make<AssociateFixturesCommand>(Inputs{Existing{id('R'), RootAddress}}, false)},
         pushed(),
         [&] {
             // Having no ports does not refuse the command: the root is bound and its chain stays
             // unbound.
             EXPECT_EQ(addressOf(id('R')), RootAddress);
             EXPECT_EQ(addressOf(id('A')), 0u);
         }},
        // C is of another sub-device group than A: the port's slots end before it, and so does its
        // chain.
        {"two sub-device groups on a port",
         [&] {
             wireWall();
             commitEdit([&] {
                 auto *root =
                     Archive::editObject(FIXTURE_TEMPLATE_ARRAY_ID, smallProject().rootTemplate).as<FixtureTemplate>();
                 // Sub-device groups are assigned by template key, so two panels may share a
                 // port's slots only if their templates are in the same group.
                 root->setSubDeviceGroup(SmallProject::panelKey, 0);
                 root->setSubDeviceGroup(SmallProject::otherPanelKey, 1);
             });
         },
         {make<AssociateFixturesCommand>(Inputs{Existing{id('R'), RootAddress}}, false)},
         pushed(),
         [&] {
             EXPECT_EQ(addressOf(id('B')), RootAddress | 2);
             EXPECT_EQ(addressOf(id('C')), 0u);
             // Port 1 starts a walk of its own.
             EXPECT_EQ(addressOf(id('D')), RootAddress | 65);
         }},
        // Two panels of 320 x 160 fill a port of 102,400 pixels.
        {"pixels per port",
         [&] {
             wireWall();
             // The limit is inclusive: A and B take 51,200 pixels each and reach it exactly, so B
             // still gets slot 2 and nothing is left for C.
             limitRoot([](FixtureTemplate &root) { root.maxPixelsPerPort = 2 * 320 * 160; });
         },
         {make<AssociateFixturesCommand>(Inputs{Existing{id('R'), RootAddress}}, false)},
         pushed(),
         [&] {
             EXPECT_EQ(addressOf(id('B')), RootAddress | 2);
             EXPECT_EQ(addressOf(id('C')), 0u);
         }},
        {"devices per port",
         [&] {
             wireWall();
             limitRoot([](FixtureTemplate &root) { root.maxDevicesPerPort = 1; });
         },
         {make<AssociateFixturesCommand>(Inputs{Existing{id('R'), RootAddress}}, false)},
         pushed(),
         [&] {
             EXPECT_EQ(addressOf(id('A')), RootAddress | 1);
             EXPECT_EQ(addressOf(id('B')), 0u);
             // The limit counts each port separately and does not shift the slot ranges: port 0
             // ends after A, while D still gets the first slot of port 1.
             EXPECT_EQ(addressOf(id('D')), RootAddress | 65);
         }},
        // A root node that detects its sub-devices itself is bound alone.
        {"a root node that detects its sub-devices",
         [&] {
             wireWall();
             limitRoot([](FixtureTemplate &root) { root.autoDetect = true; });
         },
         {make<AssociateFixturesCommand>(Inputs{Existing{id('R'), RootAddress}}, false)},
         pushed(),
         [&] {
             EXPECT_EQ(addressOf(id('R')), RootAddress);
             EXPECT_EQ(addressOf(id('A')), 0u);
             EXPECT_EQ(addressOf(id('D')), 0u);
         }},
        {"nothing to bind", {}, {make<AssociateFixturesCommand>(Inputs{}, false)}, refused()},
        {"failing",
         [&] { wireWall(); },
         {make<AssociateFixturesCommand>(Inputs{Existing{id('R'), RootAddress}}, false)},
         failedRedo()},
    });
}

TEST_F(FixtureAssociationCommandsTest, UnbindingARootNodeUnbindsItsChains)
{
    // B stays unbound between A and C, so unbinding the root must carry on past a fixture with
    // address 0 to reach C.
    const auto boundWall = [&] {
        wireWall();
        bind(id('R'), RootAddress);
        bind(id('A'), RootAddress | 1);
        bind(id('C'), RootAddress | 3);
        bind(id('D'), RootAddress | 65);
    };
    // Unbinding a fixture that has no address changes nothing and is refused without a message. In
    // the last row the undo fails after its edits, and the wall must then still be unbound.
    runRows({
        {"disassociate the root",
         boundWall,
         {make<DisassociateFixturesCommand>(idSet({id('R')}))},
         pushed(),
         [&] {
             for (const char name : std::string("RACD"))
                 EXPECT_EQ(addressOf(id(name)), 0u) << name;
         },
         "Disassociate Fixtures"},
        {"nothing bound", {}, {make<DisassociateFixturesCommand>(idSet({id('A')}))}, refused()},
        // Binding the root's address elsewhere unbinds the root, and with it its chains.
        {"the root displaced",
         boundWall,
         {make<AssociateFixturesCommand>(Inputs{Existing{id('B'), RootAddress}}, false)},
         pushed(),
         [&] {
             // B is a member of the displaced root's own chain, yet it must keep the address it
             // has just received when that chain is cleared.
             EXPECT_EQ(addressOf(id('B')), RootAddress);
             for (const char name : std::string("RACD"))
                 EXPECT_EQ(addressOf(id(name)), 0u) << name;
         }},
        {"failing", boundWall, {make<DisassociateFixturesCommand>(idSet({id('R')}))}, failedUndo()},
    });
}

TEST_F(FixtureAssociationCommandsTest, NewFixturesAreCreatedBoundGroupedAndJoinedBehindTheirPort)
{
    // Slot 129 is the first of port 2.
    const Inputs fresh{newPanel(0, RootAddress | 129), newPanel(0, RootAddress | 130), newPanel(1, RootAddress | 131)};
    // The new panels name no root, only addresses, so the root must hold its address before they
    // can be joined to it. The port follows from the slot: (129 - 1) / 64 = 2.
    const auto boundRoot = [&] { bind(id('R'), RootAddress); };
    // The command's last argument says whether the new panels are linked behind the port; without
    // it they are created and the port stays empty.
    runRows({
        {"three new panels",
         boundRoot,
         {make<AssociateFixturesCommand>(fresh, true)},
         pushed(),
         [&] {
             std::vector<Fixture> created;
             for (auto fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); fixtures.next();) {
                 // The small project's own fixtures have the ids 0 to 5.
                 if (fixtures.id() >= 6)
                     created.push_back(*fixtures.object().as<Fixture>());
             }
             ASSERT_EQ(created.size(), 3u);
             EXPECT_EQ(created[0].nodeAddress, RootAddress | 129);
             // The group indexes were 0, 0 and 1, so the first two panels share a group and the
             // third gets another.
             EXPECT_EQ(created[0].groupId, created[1].groupId);
             EXPECT_NE(created[0].groupId, created[2].groupId);
             EXPECT_TRUE(Archive::getObject(GROUP_ARRAY_ID, created[2].groupId).as<Group>());
             const auto *root = Archive::getObject(FIXTURE_ARRAY_ID, id('R')).as<Fixture>();
             EXPECT_EQ(root->linkTarget(2), 6u);
             EXPECT_EQ(created[0].linkTarget(255), 7u);
             // The chain follows the slots and not the groups: this link leads from the first new
             // group into the second.
             EXPECT_EQ(created[1].linkTarget(255), 8u);
         },
         "Associate Fixtures",
         std::vector<std::string>{"undo removed 2 {6,7,8}", "undo again removed 2 {6,7,8}"}},
        {"not joined",
         boundRoot,
         {make<AssociateFixturesCommand>(fresh, false)},
         pushed(),
         [&] { EXPECT_EQ(Archive::getObject(FIXTURE_ARRAY_ID, id('R')).as<Fixture>()->linkTarget(2), 0xFFFFFFFFu); }},
        {"failing", boundRoot, {make<AssociateFixturesCommand>(fresh, true)}, failedRedo()},
        {"failing undo", boundRoot, {make<AssociateFixturesCommand>(fresh, true)}, failedUndo()},
    });
}

} // namespace
} // namespace association_test
