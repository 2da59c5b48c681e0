// What goes to the cards as blocks: the expected root-node configuration, the firmware version
// rule, profile data with its read-back and panel images.

#include "panel_comms/BlockTransferHandler.h"
#include "panel_comms/PanelMarkerImageSender.h"
#include "panel_comms/tests/PanelTestSystem.h"

#include "zentavo_objects/BaseFixture.h"

#include "archive/EditTransaction.h"

#include <QBuffer>

namespace block_writes_test {

using namespace panel_test;

const FixTemplateKey PanelKey(0x01, 0x01, 0x0ca1);
// The two sub-device keys differ in their first part only, which is enough to make them different
// devices in a chain.
const FixTemplateKey SubKey(0x05, 0x02, 0x0ca1);
const FixTemplateKey OtherSubKey(0x06, 0x02, 0x0ca1);
const FixTemplateKey RootKey(0x09, 0x02, 0x0ca1);

// Fixtures and templates of a root-node configuration, by id.
class RootChains
{
public:
    RootChains()
    {
        root.key = RootKey;
        root.fixtureClass = FixtureClass::RootNode;
        // These are defaults; the members are public so that a test can change the limits before
        // calling build.
        root.portCount = 4;
        root.maxDevicesPerPort = 100;
        // The two keys sit in different groups, 0 and 1, which lets a test end a chain by
        // switching from one to the other.
        root.subDevices = {{SubKey, 0}, {OtherSubKey, 1}};
        addType(SubKey, 10, 10);
        addType(OtherSubKey, 10, 10);
        fixtures.emplace(1, std::make_unique<Fixture>(RootTemplateId));
    }
    // A chain of sub-devices from port `port` of the root, linked through link 255.
    void chain(quint8 port, const std::vector<FixTemplateKey> &keys)
    {
        // Fixture 1 is the root. The first link leaves it through the given port, and later links
        // leave the preceding sub-device.
        quint32 previous = 1;
        for (size_t i = 0; i < keys.size(); ++i) {
            // Ids go on counting over several calls: a first chain of three gets 10, 11 and 12,
            // and the next chain starts at 13.
            const quint32 id = nextId++;
            // The key must have been registered by addType, otherwise at() throws.
            fixtures.emplace(id, std::make_unique<Fixture>(typeIds.at(keys[i])));
            fixtures.at(previous)->setLinkTarget(id, i == 0 ? port : BaseFixture::LegacyLinkIndex);
            previous = id;
        }
    }
    // Runs the builder under test with two lookups over the maps here. Both give null for an
    // unknown id, and the root's template is passed directly because it is not in types.
    PanelController::RootNodeConfiguration build()
    {
        PanelController::RootNodeConfiguration record;
        PanelController::buildRootNodeConfiguration(
            *fixtures.at(1), root, record,
            [this](quint32 id) -> const BaseFixture * {
                const auto found = fixtures.find(id);
                return found == fixtures.end() ? nullptr : found->second.get();
            },
            [this](const BaseFixture &fixture) -> const FixtureTemplate * {
                const auto found = types.find(fixture.templateId);
                return found == types.end() ? nullptr : &found->second;
            });
        return record;
    }

    static constexpr quint32 RootTemplateId = 100;
    FixtureTemplate root;
    std::map<quint32, std::unique_ptr<Fixture>> fixtures;
    std::map<quint32, FixtureTemplate> types;
    std::map<FixTemplateKey, quint32> typeIds;
    quint32 nextId = 10;

private:
    void addType(const FixTemplateKey &key, quint32 width, quint32 height)
    {
        // Ids follow the map's size, so the two types get 101 and 102 and stay clear of
        // RootTemplateId.
        const quint32 id = quint32(101 + types.size());
        FixtureTemplate type;
        type.key = key;
        type.horizontalPixels = width;
        type.verticalPixels = height;
        types[id] = type;
        typeIds[key] = id;
    }
};

constexpr quint32 keyValue(const FixTemplateKey &key)
{
    return PanelNetwork::templateKeyValue(key);
}

// Port p starts at slot 64p + 1, so port 2 starts at 129. Its chain stops at OtherSubKey, and the
// SubKey behind that is not counted either: 3 + 1 = 4 entries.
TEST(RootNodeConfiguration, ChainsFillTheSlotsOfTheirPorts)
{
    RootChains chains; // 4 ports, 100 per port: 64 slots per port, 64 per chain
    chains.chain(0, {SubKey, SubKey, SubKey});
    chains.chain(2, {SubKey, OtherSubKey, SubKey}); // another group ends the chain
    const PanelController::RootNodeConfiguration record = chains.build();
    EXPECT_EQ(record.count, 4u);
    for (size_t slot : {1, 2, 3, 129})
        EXPECT_EQ(record.entries[slot - 1], keyValue(SubKey)) << slot;
    // An unused slot holds all ones, not zero.
    EXPECT_EQ(record.entries[130 - 1], 0xFFFFFFFFu);

    const QByteArray bytes = record.bytes();
    // 1024 bytes are the four-byte count and 255 four-byte entries; slot s starts at byte 4 + 4(s
    // - 1), so slot 129 is at 516.
    ASSERT_EQ(bytes.size(), 1024);
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("04000000"));
    EXPECT_EQ(bytes.mid(4, 4), QByteArray::fromHex("0502a10c")); // slot 1: product, family, maker LE
    EXPECT_EQ(bytes.mid(4 + 4 * 128, 4), QByteArray::fromHex("0502a10c")); // slot 129
    EXPECT_EQ(bytes.mid(4 + 4 * 3, 4), QByteArray::fromHex("ffffffff"));
}

