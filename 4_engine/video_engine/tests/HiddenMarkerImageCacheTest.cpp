// The hidden-marker image upload: the nibble packing, the preparation of the image per scaling
// mode, the decoding with its size bound, and which fixtures each change sends to, over a project
// database with templates, fixtures, groups, panels and the configured fixtures.

#include "video_engine/HiddenMarkerImageCache.h"
#include "testing/Bytes.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/Parameter.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "testing/LogCapture.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Colours are written as 0xAARRGGBB. Black and clear differ only in alpha, which is what separates
// code 8 from code 0 in the packed image.
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb black = 0xFF000000;
constexpr QRgb clear = 0x00000000;
constexpr QRgb red = 0xFFFF0000;
// Used as the group id of a fixture without a group; passed to imageFor it gives the entry of the
// global image.
constexpr quint32 noGroup = Archive::INVALID_OBJECT;

// The pixels are listed row by row, and there must be width × height of them, as the size is not
// checked. In an image 4 wide, pixel (1, 1) is entry 5.
QImage imageOf(int width, int height, const std::vector<QRgb> &pixels)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++)
            image.setPixel(x, y, pixels[size_t(y * width + x)]);
    }
    return image;
}

QImage filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

using testing_support::encodedImage;

using testing_support::bytes;

// The parameters carry encoded file bytes and not pixels, so each test also passes through the
// decoding. A null image gives empty data under the same name: custom-image mode with no picture.
// The default name ends in .png because the decoder takes the format from the name.
HiddenMarkerParameters customMarkers(const QImage &image, const QString &name = QStringLiteral("markers.png"),
                                     Vortan::ScaleMode mode = Vortan::ScaleMode::None)
{
    HiddenMarkerParameters parameters;
    parameters.markersMode = HiddenMarker::MarkersMode::CustomImage;
    parameters.scalingMode = mode;
    parameters.imageFile = CustomMarkersImage{name, image.isNull() ? QByteArray() : encodedImage(image)};
    return parameters;
}

} // namespace

// Takes the place of the panel controller and keeps each payload in the order of sending, so a
// test can check both who was sent to and in which order.
class RecordingSender : public MarkerImageSender
{
public:
    void sendMarkerImage(quint64 nodeAddress, const QByteArray &payload) override
    {
        sent.emplace_back(nodeAddress, payload);
    }

    // The node addresses sent to, in order.
    std::vector<quint64> nodes() const
    {
        // Leaves the record as it is; the test class's sentNodes is the call that also clears it.
        std::vector<quint64> result;
        for (const auto &item : sent)
            result.push_back(item.first);
        return result;
    }

    std::vector<std::pair<quint64, QByteArray>> sent;
};

