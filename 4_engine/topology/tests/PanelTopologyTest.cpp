#include "topology/PanelTopology.h"

#include "command_helpers/ProjectTemplates.h"
#include "fixture_library/DiskFixtureLibrary.h"
#include "fixture_library/FixtureLibrary.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include "testing/LogCapture.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace panel_topology_test {

constexpr FixTemplateKey panelKey{1, 1, 0x0ca1};
constexpr FixTemplateKey otherPanelKey{3, 1, 0x0ca1};
constexpr FixTemplateKey rootKey{2, 1, 0x0ca1};
constexpr FixTemplateKey subKey{4, 1, 0x0ca1};
constexpr FixTemplateKey unknownKey{9, 9, 0x0ca1};
constexpr quint32 None = PanelTopology::NoId;

// A node address made of a card number and a sub slot.
constexpr quint64 node(quint64 card, quint64 subSlot = 0)
{
    return 0x001a2b3c0000ull << 16 | card << 16 | subSlot;
}
// Link point addresses: the cable between two cards.
constexpr quint64 link(quint64 n)
{
    return 0x7700000000000000ull + n;
}

struct PanelSetup
{
    quint32 id;
    quint64 address;
    FixTemplateKey key = panelKey;
    quint64 up = 0; // the link point it hangs from
    quint64 down = 0; // the link point it feeds
    Panel::Interface interface {
        0, 0
    };
    quint32 flags = 8;
    bool onSecondary = false;
};

std::shared_ptr<Panel> makePanel(const PanelSetup &setup)
{
    auto panel = std::make_shared<Panel>(NodeAddress(setup.address), setup.key);
    panel->setId(setup.id);
    panel->portAState = Panel::UpstreamPortBit;
    panel->portANeighbour = NodeAddress(setup.up);
    panel->portBNeighbour = NodeAddress(setup.down);
    panel->interface = setup.interface;
    panel->flags = setup.flags;
    panel->viaRedundantOutput = setup.onSecondary;
    return panel;
}

std::shared_ptr<FixtureTemplate> makeTemplate(const FixTemplateKey &key, FixtureClass fixtureClass, int subDevices = 0)
{
    auto fixtureTemplate = std::make_shared<FixtureTemplate>();
    fixtureTemplate->key = key;
    fixtureTemplate->fixtureClass = fixtureClass;
    for (int i = 0; i < subDevices; ++i)
        fixtureTemplate->subDevices[FixTemplateKey(quint8(100 + i), 1, 0x0ca1)] = 0;
    return fixtureTemplate;
}