// A sub-device has 10 x 10 = 100 pixels. A limit of 200 thus admits two, while 150 admits one
// because a second would make 200. With 255 ports, port 254 owns slot 255 alone, so one of its
// three devices fits.
TEST(RootNodeConfiguration, LimitsEndTheChainsInsideTheRecord)
{
    const struct
    {
        const char *name;
        quint16 ports;
        quint16 perPort;
        quint32 pixels;
        quint8 port;
        size_t chainLength;
        quint32 count;
        size_t firstSlot;
    } cases[] = {
        {"pixel limit reached exactly", 4, 100, 200, 0, 3, 2, 1},
        {"pixel limit passed", 4, 100, 150, 0, 3, 1, 1},
        {"per-port limit", 4, 2, 0xFFFFFFFF, 1, 5, 2, 65},
        {"limit 0", 4, 0, 0xFFFFFFFF, 0, 3, 0, 0},
        {"more ports than slots", 300, 100, 0xFFFFFFFF, 0, 3, 0, 0},
        {"last slot", 255, 100, 0xFFFFFFFF, 254, 3, 1, 255},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        RootChains chains;
        chains.root.portCount = each.ports;
        chains.root.maxDevicesPerPort = each.perPort;
        chains.root.maxPixelsPerPort = each.pixels;
        chains.chain(each.port, std::vector<FixTemplateKey>(each.chainLength, SubKey));
        const PanelController::RootNodeConfiguration record = chains.build();
        EXPECT_EQ(record.count, each.count);
        // The rows that expect nothing have first slot 0, which would index before the array.
        if (each.count) {
            EXPECT_EQ(record.entries[each.firstSlot - 1], keyValue(SubKey));
        }
        // Counting over the whole record also catches entries written outside the expected slots.
        EXPECT_EQ(size_t(std::count(record.entries.begin(), record.entries.end(), keyValue(SubKey))),
                  size_t(each.count));
    }
}

// The leading version part is fixed at 0, so version(8, 6) means 0.8.6, and build stays 0xFFFF
// unless a row sets it.
PanelVersionInfo version(quint8 minor, quint8 patch, quint8 suffix = 0, quint16 build = 0xFFFF)
{
    PanelVersionInfo info;
    info.firmware = SoftwareVersion{0, minor, patch, suffix};
    info.configurationRevision = build;
    return info;
}

// The panel's own version decides whether there is a check: a panel at 8.6 refuses 8.5, while one
// at 8.5 takes even 8.4. Equal versions may be reloaded.
TEST(FirmwareReload, PanelsAtEightSixTakeOnlyFirmwareThatIsNotOlder)
{
    const struct
    {
        PanelVersionInfo panel;
        PanelVersionInfo library;
        bool reload;
    } cases[] = {
        {version(8, 6), version(8, 5), false},       {version(8, 6), version(8, 6, 0x80), false}, // pre-release of 8.6
        {version(8, 6), version(8, 6, 0, 3), false}, // a build field marks it older
        {version(8, 6), version(8, 6), true},        {version(8, 6), version(8, 7), true},
        {version(8, 6), version(8, 6, 1), true},     {version(8, 5), version(8, 4), true}, // no check below 8.6
    };
    for (const auto &each : cases)
        EXPECT_EQ(PanelController::firmwareReloadAllowed(each.panel, each.library), each.reload)
            << int(each.panel.firmware.patch) << " " << int(each.library.firmware.minor) << "."
            << int(each.library.firmware.patch) << " " << int(each.library.firmware.suffix);
}

class PanelBlockWrites : public PanelSystem
{
protected:
    // Looks through the frames recorded since the last clear, matching the last byte of the
    // destination address. The cast to quint8 matters for blocks above 127, such as 208, which
    // would be negative as a signed char.
    std::vector<SentFrame> blockFramesTo(quint8 last, quint8 block)
    {
        std::vector<SentFrame> found;
        for (const SentFrame &frame : network_->frames())
            if (isFrameType(frame, 6) && frame.destination[5] == last && quint8(frame.payload[7]) == block)
                found.push_back(frame);
        return found;
    }
};