TEST(MarkerImagePacking, CodesRowsAndColumns)
{
    // Codes: white 15, black 8, transparent 0, red 12.
    const QImage image = imageOf(4, 2, {white, black, clear, red, black, white, red, clear});
    // The left pixel takes the high nibble. Row 0 is white and black, F8, then clear and red, 0C;
    // row 1 is black and white, 8F, then red and clear, C0.
    EXPECT_EQ(HiddenMarkerImageCache::packNibbles(image, 0, 0, 4, 2), bytes({0xF8, 0x0C, 0x8F, 0xC0}));

    struct Case
    {
        const char *what;
        int column, row, width, height;
        QByteArray expected;
    };
    // Every pixel inside codes as 15, so a zero nibble from a cut beyond the edge stands for a
    // place outside the image. From column -1 a row of 4 reads columns -1 to 2 and gives 0FFF;
    // from column 2 it reads columns 2 to 5 and gives FF00.
    const QImage whiteImage = filled(4, 4, white);
    const Case cases[] = {
        {"odd width: the last pixel of a row is dropped", 0, 0, 3, 2, bytes({0xFF, 0x0F, 0xFF})},
        {"columns left of the image give 0", -1, 0, 4, 1, bytes({0x0F, 0xFF})},
        {"columns right of the image give 0", 2, 0, 4, 1, bytes({0xFF, 0x00})},
        {"a row above the image adds width / 2 zero bytes", 0, -1, 4, 2, bytes({0, 0, 0xFF, 0xFF})},
        {"wholly below the image", 0, 4, 4, 2, bytes({0, 0, 0, 0})},
        {"a single pixel packs to nothing: no payload", 0, 0, 1, 1, QByteArray()},
        {"no width", 0, 0, 0, 2, QByteArray()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HiddenMarkerImageCache::packNibbles(whiteImage, c.column, c.row, c.width, c.height), c.expected)
            << c.what;
}

TEST(MarkerImagePreparation, CropAndScalePerMode)
{
    // The image is larger than the area on both sides and of another shape. Fitting takes the
    // smaller of 64 / 100 and 32 / 80, which is 0.4, and gives 40 × 32. Filling takes 0.64, which
    // gives a height of about 51 that is cut to 32.
    const QImage big = filled(100, 80, white);
    const QSize area(64, 32);
    struct Case
    {
        Vortan::ScaleMode mode;
        QSize size;
    };
    // Three of the modes end at the same size, so size alone does not tell cutting from scaling;
    // the pixel checks below do that for the 1:1 mode.
    for (const Case &c :
         {Case{Vortan::ScaleMode::None, QSize(64, 32)}, Case{Vortan::ScaleMode::FitInside, QSize(40, 32)},
          Case{Vortan::ScaleMode::Fill, QSize(64, 32)}, Case{Vortan::ScaleMode::Stretch, QSize(64, 32)}})
        EXPECT_EQ(HiddenMarkerImageCache::prepareImage(big, c.mode, 0, area).size(), c.size) << int(c.mode);

    // 1:1 keeps the top-left part; Fit scales the whole image, never cropping.
    QImage marked = filled(100, 80, black);
    // The one white pixel is the top right corner, which scaling would carry towards column 63 of
    // row 0. Black there shows that the image was cut and not shrunk.
    marked.setPixel(99, 0, white);
    EXPECT_EQ(HiddenMarkerImageCache::prepareImage(marked, Vortan::ScaleMode::None, 0, area).pixel(63, 0), black);
    const QImage fitted =
        HiddenMarkerImageCache::prepareImage(filled(100, 80, white), Vortan::ScaleMode::FitInside, 0, area);
    // This is the last pixel of the 40 × 32 result, so the picture reaches its far corner.
    EXPECT_EQ(fitted.pixel(39, 31), white);
    // A smaller image is kept as it is at 1:1, stretched otherwise.
    EXPECT_EQ(HiddenMarkerImageCache::prepareImage(filled(10, 10, white), Vortan::ScaleMode::None, 0, area).size(),
              QSize(10, 10));
    EXPECT_EQ(HiddenMarkerImageCache::prepareImage(filled(10, 10, white), Vortan::ScaleMode::Stretch, 0, area).size(),
              area);
    // A quarter turn swaps the sides before scaling.
    EXPECT_EQ(HiddenMarkerImageCache::prepareImage(filled(10, 20, white), Vortan::ScaleMode::None, 90, area).size(),
              QSize(20, 10));
    // Nothing is scaled or turned here and the input already has this format, so the check is that
    // the short path keeps it.
    EXPECT_EQ(HiddenMarkerImageCache::prepareImage(filled(10, 10, white), Vortan::ScaleMode::None, 0, area).format(),
              QImage::Format_ARGB32);
}

TEST(MarkerImageDecoding, FormatFromTheNameAndTheSizeBound)
{
    // One capture serves the whole test, so its line counts add up: none after the missing name
    // and the missing data, one after the undecodable bytes, two after the oversized image.
    testing_support::LogCapture log;
    const QByteArray png = encodedImage(filled(8, 4, white));
    EXPECT_EQ(HiddenMarkerImageCache::decodeMarkerImage(png, QStringLiteral("m.png")).size(), QSize(8, 4));
    EXPECT_EQ(HiddenMarkerImageCache::decodeMarkerImage(png, QStringLiteral("m.png")).format(), QImage::Format_ARGB32);
    EXPECT_TRUE(HiddenMarkerImageCache::decodeMarkerImage(png, QString()).isNull());
    EXPECT_TRUE(HiddenMarkerImageCache::decodeMarkerImage(QByteArray(), QStringLiteral("m.png")).isNull());
    EXPECT_TRUE(log.lines().empty());

    EXPECT_TRUE(
        HiddenMarkerImageCache::decodeMarkerImage(QByteArray("not an image"), QStringLiteral("m.png")).isNull());
    EXPECT_EQ(log.lines().size(), 1u);

    // 4096 × 4096 is the largest canvas and is accepted; one row more is refused before decoding.
    QImage largest(4096, 4096, QImage::Format_Mono);
    largest.fill(0);
    EXPECT_FALSE(HiddenMarkerImageCache::decodeMarkerImage(encodedImage(largest), QStringLiteral("m.png")).isNull());
    // The file has a name of its own, so the second log line can be recognised as the one about
    // this image.
    QImage tooLarge(4096, 4097, QImage::Format_Mono);
    tooLarge.fill(0);
    EXPECT_TRUE(HiddenMarkerImageCache::decodeMarkerImage(encodedImage(tooLarge), QStringLiteral("big.png")).isNull());
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("big.png")) << log.text();
}