// The model with a fixture library of four types and a project database holding a panel array.
class PanelTopologyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library[panelKey] = makeTemplate(panelKey, FixtureClass::Fixture);
        library[otherPanelKey] = makeTemplate(otherPanelKey, FixtureClass::Fixture);
        library[rootKey] = makeTemplate(rootKey, FixtureClass::RootNode, 4);
        library[subKey] = makeTemplate(subKey, FixtureClass::Subdevice);
        setLibraryTemplateLookup([this](const FixTemplateKey &key) -> const FixtureTemplate * {
            const auto found = library.find(key);
            return found == library.end() ? nullptr : found->second.get();
        });
        topology.setPlatformDefinition(std::make_shared<OrlenPlatformDefinition>());
    }
    void TearDown() override { setLibraryTemplateLookup(nullptr); }

    // Hands one change set to the model; the panels are kept as the "committed" state.
    void add(const std::vector<PanelSetup> &setups)
    {
        Archive::ArrayChange<Panel> change;
        for (const PanelSetup &setup : setups) {
            panels[setup.id] = makePanel(setup);
            change.added.push_back(panels[setup.id]);
        }
        topology.applyPanelChanges(change);
    }
    void remove(const std::vector<quint32> &ids)
    {
        Archive::ArrayChange<Panel> change;
        for (quint32 id : ids) {
            change.removed.push_back(panels.count(id) ? panels[id] : makePanel({id, node(0xEE)}));
            panels.erase(id);
        }
        topology.applyPanelChanges(change);
    }
    void update(const std::vector<PanelSetup> &setups)
    {
        Archive::ArrayChange<Panel> change;
        for (const PanelSetup &setup : setups) {
            auto after = makePanel(setup);
            change.changed.push_back({setup.id, panels[setup.id], after});
            panels[setup.id] = after;
        }
        topology.applyPanelChanges(change);
    }

    // "root[members] ..." for every string, in root order.
    std::string strings() const
    {
        std::ostringstream out;
        for (const auto &root : topology.roots()) {
            out << (out.tellp() ? " " : "") << root.first << "[";
            const auto &info = topology.panelInfo(root.first);
            for (int i = 0; i < info.entries.size(); ++i)
                out << (i ? " " : "") << info.entries[i].panelId;
            out << "]";
        }
        return out.str();
    }

    std::string codes() const
    {
        std::ostringstream out;
        for (const auto &[root, code] : topology.getStringCodes(false))
            out << (out.tellp() ? " " : "") << root << ":" << code;
        return out.str();
    }

    object_test::ProjectTestDatabase database{{{PANEL_ARRAY_ID, 0x80000000u, QStringLiteral("panel"), 2048}}};
    std::map<FixTemplateKey, std::shared_ptr<FixtureTemplate>> library;
    std::map<quint32, std::shared_ptr<Panel>> panels;
    PanelTopology topology;
};

TEST_F(PanelTopologyTest, DevicesJoinIntoStringsWhicheverComesFirst)
{
    // A -> B -> C cabled through link points 1 and 2, added as C, B, A.
    add({{3, node(3), panelKey, link(2), link(3)}});
    EXPECT_EQ(strings(), "3[3]");
    add({{2, node(2), panelKey, link(1), link(2)}});
    EXPECT_EQ(strings(), "2[2 3]");
    add({{1, node(1), panelKey, link(0), link(1)}});
    EXPECT_EQ(strings(), "1[1 2 3]");
    EXPECT_EQ(topology.panelIdForNode(node(2)), 2u);
    EXPECT_EQ(topology.panelIdForNode(node(9)), None);
    // A second panel at a known address is not taken in.
    add({{9, node(1), panelKey, link(5), link(6)}});
    EXPECT_EQ(strings(), "1[1 2 3]");
    EXPECT_EQ(topology.panelIdForNode(node(1)), 1u);

    // B leaves: A and C stand alone, C with its own id.
    remove({2});
    EXPECT_EQ(strings(), "1[1] 3[3]");
    // B comes back, A's string takes both again.
    add({{2, node(2), panelKey, link(1), link(2)}});
    EXPECT_EQ(strings(), "1[1 2 3]");
}

TEST_F(PanelTopologyTest, BranchesAndMovesMakeTheirOwnStrings)
{
    // A feeds link point 1, where B and C both hang: both are roots of their own.
    add({{1, node(1), panelKey, link(0), link(1)},
         {2, node(2), panelKey, link(1), link(2)},
         {3, node(3), panelKey, link(1), link(3)},
         {4, node(4), panelKey, link(3), link(4)}});
    EXPECT_EQ(strings(), "1[1] 2[2] 3[3 4]");
    // B leaves: C rejoins A's string, with what hangs behind it.
    remove({2});
    EXPECT_EQ(strings(), "1[1 3 4]");
    // D moves onto link point 1 too, which then has two members again... and a third.
    update({{4, node(4), panelKey, link(1), link(4)}});
    EXPECT_EQ(strings(), "1[1] 3[3] 4[4]");
    add({{5, node(5), panelKey, link(7), link(8)}});
    update({{5, node(5), panelKey, link(1), link(8)}});
    EXPECT_EQ(strings(), "1[1] 3[3] 4[4] 5[5]") << "onto a link point with two members: a root of its own";
    // Equal upstream and downstream addresses: unlinked, a one-device string.
    add({{6, node(6), panelKey, link(4), link(4)}});
    EXPECT_EQ(strings(), "1[1] 3[3] 4[4] 5[5] 6[6]");
}