TEST_F(PanelBlockWrites, ProfileDataIsReadBackAndImagesGoToTheirPanel)
{
    project_->addTemplate(PanelKey);
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey), testCard(2, 4, 0, PanelKey)}));
    ASSERT_TRUE(waitForPanels(2));
    // Lets the start-up traffic run out before clearing, so that the frames checked below come
    // from the calls under test.
    network_->pump(100);
    network_->frames().clear();
    const QByteArray profile(1500, 'p');
    PanelController::IdSet ids;
    // The set is indexed by panel id, which is looked up from the node and not assumed to equal
    // it.
    ids.set(size_t(state(nodeOf(1))->panelId));
    controller_->writeProfileData(ids, profile);
    // Waits for the read request with 0 and 220 in bytes 8 and 9. It follows the profile data, so
    // the card's block can be compared once it appears.
    ASSERT_TRUE(network_->waitUntil([&] {
        for (const SentFrame &read : requestsTo(nodeOf(1), 0))
            if (quint8(read.payload[8]) == 0 && quint8(read.payload[9]) == 220)
                return true;
        return false;
    }));
    EXPECT_EQ(simulator().card(0).blocks[0][48], profile);
    // Panel 2 was not in the id set and must get no part of the profile.
    EXPECT_TRUE(blockFramesTo(2, 48).empty());

    // The hidden-marker cache's sender: nothing for an empty image or node 0.
    PanelMarkerImageSender sender(controller_.get());
    sender.sendMarkerImage(nodeOf(2).value, {});
    sender.sendMarkerImage(0, QByteArray(10, 'i'));
    // Pumping gives an unwanted frame time to appear; without it the check for no frames would
    // prove little.
    network_->pump(100);
    EXPECT_TRUE(blockFramesTo(2, 208).empty());
    const QByteArray image(700, 'i');
    sender.sendMarkerImage(nodeOf(2).value, image);
    ASSERT_TRUE(network_->waitUntil([&] { return simulator().card(1).blocks[0][208] == image; }));
}

// A root fixture whose port 0 chain holds two sub-devices: a card reporting them in slots 1 and 2
// is left alone, a card reporting only slot 1 gets the expected configuration.
TEST_F(PanelBlockWrites, ARootNodeGetsItsConfigurationOnlyWhenItDiffers)
{
    const Archive::ObjectId rootType = project_->addTemplate(RootKey, FixtureClass::RootNode);
    const Archive::ObjectId subType = project_->addTemplate(SubKey, FixtureClass::Subdevice);
    {
        // The template's limits are committed in their own transaction before fixtures of that
        // type are added.
        Archive::EditTransaction transaction;
        auto *type = Archive::editObject(FIXTURE_TEMPLATE_ARRAY_ID, rootType).as<FixtureTemplate>();
        type->portCount = 4;
        type->maxDevicesPerPort = 100;
        type->subDevices = {{SubKey, 0}};
        transaction.commit();
    }
    const Archive::ObjectId root = project_->addFixture(rootType, nodeOf(1).value);
    const Archive::ObjectId first = project_->addFixture(subType, 0);
    const Archive::ObjectId second = project_->addFixture(subType, 0);
    {
        Archive::EditTransaction transaction;
        // Builds the chain root port 0, first, second; the link between the sub-devices is 255, as
        // in RootChains.
        Archive::editObject(FIXTURE_ARRAY_ID, root).as<BaseFixture>()->setLinkTarget(first, 0);
        Archive::editObject(FIXTURE_ARRAY_ID, first).as<BaseFixture>()->setLinkTarget(second, 255);
        transaction.commit();
    }
    ASSERT_NO_FATAL_FAILURE(
        startWall({testCard(1, 4, 0, RootKey, {1, 2}, SubKey), testCard(2, 4, 1, RootKey, {1}, SubKey)}));
    // Two root cards plus two and one reported sub-devices make five panels.
    ASSERT_TRUE(waitForPanels(5));
    network_->pump(100);
    network_->frames().clear();
    controller_->configureRootNode(qint32(root));
    // The card already reports both expected slots, so even a long pump must show no block 15.
    network_->pump(200);
    EXPECT_TRUE(blockFramesTo(1, 15).empty());

    // The same root fixture moves to the card that reports slot 1 alone, so the expected record
    // now differs from what is there.
    project_->setFixtureNode(root, nodeOf(2).value);
    network_->pump(100);
    controller_->configureRootNode(qint32(root));
    PanelController::RootNodeConfiguration expected;
    // Two chained devices on port 0 fill slots 1 and 2, which are entries 0 and 1; the other
    // entries keep their defaults.
    expected.count = 2;
    expected.entries[0] = expected.entries[1] = keyValue(SubKey);
    ASSERT_TRUE(network_->waitUntil([&] { return simulator().card(1).blocks[0][15] == expected.bytes(); }));
}

} // namespace block_writes_test