// A project of 8 × 2 fixtures on a 64 × 32 active area: fixtures 1 and 2 in group A (with an
// override once the test sets one), 3 in group B, 4 without a group; each on its own panel with
// firmware 3.5 and node address 100 + fixture id.
class HiddenMarkerSendTest : public ::testing::Test
{
protected:
    // Array 6 holds the panels; addFixture adds them under the same number, so the two have to
    // change together.
    HiddenMarkerSendTest() : project({{6, 0x80000000u, QStringLiteral("panel"), 2048}})
    {
        auto canvas = std::make_unique<CanvasProperties>();
        project.add(MISC_ARRAY_ID, std::move(canvas), canvasPropertiesRef.objectId);
        // The custom-image mode without an image: changing the mode itself is a marker setting
        // (written to the panels as parameters), after which images follow.
        auto properties = std::make_unique<VideoProperties>();
        properties->hiddenMarkers = customMarkers(QImage());
        project.add(MISC_ARRAY_ID, std::move(properties), videoPropertiesRef.objectId);
        auto preset = std::make_unique<EditPreset>();
        preset->activeAreaPreset = std::make_unique<ActiveAreaPreset>();
        // The area has the size of most test images, so at 1:1 an image column is also a canvas
        // column and nothing is cut off or scaled.
        preset->activeAreaPreset->area = QRect(0, 0, 64, 32);
        preset->positionPreset = std::make_unique<PositionPreset>();
        project.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        // A fixture of 8 × 2 has 16 pixels at two to a byte, which is why a full payload in these
        // tests is 8 bytes long.
        fixtureTemplate->horizontalPixels = 8;
        fixtureTemplate->verticalPixels = 2;
        templateId = project.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
        groupA = project.add(GROUP_ARRAY_ID, std::make_unique<Group>());
        groupB = project.add(GROUP_ARRAY_ID, std::make_unique<Group>());
        for (quint32 id : {1u, 2u})
            addFixture(id, groupA, QPointF(8.0 * id, 0));
        addFixture(3, groupB, QPointF(0, 10));
        addFixture(4, noGroup, QPointF(16, 10));
        configure({1, 2, 3, 4});
        // The sender is in place before the rebuild, and the tests still start from an empty
        // record: rebuilding takes in the project without sending, and the exact lists expected
        // after a first edit depend on that.
        sender = std::make_shared<RecordingSender>();
        cache.setPanelController(sender);
        cache.rebuild();
    }