TEST_F(PanelTopologyTest, ASecondOwnerTakesTheLinkPointOver)
{
    add({{1, node(1), panelKey, link(0), link(1)}, {2, node(2), panelKey, link(1), link(2)}});
    EXPECT_EQ(strings(), "1[1 2]");
    // Device 3 reports the same downstream link point as 1: it owns it now, 2 follows it.
    add({{3, node(3), panelKey, link(5), link(1)}});
    EXPECT_EQ(strings(), "1[1] 3[3 2]");
    // 1's downstream is the null node: its record ends at once, and a change of its own link
    // elsewhere does not disturb 3.
    update({{1, node(1), panelKey, link(0), link(9)}});
    EXPECT_EQ(strings(), "1[1] 3[3 2]");
}

TEST_F(PanelTopologyTest, ChangesSignalOnlyWhatChanged)
{
    QSignalSpy changed(&topology, &PanelTopology::changed);
    add({{1, node(1), panelKey, link(0), link(1)}, {2, node(2), panelKey, link(1), link(2)}});
    EXPECT_EQ(changed.count(), 1);
    const PanelTopology::PanelInfo *record = &topology.panelInfo(1);
    EXPECT_EQ(record->entries[1].flags, 8u);

    // Flag bits outside 0xC4: a change, but the cached record stays.
    update({{2, node(2), panelKey, link(1), link(2), {0, 0}, 8 | 0x100}});
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(&topology.panelInfo(1), record);
    EXPECT_EQ(topology.panelInfo(1).entries[1].flags, 8u) << "the snapshot of the kept record";
    // A bit of 0xC4 drops it: the device no longer counts.
    update({{2, node(2), panelKey, link(1), link(2), {0, 0}, 8 | 0x100 | 0x40}});
    EXPECT_EQ(topology.panelInfo(1).countedDevices, 1u);

    // A pair that changes nothing signals nothing; a removal of an unknown panel still does.
    update({{2, node(2), panelKey, link(1), link(2), {0, 0}, 8 | 0x100 | 0x40}});
    EXPECT_EQ(changed.count(), 3);
    remove({77});
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(strings(), "1[1 2]");
}

