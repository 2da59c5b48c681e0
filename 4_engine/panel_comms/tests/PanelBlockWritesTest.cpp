// What goes to the cards as blocks: the expected root-node configuration, the firmware version
// rule, profile data with its read-back and panel images.

#include "panel_comms/BlockTransferHandler.h"
#include "panel_comms/PanelMarkerImageSender.h"
#include "panel_comms/tests/PanelTestSystem.h"

#include "video_engine/HiddenMarkerImageCache.h"
#include "zentavo_objects/BaseFixture.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/VideoProperties.h"

#include "archive/EditTransaction.h"

#include <QBuffer>

namespace block_writes_test {

using namespace panel_test;

const FixTemplateKey PanelKey(0x01, 0x01, 0x0ca1);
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
        root.portCount = 4;
        root.maxDevicesPerPort = 100;
        root.subDevices = {{SubKey, 0}, {OtherSubKey, 1}};
        addType(SubKey, 10, 10);
        addType(OtherSubKey, 10, 10);
        fixtures.emplace(1, std::make_unique<Fixture>(RootTemplateId));
    }
    // A chain of sub-devices from port `port` of the root, linked through link 255.
    void chain(quint8 port, const std::vector<FixTemplateKey> &keys)
    {
        quint32 previous = 1;
        for (size_t i = 0; i < keys.size(); ++i) {
            const quint32 id = nextId++;
            fixtures.emplace(id, std::make_unique<Fixture>(typeIds.at(keys[i])));
            fixtures.at(previous)->setLinkTarget(id, i == 0 ? port : BaseFixture::LegacyLinkIndex);
            previous = id;
        }
    }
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

TEST(RootNodeConfiguration, ChainsFillTheSlotsOfTheirPorts)
{
    RootChains chains; // 4 ports, 100 per port: 64 slots per port, 64 per chain
    chains.chain(0, {SubKey, SubKey, SubKey});
    chains.chain(2, {SubKey, OtherSubKey, SubKey}); // another group ends the chain
    const PanelController::RootNodeConfiguration record = chains.build();
    EXPECT_EQ(record.count, 4u);
    for (size_t slot : {1, 2, 3, 129})
        EXPECT_EQ(record.entries[slot - 1], keyValue(SubKey)) << slot;
    EXPECT_EQ(record.entries[130 - 1], 0xFFFFFFFFu);

    const QByteArray bytes = record.bytes();
    ASSERT_EQ(bytes.size(), 1024);
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("04000000"));
    EXPECT_EQ(bytes.mid(4, 4), QByteArray::fromHex("0502a10c")); // slot 1: product, family, maker LE
    EXPECT_EQ(bytes.mid(4 + 4 * 128, 4), QByteArray::fromHex("0502a10c")); // slot 129
    EXPECT_EQ(bytes.mid(4 + 4 * 3, 4), QByteArray::fromHex("ffffffff"));
}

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
        if (each.count) {
            EXPECT_EQ(record.entries[each.firstSlot - 1], keyValue(SubKey));
        }
        EXPECT_EQ(size_t(std::count(record.entries.begin(), record.entries.end(), keyValue(SubKey))),
                  size_t(each.count));
    }
}

PanelVersionInfo version(quint8 minor, quint8 patch, quint8 suffix = 0, quint16 build = 0xFFFF)
{
    PanelVersionInfo info;
    info.firmware = SoftwareVersion{0, minor, patch, suffix};
    info.configurationRevision = build;
    return info;
}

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
    // The root type of RootKey: 4 ports of up to 100 sub-devices of SubKey.
    Archive::ObjectId addRootType()
    {
        const Archive::ObjectId id = project_->addTemplate(RootKey, FixtureClass::RootNode);
        Archive::EditTransaction transaction;
        auto *type = Archive::editObject(FIXTURE_TEMPLATE_ARRAY_ID, id).as<FixtureTemplate>();
        type->portCount = 4;
        type->maxDevicesPerPort = 100;
        type->subDevices = {{SubKey, 0}};
        transaction.commit();
        return id;
    }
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
    network_->pump(100);
    network_->frames().clear();
    const QByteArray profile(1500, 'p');
    PanelController::IdSet ids;
    ids.set(size_t(state(nodeOf(1))->panelId));
    controller_->writeProfileData(ids, profile);
    ASSERT_TRUE(network_->waitUntil([&] {
        for (const SentFrame &read : requestsTo(nodeOf(1), 0))
            if (quint8(read.payload[8]) == 0 && quint8(read.payload[9]) == 220)
                return true;
        return false;
    }));
    EXPECT_EQ(simulator().card(0).blocks[0][48], profile);
    EXPECT_TRUE(blockFramesTo(2, 48).empty());

    // The hidden-marker cache's sender: nothing for an empty image or node 0.
    PanelMarkerImageSender sender(controller_.get());
    sender.sendMarkerImage(nodeOf(2).value, {});
    sender.sendMarkerImage(0, QByteArray(10, 'i'));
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
    const Archive::ObjectId rootType = addRootType();
    const Archive::ObjectId subType = project_->addTemplate(SubKey, FixtureClass::Subdevice);
    const Archive::ObjectId root = project_->addFixture(rootType, nodeOf(1).value);
    const Archive::ObjectId first = project_->addFixture(subType, 0);
    const Archive::ObjectId second = project_->addFixture(subType, 0);
    {
        Archive::EditTransaction transaction;
        Archive::editObject(FIXTURE_ARRAY_ID, root).as<BaseFixture>()->setLinkTarget(first, 0);
        Archive::editObject(FIXTURE_ARRAY_ID, first).as<BaseFixture>()->setLinkTarget(second, 255);
        transaction.commit();
    }
    ASSERT_NO_FATAL_FAILURE(
        startWall({testCard(1, 4, 0, RootKey, {1, 2}, SubKey), testCard(2, 4, 1, RootKey, {1}, SubKey)}));
    ASSERT_TRUE(waitForPanels(5));
    network_->pump(100);
    network_->frames().clear();
    controller_->configureRootNode(qint32(root));
    network_->pump(200);
    EXPECT_TRUE(blockFramesTo(1, 15).empty());

    project_->setFixtureNode(root, nodeOf(2).value);
    network_->pump(100);
    controller_->configureRootNode(qint32(root));
    PanelController::RootNodeConfiguration expected;
    expected.count = 2;
    expected.entries[0] = expected.entries[1] = keyValue(SubKey);
    ASSERT_TRUE(network_->waitUntil([&] { return simulator().card(1).blocks[0][15] == expected.bytes(); }));
}