    // Adds a fixture and a panel under the same id, which is the pairing configure assumes. The
    // default firmware, 3.5, is the lowest version in these tests that receives images.
    void addFixture(quint32 id, quint32 group, const QPointF &position, int major = 3, int minor = 5)
    {
        auto fixture = std::make_unique<Fixture>(templateId);
        fixture->position = position;
        fixture->groupId = group;
        fixture->nodeAddress = 100 + id;
        project.add(FIXTURE_ARRAY_ID, std::move(fixture), id);
        // Membership is kept on both sides, in the fixture's groupId and in the group's own list.
        // Without a group there is no object to edit, so that step is skipped.
        if (group != noGroup) {
            Archive::EditTransaction transaction;
            Archive::editObject(GROUP_ARRAY_ID, group).as<Group>()->addFixture(id);
            transaction.commit();
        }
        auto panel = std::make_unique<Panel>();
        panel->setParameterDefinitions(
            {Parameter::define(Panel::FirmwareVersionPid, 6, Parameter::Access::ReadWrite, Parameter::Type::ByteArray,
                               Parameter::Unit::Dimensionless, Parameter::Cacheable, Parameter::Scope::All)});
        // The reported value has six bytes, as many as the definition above declares, and begins
        // with the major and minor version.
        panel->setReportedValue(Panel::FirmwareVersionPid, bytes({major, minor, 0, 0, 0, 7}));
        project.add(6, std::move(panel), id);
    }
    // Replaces the whole configured set without telling the cache. A later send still follows the
    // new set, so the cache has to look it up when it sends and not keep a copy from the rebuild.
    void configure(const std::vector<quint32> &fixtures)
    {
        auto configured = std::make_unique<ConfiguredFixtures>();
        for (quint32 id : fixtures) {
            ConfiguredFixtures::Entry entry;
            entry.fixtureClass = 0;
            entry.panelId = id;
            configured->setFixture(id, entry);
        }
        Archive::EditTransaction transaction;
        // The set lives under one fixed id, so an earlier one is removed and that removal
        // committed before the new one is added. On the first call, from the constructor, there is
        // nothing to remove.
        if (Archive::getObject(configuredFixturesRef))
            Archive::removeObject(MISC_STATE_ARRAY_ID, Archive::getObject(configuredFixturesRef));
        transaction.commit();
        project.add(MISC_STATE_ARRAY_ID, std::move(configured), configuredFixturesRef.objectId);
    }
    // Commits the edit of VideoProperties and hands the change to the cache.
    template<typename Edit> void editVideoProperties(Edit edit)
    {
        // Sharing the object keeps the old version alive past the commit, so the cache can compare
        // it with the new one.
        const auto before = Archive::getObject(videoPropertiesRef).shareAs<VideoProperties>();
        Archive::EditTransaction transaction;
        edit(*Archive::editObject(videoPropertiesRef).as<VideoProperties>());
        transaction.commit();
        cache.onVideoPropertiesChanged(before.get(), *Archive::getObject(videoPropertiesRef).as<VideoProperties>());
    }
    // Works as editVideoProperties does, but passes the new preset as a pointer too, since the
    // cache also accepts that there is no preset.
    template<typename Edit> void editPreset(Edit edit)
    {
        const auto before = Archive::getObject(editPresetRef).shareAs<EditPreset>();
        Archive::EditTransaction transaction;
        edit(*Archive::editObject(editPresetRef).as<EditPreset>());
        transaction.commit();
        cache.onEditPresetChanged(before.get(), Archive::getObject(editPresetRef).as<EditPreset>());
    }
    template<typename Edit> void editFixture(quint32 id, Edit edit)
    {
        const auto before = Archive::getObject(FIXTURE_ARRAY_ID, id).shareAs<Fixture>();
        Archive::EditTransaction transaction;
        edit(*Archive::editObject(FIXTURE_ARRAY_ID, id).as<Fixture>());
        transaction.commit();
        // The cache takes a list of changes; this helper passes just one, with both versions
        // shared.
        cache.onFixturesChanged({FixtureChange{before, Archive::getObject(FIXTURE_ARRAY_ID, id).shareAs<Fixture>()}});
    }
    // Returns the addresses and empties the record, so each check sees only what was sent since
    // the last one. Payloads have to be checked before this call.
    std::vector<quint64> sentNodes()
    {
        std::vector<quint64> nodes = sender->nodes();
        sender->sent.clear();
        return nodes;
    }