TEST_F(PanelTopologyTest, DistributionUnitsAreCountedPerInterface)
{
    const auto unit = [](quint32 id, Panel::Interface at) {
        return PanelSetup{id, node(100 + id), dorskFixTemplateKey, 0, 0, at};
    };
    EXPECT_EQ(topology.highestSubPort(2), 1u);
    add({unit(1, {2, 0}), unit(2, {2, 1}), unit(3, {2, 2}), unit(4, {2, 2})});
    EXPECT_EQ(topology.highestSubPort(2), 2u) << "sub-port 0 is not counted";
    EXPECT_EQ(topology.deviceCount(), 0) << "distribution units are no devices";
    remove({3});
    EXPECT_EQ(topology.highestSubPort(2), 2u);
    remove({4});
    EXPECT_EQ(topology.highestSubPort(2), 1u);
    // A unit moving to another interface moves its count.
    update({unit(2, {2, 3})});
    EXPECT_EQ(topology.highestSubPort(2), 3u);
    remove({2});
    EXPECT_EQ(topology.highestSubPort(2), 1u) << "an empty port entry";

    // A device whose type changes to the distribution unit's leaves the devices, and back.
    QSignalSpy changed(&topology, &PanelTopology::changed);
    add({{5, node(5), panelKey, 0, 0, {2, 4}}});
    update({unit(5, {2, 4})});
    EXPECT_EQ(topology.deviceCount(), 0);
    EXPECT_EQ(topology.highestSubPort(2), 4u);
    update({{5, node(5), panelKey, 0, 0, {2, 4}}});
    EXPECT_EQ(topology.deviceCount(), 1);
    EXPECT_EQ(topology.highestSubPort(2), 1u);
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(PanelTopologyTest, OnlineTypesSignalTheirFirstAndLastDevice)
{
    QSignalSpy types(&topology, &PanelTopology::onlineTypesChanged);
    add({{1, node(1)}});
    EXPECT_EQ(types.count(), 1);
    add({{2, node(2)}});
    EXPECT_EQ(types.count(), 1) << "the second of a type";
    EXPECT_TRUE(topology.isTypeOnline(panelKey));
    remove({1});
    EXPECT_EQ(types.count(), 1);
    remove({2});
    EXPECT_EQ(types.count(), 2);
    EXPECT_FALSE(topology.isTypeOnline(panelKey));
    // A type change swaps the types.
    add({{3, node(3)}});
    update({{3, node(3), otherPanelKey}});
    EXPECT_EQ(types.count(), 5);
    EXPECT_TRUE(topology.isTypeOnline(otherPanelKey));
}

TEST_F(PanelTopologyTest, SubDevicesAreFoundByTheirSlots)
{
    // A sub-device before its root node records nothing, also when the root comes later.
    add({{11, node(1, 65), subKey}});
    add({{10, node(1), rootKey}});
    EXPECT_EQ(topology.presentSubDeviceCount(10), 0u);
    // Sub-devices after their root: slots 1, 65, 129, 193 for four.
    add({{12, node(1, 129), subKey}, {13, node(1, 1), subKey}});
    EXPECT_EQ(topology.presentSubDeviceCount(10), 2u);
    EXPECT_EQ(topology.panelIdForSubDevice(node(1), 2, 4), 12u) << "index 2 of 4: slot 129";
    EXPECT_EQ(topology.subDevicePanelId(10, 1, 4), 11u);
    EXPECT_EQ(topology.subDevicePanelId(99, 1, 4), None);
    EXPECT_EQ(topology.panelIdForSubDevice(node(1), 0, 0), None) << "no count to divide by";
    // Slot 256 and beyond lies outside the presence set.
    add({{14, node(1, 300), subKey}});
    EXPECT_EQ(topology.presentSubDeviceCount(10), 2u);
    remove({13});
    EXPECT_EQ(topology.presentSubDeviceCount(10), 1u);

    // The committed root panel's template lists four sub-devices: those present, in slot order.
    database.add(PANEL_ARRAY_ID, std::make_unique<Panel>(NodeAddress(node(1)), rootKey), 10);
    EXPECT_EQ(topology.subDevicePanelIds(10), QList<quint32>({11, 12}));
    EXPECT_EQ(topology.subDevicePanelIds(11), QList<quint32>()) << "not in the project";
    EXPECT_EQ(topology.stringSubDeviceCount(10), 1u);
    remove({10});
    EXPECT_EQ(topology.presentSubDeviceCount(10), 0u);
}

TEST_F(PanelTopologyTest, NoPresenceWithoutSubFixtures)
{
    auto platform = std::make_shared<OrlenPlatformDefinition>();
    platform->features &= ~PlatformFeature::SubFixtures;
    topology.setPlatformDefinition(platform);
    add({{10, node(1), rootKey}, {12, node(1, 129), subKey}});
    EXPECT_EQ(topology.presentSubDeviceCount(10), 0u);

    PanelTopology bare;
    bare.applyPanelChanges({{makePanel({10, node(1), rootKey}), makePanel({12, node(1, 129), subKey})}, {}, {}});
    EXPECT_EQ(bare.presentSubDeviceCount(10), 0u) << "without a platform definition";
    EXPECT_EQ(bare.stringCountForTrunk(0), 0u);
    EXPECT_EQ(bare.onlineTrunks().size(), 0u);
    EXPECT_EQ(bare.fixtureCountForOutput({0, 0}, false), 2u) << "every output its own first side";
}

TEST_F(PanelTopologyTest, ALoopOfLinkAddressesEndsTheChain)
{
    testing_support::LogCapture log;
    // A feeds B and B feeds A: each hangs from the other's downstream link point.
    add({{1, node(1), panelKey, link(2), link(1)}, {2, node(2), panelKey, link(1), link(2)}});
    EXPECT_EQ(topology.panelInfo(1).entries.size(), 2) << "each device once";
    EXPECT_EQ(topology.panelInfo(2).entries.size(), 2);
    EXPECT_EQ(topology.onlineFixtureCount(), 2u);
    remove({1});
    EXPECT_EQ(strings(), "2[2]");
    EXPECT_TRUE(log.contains("close a loop")) << log.text();
}

TEST_F(PanelTopologyTest, TheLoopMaskComesWithTheProject)
{
    auto properties = std::make_unique<ProjectProperties>();
    properties->redundantNetworkLoops = 0x1;
    database.add(MISC_ARRAY_ID, std::move(properties), projectPropertiesRef.objectId);
    database.add(PANEL_ARRAY_ID, makePanel({0, node(1), panelKey, link(0), link(1)})->clone(), 0);
    database.add(PANEL_ARRAY_ID, makePanel({1, node(2), panelKey, link(1), link(2), {1, 0}, 8, true})->clone(), 1);
    topology.loadProject();
    EXPECT_EQ(strings(), "0[0 1]");
    // Loop 0 on: port 1 counts the strings recorded on port 0 with the on-secondary flag.
    EXPECT_EQ(topology.fixtureCountForOutput({1, 0}, false), 0u);
    topology.onProjectPropertiesChange(nullptr);
    EXPECT_EQ(topology.fixtureCountForOutput({0, 0}, false), 2u) << "no properties: no loops";

    QSignalSpy changed(&topology, &PanelTopology::changed);
    topology.reset();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(strings(), "");
}

TEST_F(PanelTopologyTest, ALibraryChangeRefreshesWhenForcedOrThePacksChanged)
{
    database.add(PANEL_ARRAY_ID, makePanel({0, node(1), panelKey, link(0), link(1)})->clone(), 0);
    // The process's library is registered once for good: in a child process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir folder;
    EXPECT_EXIT(
        {
            FixtureLibrary::setInstance(new DiskFixtureLibrary(folder.path(), folder.path(), 2, [] {}));
            FixtureLibrary *library = FixtureLibrary::instance();
            topology.setPlatformDefinition(std::make_shared<OrlenPlatformDefinition>());
            topology.loadProject();
            QSignalSpy changed(&topology, &PanelTopology::changed);
            emit library->beginChangeFixtures();
            emit library->endChangeFixtures(false);
            const bool unchanged = changed.isEmpty();
            // Forced: the model is built again from the project.
            add({{5, node(5), panelKey, link(50), link(51)}});
            changed.clear();
            emit library->beginChangeFixtures();
            emit library->endChangeFixtures(true);
            // Straight out: the child leaves the parent's project and library as they are.
            std::_Exit(unchanged && changed.count() == 1 && strings() == "0[0]" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// --- Records, counts and codes ---

TEST_F(PanelTopologyTest, CodesRunPortByPortThenSubPortBySubPort)
{
    QSignalSpy length(&topology, &PanelTopology::stringCodeLengthChanged);
    add({{1, node(1), panelKey, link(10), link(11), {3, 0}},
         {2, node(2), panelKey, link(20), link(21), {1, 1}},
         {3, node(3), panelKey, link(30), link(31), {1, 0}},
         {4, node(4), panelKey, link(40), link(41), {1, 0}}});
    EXPECT_EQ(codes(), "1:3 2:4 3:1 4:2") << "port 1, port 1 (ascending root), port 3, then sub-port 1";
    ASSERT_EQ(length.count(), 1);
    EXPECT_EQ(length.takeFirst().at(0).toUInt(), 1u);
    EXPECT_EQ(topology.stringCode(2), 4u);
    EXPECT_EQ(topology.rootForStringCode(1), 3u);
    EXPECT_EQ(topology.rootForStringCode(9), None);
    EXPECT_EQ(topology.stringCode(99), 0u);

    // A vanished code is not given again until a forced renumbering.
    remove({4});
    add({{5, node(5), panelKey, link(50), link(51), {0, 0}}});
    EXPECT_EQ(codes(), "1:3 2:4 3:1 5:5");
    topology.getStringCodes(true);
    EXPECT_EQ(codes(), "1:3 2:4 3:2 5:1");

    // Ten strings: code 10 gives length 2; a forced call with no strings gives 1 again.
    std::vector<PanelSetup> more;
    for (quint32 id = 6; id <= 11; ++id)
        more.push_back({id, node(id), panelKey, link(100 * id), link(100 * id + 1), {4, 0}});
    add(more);
    length.clear();
    topology.getStringCodes(false);
    EXPECT_EQ(topology.stringCodeLength(), 2u);
    ASSERT_EQ(length.count(), 1);
    EXPECT_EQ(length.takeFirst().at(0).toUInt(), 2u);
    topology.getStringCodes(false);
    EXPECT_EQ(length.count(), 0) << "no new strings, no renumbering";
    remove({1, 2, 3, 5, 6, 7, 8, 9, 10, 11});
    topology.getStringCodes(true);
    EXPECT_EQ(topology.stringCodeLength(), 1u);
    EXPECT_EQ(length.count(), 1);
}

TEST_F(PanelTopologyTest, TrunksOrderTheCodesOnATrunkPlatform)
{
    topology.setPlatformDefinition(std::make_shared<VarroPlatformDefinition>());
    add({{1, node(1), panelKey, link(10), link(11), {12, 0}},
         {2, node(2), panelKey, link(20), link(21), {3, 2}},
         {3, node(3), panelKey, link(30), link(31), {5, 0}},
         {4, node(4), panelKey, link(40), link(41), {-1, 0}}});
    EXPECT_EQ(codes(), "1:3 2:2 3:1 4:4") << "trunk 0 sub-port 0, trunk 0 sub-port 2, trunk 1; unknown last";
    EXPECT_EQ(topology.stringCountForTrunk(1), 1u);
    EXPECT_EQ(topology.fixtureCountForTrunk(0), 2u);
    const Bitvector trunks = topology.onlineTrunks();
    EXPECT_TRUE(trunks.test(0));
    EXPECT_TRUE(trunks.test(1));
    EXPECT_EQ(trunks.count(), 2u) << "a string on no known port marks no trunk";
    const Bitvector outputs = topology.onlineOutputs(0);
    EXPECT_EQ(outputs.count(), 2u);
    EXPECT_TRUE(outputs.test(3));
    EXPECT_TRUE(outputs.test(5));
    EXPECT_EQ(topology.onlineOutputs(None).count(), 3u);
}

TEST_F(PanelTopologyTest, UncountedAndSubdeviceFirstStrings)
{
    // 1: unknown template; 2: fault bit 0x04; 3: a Subdevice first; 4 and 5: one string of two types.
    add({{1, node(1), unknownKey, link(10), link(11), {2, 0}},
         {2, node(2), panelKey, link(20), link(21), {2, 1}, 8 | 0x04},
         {3, node(3, 1), subKey, link(30), link(31), {2, 2}},
         {4, node(4), panelKey, link(40), link(41), {2, 1}},
         {5, node(5), otherPanelKey, link(41), link(42), {2, 1}},
         {6, node(6), panelKey, link(50), link(51), {3, 0}}});
    EXPECT_EQ(topology.panelInfo(1).countedDevices, 0u);
    EXPECT_EQ(topology.panelInfo(2).countedDevices, 0u);
    EXPECT_EQ(codes(), "3:3 4:2 6:1") << "the Subdevice-first string has a code too";
    EXPECT_EQ(topology.stringCount(), 2u);
    EXPECT_EQ(topology.onlineFixtureCount(), 4u);
    EXPECT_EQ(topology.stringCountForInterface({2, 0}), 1u) << "every sub-port of port 2";
    EXPECT_EQ(topology.stringCountForInterface({2, 1}), 1u);
    EXPECT_EQ(topology.stringCountForInterface({2, 2}), 0u) << "Subdevice-first";
    EXPECT_EQ(topology.fixtureCountForOutput({2, 2}, true), 1u) << "Subdevice-first strings count here";
    EXPECT_EQ(topology.onlinePanelInfos(2, false).size(), 1);
    EXPECT_EQ(topology.onlinePanelInfos(2, true).size(), 2);
    EXPECT_EQ(topology.onlinePanelInfos(PanelTopology::UnknownPort, true).size(), 3);
    EXPECT_TRUE(topology.onlineOutputs(None).test(2));
    EXPECT_TRUE(topology.hasOnlineFixtures());

    // commonTemplateKey: all ones for the mixed string, the key of a single-type one.
    EXPECT_EQ(topology.panelInfo(4).commonTemplateKey, FixTemplateKey());
    EXPECT_EQ(topology.panelInfo(6).commonTemplateKey, panelKey);
    EXPECT_EQ(topology.copyPanelInfo(4).entries.size(), 2);
}

TEST_F(PanelTopologyTest, LoopSidesCountTheirOwnStrings)
{
    // Loop 0 joins outputs 0 and 1; strings 1 and 2 were seen from output 0, 3 from output 1.
    topology.setRedundantNetworkLoops(0x1);
    add({{1, node(1), panelKey, link(10), link(11), {0, 0}},
         {2, node(2), panelKey, link(20), link(21), {0, 0}},
         {3, node(3), panelKey, link(30), link(31), {0, 0}, 8, true}});
    EXPECT_EQ(topology.fixtureCountForOutput({0, 0}, false), 2u);
    EXPECT_EQ(topology.fixtureCountForOutput({1, 0}, false), 1u);
    EXPECT_EQ(topology.fixtureCountForOutput({0, 0}, true), 3u);
    topology.setRedundantNetworkLoops(0);
    EXPECT_EQ(topology.fixtureCountForOutput({1, 0}, false), 0u);
}

TEST_F(PanelTopologyTest, AssociationFollowsTheUsageTracker)
{
    auto fixtureTemplate = std::make_unique<FixtureTemplate>();
    fixtureTemplate->key = panelKey;
    const quint32 templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
    auto otherTemplate = std::make_unique<FixtureTemplate>();
    otherTemplate->key = otherPanelKey;
    const quint32 otherId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(otherTemplate));
    database.add(FIXTURE_ARRAY_ID, std::make_unique<Fixture>(templateId), 5);
    database.add(FIXTURE_ARRAY_ID, std::make_unique<Fixture>(otherId), 6);
    auto tracker = std::make_unique<FixtureUsageTracker>();
    tracker->nodeFixtures[node(1)] = 5;
    tracker->nodeFixtures[node(2)] = 6;
    database.add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), fixtureUsageTrackerRef.objectId);

    add({{1, node(1), panelKey, link(0), link(1)},
         {2, node(2), panelKey, link(1), link(2)},
         {3, node(3), panelKey, link(10), link(11)}});
    EXPECT_EQ(topology.panelInfo(1).entries[0].fixtureId, 5);
    EXPECT_EQ(topology.panelInfo(3).entries[0].fixtureId, -1);
    EXPECT_FALSE(topology.panelInfo(1).isFullyAssociated()) << "2's fixture is of another type";
    EXPECT_FALSE(topology.panelInfo(3).isFullyAssociated());
    {
        Archive::EditTransaction transaction;
        Archive::editObject(FIXTURE_ARRAY_ID, 6).as<Fixture>()->templateId = templateId;
        transaction.commit();
    }
    EXPECT_TRUE(topology.panelInfo(1).isFullyAssociated());
    EXPECT_TRUE(PanelTopology::PanelInfo().isFullyAssociated()) << "nothing counted";
}

} // namespace panel_topology_test