// A card whose sub-device is staged holds a sub-device mask; a root-node configuration written
// to it is followed by that mask again, since the card forgets it with a new configuration.
TEST_F(PanelBlockWrites, ARootNodeConfigurationIsFollowedByTheSubDeviceMask)
{
    const Archive::ObjectId rootType = addRootType();
    const Archive::ObjectId subType = project_->addTemplate(SubKey, FixtureClass::Subdevice);
    const Archive::ObjectId root = project_->addFixture(rootType, nodeOf(1).value);
    const Archive::ObjectId sub = project_->addFixture(subType, nodeOf(1, 1).value);
    {
        Archive::EditTransaction transaction;
        Archive::editObject(FIXTURE_ARRAY_ID, root).as<BaseFixture>()->setLinkTarget(sub, 0);
        transaction.commit();
    }
    const SimulatedPid maskPid{0x41B, 0};
    const QByteArray cleared(32, '\0');
    SimulatedCard card = testCard(1, 4, 0, RootKey, {1, 2}, SubKey);
    card.parameters[0][maskPid] = cleared;
    ASSERT_NO_FATAL_FAILURE(startWall({card}));
    ASSERT_TRUE(waitForPanels(3));
    const auto maskOnCard = [&] { return simulator().card(0).parameters[0][maskPid]; };
    ASSERT_TRUE(network_->waitUntil([&] { return maskOnCard() != cleared; }))
        << "the commit that stages the sub-device writes the mask to the root node";
    const QByteArray mask = maskOnCard();
    const auto rootState = state(nodeOf(1));
    ASSERT_TRUE(rootState && rootState->subDeviceMask);
    EXPECT_TRUE(rootState->subDeviceMask->test(1));
    EXPECT_FALSE(rootState->subDeviceMask->test(2));

    simulator().card(0).parameters[0][maskPid] = cleared;
    network_->pump(100);
    ASSERT_EQ(maskOnCard(), cleared) << "nothing else writes the mask";
    controller_->configureRootNode(qint32(root));
    PanelController::RootNodeConfiguration expected;
    expected.count = 1;
    expected.entries[0] = keyValue(SubKey);
    ASSERT_TRUE(network_->waitUntil([&] { return simulator().card(0).blocks[0][15] == expected.bytes(); }));
    EXPECT_TRUE(network_->waitUntil([&] { return maskOnCard() == mask; }))
        << "the mask follows the configuration block";
}