    // Declared before the cache, so the database is destroyed after it.
    object_test::ProjectTestDatabase project;
    HiddenMarkerImageCache cache;
    std::shared_ptr<RecordingSender> sender;
    quint32 templateId = 0;
    quint32 groupA = 0;
    quint32 groupB = 0;
};

using Nodes = std::vector<quint64>;

TEST_F(HiddenMarkerSendTest, TheGlobalImageGoesToEveryFixtureWithItsOwnPart)
{
    // Columns 0-15 white, 16-31 black: fixture 1 (x 8-15) white, 2 (16-23) black.
    QImage image = filled(64, 32, black);
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 16; x++)
            image.setPixel(x, y, white);
    }
    editVideoProperties([&](VideoProperties &properties) { properties.hiddenMarkers = customMarkers(image); });
    ASSERT_EQ(sender->nodes(), (Nodes{101, 102, 103, 104}));
    // Each fixture has 16 pixels of one colour: white packs to eight bytes FF, black to eight
    // bytes 88.
    EXPECT_EQ(sender->sent[0].second, QByteArray(8, char(0xFF)));
    EXPECT_EQ(sender->sent[1].second, QByteArray(8, char(0x88)));
    sentNodes();

    // Another name over the same bytes shows the same picture.
    editVideoProperties(
        [](VideoProperties &properties) { properties.hiddenMarkers.imageFile.name = QStringLiteral("renamed.png"); });
    EXPECT_EQ(sentNodes(), Nodes{});
    // A new scaling mode does change it.
    editVideoProperties(
        [](VideoProperties &properties) { properties.hiddenMarkers.scalingMode = Vortan::ScaleMode::Stretch; });
    EXPECT_EQ(sentNodes(), (Nodes{101, 102, 103, 104}));
    // Outside the custom-image mode, or together with another marker setting, nothing is sent.
    editVideoProperties(
        [](VideoProperties &properties) { properties.hiddenMarkers.markersMode = HiddenMarker::MarkersMode::RedSpy; });
    EXPECT_EQ(sentNodes(), Nodes{});
    // The mode is still RedSpy from the edit above, so this edit changes the mode and the picture
    // together.
    editVideoProperties([&](VideoProperties &properties) {
        properties.hiddenMarkers.markersMode = HiddenMarker::MarkersMode::CustomImage;
        properties.hiddenMarkers.imageFile =
            CustomMarkersImage{QStringLiteral("m.png"), encodedImage(filled(64, 32, red))};
    });
    EXPECT_EQ(sentNodes(), Nodes{}) << "the mode and the image in one edit: the mode's parameters go first";
}

TEST_F(HiddenMarkerSendTest, OverridesSendToTheirGroupOnly)
{
    // Group 150 is not in the project. The send expected for it covers all four fixtures, none of
    // which has an override of its own.
    editVideoProperties([](VideoProperties &properties) {
        properties.hiddenMarkerOverrides[150] = customMarkers(filled(64, 32, white));
    });
    EXPECT_EQ(sentNodes(), (Nodes{101, 102, 103, 104})) << "an override of a group that does not exist";
    // Two overrides change in one edit, yet each node is listed once: 101 and 102 by the new
    // override, 103 and 104 by the fallback to the global image.
    editVideoProperties([this](VideoProperties &properties) {
        properties.hiddenMarkerOverrides.erase(150);
        properties.hiddenMarkerOverrides[groupA] = customMarkers(filled(64, 32, white));
    });
    // The new override reaches group A; the removed one (a group that does not exist) falls back
    // to the global image, which goes to every fixture without an override.
    EXPECT_EQ(sentNodes(), (Nodes{101, 102, 103, 104}));

    editVideoProperties([this](VideoProperties &properties) {
        properties.hiddenMarkerOverrides[groupA] = customMarkers(filled(64, 32, red));
    });
    EXPECT_EQ(sentNodes(), (Nodes{101, 102})) << "new bytes";
    editVideoProperties([this](VideoProperties &properties) {
        properties.hiddenMarkerOverrides[groupA].imageFile.name = QStringLiteral("other.png");
    });
    EXPECT_EQ(sentNodes(), Nodes{}) << "the file name alone";
    // The renamed override keeps its decoded picture, though nothing was sent for it.
    EXPECT_EQ(cache.imageFor(groupA).image.pixel(0, 0), red);

    // The global image changes while group A's override goes: one send to every fixture without an
    // override, the removed group among them, and none for the group on its own.
    editVideoProperties([this](VideoProperties &properties) {
        properties.hiddenMarkerOverrides.erase(groupA);
        properties.hiddenMarkers = customMarkers(filled(64, 32, white));
    });
    EXPECT_EQ(sentNodes(), (Nodes{101, 102, 103, 104}));
    EXPECT_TRUE(cache.groupEntries().empty());
}

TEST_F(HiddenMarkerSendTest, EligibilityOfPanelsAndProjects)
{
    // The versions lie around the limit of 3.5. With 2.9 a higher minor does not make up for a
    // lower major, and with 4.0 a minor below 5 does no harm, so the two numbers have to be
    // compared as a pair.
    addFixture(5, noGroup, QPointF(0, 20), 3, 4);
    addFixture(6, noGroup, QPointF(8, 20), 4, 0);
    addFixture(7, noGroup, QPointF(16, 20), 2, 9);
    configure({1, 2, 3, 4, 5, 6, 7, 8}); // 8 has no fixture
    editVideoProperties(
        [](VideoProperties &properties) { properties.hiddenMarkers = customMarkers(filled(64, 32, white)); });
    EXPECT_EQ(sentNodes(), (Nodes{101, 102, 103, 104, 106})) << "3.4 and 2.9 receive nothing, 3.5 and 4.0 do";

    // Fixtures and panels all stay in the project; only the configured set is empty, which is
    // enough to stop the sending.
    configure({});
    editVideoProperties(
        [](VideoProperties &properties) { properties.hiddenMarkers = customMarkers(filled(64, 32, red)); });
    EXPECT_EQ(sentNodes(), Nodes{}) << "no configured fixtures";
    configure({1, 2, 3, 4});

    // The test gives up its pointer and does not tell the cache. The edit that follows must still
    // update the stored image, which is read back through imageFor.
    sender.reset();
    editVideoProperties(
        [](VideoProperties &properties) { properties.hiddenMarkers = customMarkers(filled(64, 32, white)); });
    EXPECT_EQ(cache.imageFor(noGroup).image.pixel(0, 0), white) << "the entry follows without a controller";
    sender = std::make_shared<RecordingSender>();
    cache.setPanelController(sender);

    // The new sender is already set, so the empty result comes from the missing preset and not
    // from a missing controller.
    cache.onEditPresetChanged(nullptr, nullptr);
    EXPECT_EQ(sentNodes(), Nodes{}) << "no edit preset";
}

TEST_F(HiddenMarkerSendTest, AnUndecodableImageSendsOneZeroByte)
{
    testing_support::LogCapture log;
    editVideoProperties([](VideoProperties &properties) {
        properties.hiddenMarkers = customMarkers(filled(64, 32, white));
        // Only the bytes are replaced. The name still ends in .png, so the decoder does try them
        // and logs the failure.
        properties.hiddenMarkers.imageFile.data = QByteArray("garbage");
    });
    ASSERT_EQ(sender->sent.size(), 4u);
    for (const auto &item : sender->sent)
        EXPECT_EQ(item.second, QByteArray(1, '\0'));
    // One line for four sends shows that the image is decoded once and not again for each fixture.
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
}