// Cards of protocol versions 0 to 2 announce themselves, are marked as of an old protocol and are
// never assigned: no assignment frame and no layout block (16, 17) reaches them, even with a
// fixture of their type on their nodes.
TEST_F(PanelBlockWrites, CardsOfProtocolVersionsZeroToTwoGetNoLayouts)
{
    // A version 1 announcement carries the root node alone.
    struct Card
    {
        quint8 last;
        int version;
        std::vector<quint8> subSlots;
    };
    const std::vector<Card> cards{{10, 0, {1}}, {11, 1, {}}, {12, 2, {1}}};
    const Archive::ObjectId rootType = project_->addTemplate(RootKey, FixtureClass::Fixture);
    const Archive::ObjectId subType = project_->addTemplate(SubKey, FixtureClass::Subdevice);
    std::vector<SimulatedCard> wall;
    size_t nodes = 0;
    for (const Card &card : cards) {
        project_->addFixture(rootType, nodeOf(card.last).value);
        for (quint8 slot : card.subSlots)
            project_->addFixture(subType, nodeOf(card.last, slot).value);
        wall.push_back(testCard(card.last, card.version, card.last % 2, RootKey, card.subSlots, SubKey));
        nodes += 1 + card.subSlots.size();
    }
    ASSERT_NO_FATAL_FAILURE(startWall(wall));
    ASSERT_TRUE(waitForPanels(nodes)) << project_->panelCount();
    network_->pump(500);
    for (const Card &card : cards) {
        SCOPED_TRACE(int(card.version));
        std::vector<quint16> nodeSlots{0};
        nodeSlots.insert(nodeSlots.end(), card.subSlots.begin(), card.subSlots.end());
        for (quint16 slot : nodeSlots) {
            const std::shared_ptr<const Panel> panel = project_->panelOf(nodeOf(card.last, slot));
            ASSERT_TRUE(panel) << slot;
            EXPECT_TRUE(panel->flags & Panel::OldProtocolFlag) << slot;
            const auto node = state(nodeOf(card.last, slot));
            ASSERT_TRUE(node) << slot;
            EXPECT_EQ(node->layoutState, 0u) << slot;
            EXPECT_EQ(node->assignment, 0) << slot;
        }
        EXPECT_TRUE(blockFramesTo(card.last, 16).empty());
        EXPECT_TRUE(blockFramesTo(card.last, 17).empty());
        for (const SentFrame &frame : network_->frames())
            EXPECT_FALSE(isFrameType(frame, 4) && frame.destination[5] == card.last) << "an assignment frame";
    }
    EXPECT_TRUE(project_->configured().fixtures().empty());
}

// The hidden-marker image cache over the controller: a custom marker image reaches, as a panel
// image block, the card of firmware 3.5 with the part of the image under its fixture, and not
// the card of firmware 1.4.
TEST_F(PanelBlockWrites, HiddenMarkerImagesReachTheCardsThatShowThem)
{
    const Archive::ObjectId type = project_->addTemplate(PanelKey);
    {
        Archive::EditTransaction transaction;
        auto *panelType = Archive::editObject(FIXTURE_TEMPLATE_ARRAY_ID, type).as<FixtureTemplate>();
        panelType->horizontalPixels = 8;
        panelType->verticalPixels = 2;
        Archive::removeObject(PRESET_ARRAY_ID, Archive::getObject(editPresetRef));
        transaction.commit();
    }
    auto preset = std::make_unique<EditPreset>();
    preset->colourPreset = std::make_unique<ColourPreset>();
    preset->activeAreaPreset = std::make_unique<ActiveAreaPreset>();
    preset->activeAreaPreset->area = QRect(0, 0, 64, 32);
    preset->positionPreset = std::make_unique<PositionPreset>();
    project_->database().add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
    project_->database().add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
    auto properties = std::make_unique<VideoProperties>();
    properties->hiddenMarkers.markersMode = HiddenMarker::MarkersMode::CustomImage;
    project_->database().add(MISC_ARRAY_ID, std::move(properties), videoPropertiesRef.objectId);
    const Archive::ObjectId shows = project_->addFixture(type, nodeOf(1).value);
    const Archive::ObjectId old = project_->addFixture(type, nodeOf(2).value);
    {
        Archive::EditTransaction transaction;
        Archive::editObject(FIXTURE_ARRAY_ID, old).as<Fixture>()->position = QPointF(8, 0);
        transaction.commit();
    }
    SimulatedCard current = testCard(1, 4, 0, PanelKey);
    current.parameters[0][{2, 0}] = QByteArray::fromHex("0305000000000000");
    ASSERT_NO_FATAL_FAILURE(startWall({current, testCard(2, 4, 1, PanelKey)}));
    ASSERT_TRUE(waitForPanels(2));
    ASSERT_TRUE(network_->waitUntil([&] { return project_->configured().fixtures().size() == 2; }));
    network_->pump(100);
    network_->frames().clear();

    HiddenMarkerImageCache cache;
    const auto sender = std::make_shared<PanelMarkerImageSender>(controller_.get());
    cache.setPanelController(sender);
    cache.rebuild();
    // Columns 0-7 white, the rest black: the card of firmware 3.5 shows white.
    QImage image(64, 32, QImage::Format_ARGB32);
    image.fill(Qt::black);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, 0xFFFFFFFF);
    }
    const auto before = Archive::getObject(videoPropertiesRef).shareAs<VideoProperties>();
    {
        Archive::EditTransaction transaction;
        Archive::editObject(videoPropertiesRef).as<VideoProperties>()->hiddenMarkers.imageFile =
            CustomMarkersImage{QStringLiteral("markers.png"), testing_support::encodedImage(image)};
        transaction.commit();
    }
    cache.onVideoPropertiesChanged(before.get(), *Archive::getObject(videoPropertiesRef).as<VideoProperties>());
    ASSERT_TRUE(network_->waitUntil([&] { return simulator().card(0).blocks[0][208] == QByteArray(8, char(0xFF)); }))
        << "a 4-bit white code for each of the fixture's 16 pixels";
    network_->pump(200);
    EXPECT_TRUE(blockFramesTo(2, 208).empty()) << "firmware 1.4 shows no custom markers";
    EXPECT_TRUE(simulator().card(1).blocks[0][208].isEmpty());
    EXPECT_NE(shows, old);
}

} // namespace block_writes_test