TEST_F(HiddenMarkerSendTest, EditPresetChanges)
{
    editVideoProperties(
        [](VideoProperties &properties) { properties.hiddenMarkers = customMarkers(filled(64, 32, white)); });
    // Discards the sends of the first image, so the checks below see only what the preset edits
    // cause.
    sentNodes();
    editPreset([](EditPreset &preset) { preset.activeAreaPreset->area = QRect(4, 0, 64, 32); });
    EXPECT_EQ(sentNodes(), (Nodes{101, 102, 103, 104})) << "the active area moved";
    editPreset([this](EditPreset &preset) {
        preset.positionPreset->addGroupPlacement(groupA, QPointF(3, 0), QPointF(), 0);
        preset.positionPreset->addGroupPlacement(groupB, QPointF(), QPointF(), 0);
    });
    EXPECT_EQ(sentNodes(), (Nodes{101, 102})) << "group A moved; group B's new placement is all zero";
    // Group B already has the placement added in the edit above; only its rotation changes here,
    // and its one fixture is 3.
    editPreset([this](EditPreset &preset) { preset.positionPreset->setGroupRotation(groupB, 90); });
    EXPECT_EQ(sentNodes(), (Nodes{103}));
    editPreset([](EditPreset &preset) { preset.name = QStringLiteral("renamed"); });
    EXPECT_EQ(sentNodes(), Nodes{});
}

TEST_F(HiddenMarkerSendTest, AGroupMoveShiftsTheCut)
{
    // Only rows 0 and 1 carry the marker, the two rows fixture 1 covers, and both have it in the
    // same column, so the two halves of the payload are equal.
    QImage image = filled(64, 32, black);
    for (int y = 0; y < 2; y++)
        image.setPixel(11, y, white); // column 11: fixture 1's fourth pixel
    editVideoProperties([&](VideoProperties &properties) { properties.hiddenMarkers = customMarkers(image); });
    // Fixture 1 starts at column 8, so column 11 is its pixel 3 counted from 0: the low nibble of
    // the second byte in each row of four bytes.
    EXPECT_EQ(sender->sent[0].second, bytes({0x88, 0x8F, 0x88, 0x88, 0x88, 0x8F, 0x88, 0x88}));
    sentNodes();
    editPreset(
        [this](EditPreset &preset) { preset.positionPreset->addGroupPlacement(groupA, QPointF(2, 0), QPointF(), 0); });
    ASSERT_EQ(sentNodes(), (Nodes{101, 102}));
    // The new offset replaces the old one and is not added to it: the fixture starts at 8 - 2 = 6,
    // where adding would bring it back to 8. Column 11 is then pixel 5 counted from 0, the low
    // nibble of the third byte.
    editPreset([this](EditPreset &preset) { preset.positionPreset->setGroupOffset(groupA, QPointF(-2, 0)); });
    ASSERT_EQ(sender->sent.size(), 2u);
    // Fixture 1 now starts at column 6: column 11 is its sixth pixel.
    EXPECT_EQ(sender->sent[0].second, bytes({0x88, 0x88, 0x8F, 0x88, 0x88, 0x88, 0x8F, 0x88}));
}

TEST_F(HiddenMarkerSendTest, ConfiguredFixtureAndFixtureChanges)
{
    // White for the global image and red for group A, so a payload shows which of the two a
    // fixture was given.
    editVideoProperties([this](VideoProperties &properties) {
        properties.hiddenMarkers = customMarkers(filled(64, 32, white));
        properties.hiddenMarkerOverrides[groupA] = customMarkers(filled(64, 32, red));
    });
    sentNodes();

    // The change is made up by hand and the project's configured set stays as it was, so panel 9
    // does not have to exist.
    ConfiguredFixturesChange change;
    change.added = {3};
    ConfiguredFixtures::Entry before, after;
    before.panelId = 1;
    after.panelId = 1;
    // Both sides name panel 1, so this entry is listed as changed but brings no send; the next one
    // goes from panel 1 to 9 and does.
    change.changed[1] = {before, after};
    after.panelId = 9;
    change.changed[2] = {before, after};
    cache.onConfiguredFixturesChanged(change);
    // Added fixtures come before changed ones, so 103 stands ahead of 102.
    EXPECT_EQ(sentNodes(), (Nodes{103, 102})) << "the added fixture and the one on another panel";

    struct Step
    {
        const char *what;
        quint32 fixture;
        std::function<void(Fixture &)> edit;
        Nodes sent;
    };
    // The steps run in order on the same project and build on each other: fixture 3 leaves group B
    // for 77 and joins group A from there. They change only the fixture's groupId and not the
    // groups' lists.
    const Step steps[] = {
        {"a move", 4, [](Fixture &f) { f.position += QPointF(1, 0); }, {104}},
        {"a turn", 4, [](Fixture &f) { f.rotation = 90; }, {104}},
        {"nothing of the placement", 4, [](Fixture &f) { f.layerId = 3; }, {}},
        {"into a group without an override from none, moving",
         4,
         [this](Fixture &f) {
             f.groupId = groupB;
             f.position += QPointF(1, 0);
         },
         {}},
        {"between groups without overrides, moving",
         3,
         [](Fixture &f) {
             // No group with this id was added to the project; the fixture then counts as one
             // without an override.
             f.groupId = 77;
             f.position += QPointF(1, 0);
         },
         {103}},
        {"into the group with an override, not moving", 3, [this](Fixture &f) { f.groupId = groupA; }, {103}},
        {"out of it into no group", 1, [](Fixture &f) { f.groupId = noGroup; }, {101}},
    };
    for (const Step &s : steps) {
        editFixture(s.fixture, s.edit);
        EXPECT_EQ(sentNodes(), s.sent) << s.what;
    }
    // The override's picture went to fixture 3 when it joined group A, the global one to 1.
    editFixture(3, [](Fixture &f) { f.position += QPointF(1, 0); });
    ASSERT_EQ(sender->sent.size(), 1u);
    // Red has code 12, so two red pixels make CC, and the fixture lies wholly inside the image.
    EXPECT_EQ(sender->sent[0].second, QByteArray(8, char(0xCC)));
}

TEST_F(HiddenMarkerSendTest, ATurnedFixtureIsCutFromItsFirstPixel)
{
    // Fixture 4 turned a quarter about its first pixel's centre: its bounds are 2 × 8 at (15, 10);
    // the card's first pixel is the bounds' top right, so the cut starts h - 1 = 7 columns to the
    // left.
    editFixture(4, [](Fixture &f) { f.rotation = 90; });
    EXPECT_EQ(sentNodes(), Nodes{104}) << "the turn itself, with no image yet: one zero byte";
    QImage image(64, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; y++) {
        // The diagonal pattern repeats every three pixels, and 7 is not a multiple of 3, so a cut
        // 7 columns off gives other bytes. A plain image would hide such a shift.
        for (int x = 0; x < 64; x++)
            image.setPixel(x, y, (x + y) % 3 ? black : white);
    }
    editVideoProperties([&](VideoProperties &properties) { properties.hiddenMarkers = customMarkers(image); });
    ASSERT_EQ(sender->nodes(), (Nodes{101, 102, 103, 104}));
    // The expected bytes come from the cache's own functions, which earlier tests check by
    // themselves, so this test is about where the cut is taken.
    const QImage turned = HiddenMarkerImageCache::prepareImage(image, Vortan::ScaleMode::None, 90, QSize(64, 32));
    EXPECT_EQ(sender->sent[3].second, HiddenMarkerImageCache::packNibbles(turned, 15 - 7, 10, 2, 8));
    // Confirms that the two cuts differ in this image; if they were equal, the check above would
    // prove nothing about the shift.
    EXPECT_NE(sender->sent[3].second, HiddenMarkerImageCache::packNibbles(turned, 15, 10, 2, 8));
}
