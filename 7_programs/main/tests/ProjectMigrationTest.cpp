/*
 * Google Test cases that check what a project migration does to objects already stored in the
 * archive database. A typical test commits objects with put(), calls migrate() with a map that
 * says at which version each array was read, and then reads the committed result back through
 * ids() and committed(). Most version rules are tried on both sides of their boundary, so a row
 * just below it changes the data and a row at it leaves the data alone. The frame limit test goes
 * through loadProject() instead, because it also checks the message shown afterwards. The tests
 * share one launched application, one database and the legacy image values, so the fixture resets
 * these around each test, and tests that loop over rows call SetUp() again for each row.
 */
#include "main/tests/LaunchedApp.h"

#include "command_helpers/FrameStoreDirectory.h"
#include "fixture_library/DiskFixtureLibrary.h"
#include "fixture_library/ProjectFixPack.h"
#include "main/ProjectMigration.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/ArchiveImageData.h"
#include "zentavo_objects/DorskFixture.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/LegacyHandOver.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "archive/EditTransaction.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace migration_test {

// Gives the bytes of a one-colour image file of the given size and format, built in memory. The
// pixel format matters to tests that check what is detected from the file.
QByteArray encoded(const QSize &size, const char *format, QImage::Format pixels = QImage::Format_RGB32)
{
    QImage image(size, pixels);
    // A QImage made from a size has uninitialised pixels, so it is filled before it is saved.
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The key identifies the template to the fixture library; the archive id is chosen separately,
// when the template is passed to put().
std::unique_ptr<FixtureTemplate> makeTemplate(const FixTemplateKey &key, const QString &name,
                                              FixtureClass fixtureClass = FixtureClass::Fixture)
{
    auto fixtureTemplate = std::make_unique<FixtureTemplate>();
    fixtureTemplate->key = key;
    fixtureTemplate->name = name;
    fixtureTemplate->fixtureClass = fixtureClass;
    return fixtureTemplate;
}

// Without a layer id the fixture names no layer, which suits the tests that only care about its
// template.
std::unique_ptr<Fixture> makeFixture(quint32 templateId, quint32 layerId = Archive::INVALID_OBJECT)
{
    auto fixture = std::make_unique<Fixture>(templateId);
    fixture->layerId = layerId;
    return fixture;
}

std::unique_ptr<FrameImageData> makeImage(const QByteArray &bytes)
{
    auto image = std::make_unique<FrameImageData>();
    // The size is that of the encoded file before compression, not of the compressed bytes stored
    // on the next line.
    image->originalSize = qint32(bytes.size());
    image->compressedImageData = *compressFrameImage(bytes);
    return image;
}

// The ids of an array, committed, as "a b c".
std::string ids(Archive::ArrayId array)
{
    std::string text;
    // Only committed objects are listed, so changes must be committed first, as put() and
    // migrate() do. An empty array gives an empty string.
    auto iterator = Archive::ConstArrayIterator::committed(array);
    while (iterator.next())
        text += (text.empty() ? "" : " ") + std::to_string(iterator.id());
    return text;
}

// The caller supplies the holder so that the handle outlives this call and the raw pointer stays
// usable. Passing the same holder again replaces its object, so finish with the earlier pointer
// first, as the tests here do.
template<class T> const T *committed(Archive::ArrayId array, Archive::ObjectId id, Archive::ConstObjectPtr &holder)
{
    holder = Archive::getObject(array, id);
    return holder.as<T>();
}

// A project built in the database, then migrated with the directories read at the versions given.
class ProjectMigrationTest : public ::testing::Test
{
protected:
    // Also called at the top of each pass in the looping tests, with no TearDown() in between, so
    // it has to work on a used state as well as a fresh one. It does not reset platformOverride
    // itself; a looping test that needs an override sets it in each pass.
    void SetUp() override
    {
        LaunchedApp::launched();
        Archive::clearDatabase();
        headless().clear();
        beginLegacyLoad();
        app().engine().fixtureLibrary = nullptr;
    }
    void TearDown() override
    {
        // A test may have pointed this at a library that was local to its body and is already
        // destroyed here, so the pointer is dropped before the database is cleared.
        app().engine().fixtureLibrary = nullptr;
        app().platformOverride.reset();
        Archive::clearDatabase();
        beginLegacyLoad();
    }

    // Takes ownership of the object and commits it in a transaction of its own, so every put() is
    // visible to the migration and to the readers above as soon as it returns.
    void put(Archive::ArrayId array, Archive::ObjectId id, std::unique_ptr<Archive::ObjectBase> object)
    {
        Archive::EditTransaction transaction;
        Archive::addObject(array, id, Archive::ObjectPtr(std::move(object)));
        transaction.commit();
    }
    // Entries map a frame number to the archive id of the frame. The two are independent: number 1
    // may lead to id 9.
    void putFrameDirectory(const std::map<decimal, Archive::ObjectId> &entries)
    {
        auto directory = std::make_unique<FrameStoreDirectory>();
        for (const auto &[number, id] : entries)
            directory->enter(number, id);
        put(MISC_ARRAY_ID, frameStoreDirectoryRef.objectId, std::move(directory));
    }

    // The map goes from a version to the arrays read at it: {249, {FIXTURE_ARRAY_ID}} means the
    // fixtures were read at version 249. An empty map stands for nothing read, which leaves only
    // the rules that run on every load. The report is taken before the commit and returned by
    // value.
    ProjectMigration::Report migrate(const ArrayVersionMap &versions,
                                     const PlatformDefinition &definition = VarroPlatformDefinition())
    {
        Archive::EditTransaction transaction;
        const ProjectMigration::Report report = app().migrateProject(versions, definition);
        transaction.commit();
        return report;
    }
};

// The empty version map shows that this rule depends on no version. Template 1 is a distribution
// unit and fixture 1 uses it, so both go, while fixtures 0 and 2 keep their ids instead of closing
// the gap.
TEST_F(ProjectMigrationTest, DistributionUnitsAndTheirTemplatesGoOnEveryLoad)
{
    put(FIXTURE_TEMPLATE_ARRAY_ID, 0, makeTemplate(FixTemplateKey(1, 3, 7), "Panel"));
    put(FIXTURE_TEMPLATE_ARRAY_ID, 1, makeTemplate(FixTemplateKey(2, 3, 7), "Dorsk", FixtureClass::DistributionUnit));
    put(FIXTURE_ARRAY_ID, 0, makeFixture(0));
    put(FIXTURE_ARRAY_ID, 1, std::make_unique<DorskFixture>(1));
    put(FIXTURE_ARRAY_ID, 2, makeFixture(0));
    migrate({});
    EXPECT_EQ(ids(FIXTURE_ARRAY_ID), "0 2");
    EXPECT_EQ(ids(FIXTURE_TEMPLATE_ARRAY_ID), "0");
}

// Fixtures use templates 0 and 2, so template 1 is the unused one: at 249 it is removed, at 250 it
// stays. The version that decides is that of the fixture array, not of the template array.
TEST_F(ProjectMigrationTest, UnusedTemplatesGoBelowVersion250)
{
    const struct
    {
        uint16_t version;
        const char *templates;
    } rows[] = {{249, "0 2"}, {250, "0 1 2"}};
    for (const auto &row : rows) {
        SetUp();
        put(USAGE_TRACKER_ARRAY_ID, fixtureUsageTrackerRef.objectId, std::make_unique<FixtureUsageTracker>());
        for (quint8 id = 0; id < 3; ++id)
            put(FIXTURE_TEMPLATE_ARRAY_ID, id, makeTemplate(FixTemplateKey(id, 3, 7), QString::number(id)));
        put(FIXTURE_ARRAY_ID, 0, makeFixture(0));
        put(FIXTURE_ARRAY_ID, 1, makeFixture(2));
        // A damaged file: a template id beyond the 128 slots names none of them.
        put(FIXTURE_ARRAY_ID, 2, makeFixture(500));
        migrate({{row.version, {FIXTURE_ARRAY_ID}}});
        EXPECT_EQ(ids(FIXTURE_TEMPLATE_ARRAY_ID), row.templates) << row.version;
        // Every kept template has its state and colorimetry.
        EXPECT_EQ(Archive::objectCount(FIXTURE_TEMPLATE_STATE_ARRAY_ID),
                  Archive::objectCount(FIXTURE_TEMPLATE_ARRAY_ID))
            << row.version;
        EXPECT_EQ(Archive::objectCount(OUTPUT_COLORIMETRY_ARRAY_ID), Archive::objectCount(FIXTURE_TEMPLATE_ARRAY_ID))
            << row.version;
    }
}

TEST_F(ProjectMigrationTest, TemplatesAreRefreshedFromTheLibraryAndUnknownOnesKept)
{
    // Declared before the library so that it is destroyed after it, and the directory still exists
    // while the library is in use.
    QTemporaryDir packs;
    DiskFixtureLibrary library(packs.path(), packs.path(), 2, [] {});
    ProgressReporter silent;
    // The keys differ only in their first part, so a match has to compare the whole key.
    const FixTemplateKey known(1, 3, 7);
    const FixTemplateKey unknown(2, 3, 7);
    FixtureTemplate libraryCopy = *makeTemplate(known, "Library panel");
    libraryCopy.horizontalPixels = 64;
    // The library knows just this one template, with a name and a pixel count that differ from the
    // project's copy under the same key.
    library.addProjectTemplates({libraryCopy}, silent);
    app().engine().fixtureLibrary = &library;

    put(USAGE_TRACKER_ARRAY_ID, fixtureUsageTrackerRef.objectId, std::make_unique<FixtureUsageTracker>());
    // Ids 5 and 9 leave gaps, so a refresh that renumbered the templates would be noticed.
    put(FIXTURE_TEMPLATE_ARRAY_ID, 5, makeTemplate(known, "Old panel"));
    put(FIXTURE_TEMPLATE_ARRAY_ID, 9, makeTemplate(unknown, "Project panel"));
    migrate({});

    Archive::ConstObjectPtr holder;
    const auto *refreshed = committed<FixtureTemplate>(FIXTURE_TEMPLATE_ARRAY_ID, 5, holder);
    ASSERT_TRUE(refreshed);
    // The content comes from the library but the id stays that of the project, because fixtures
    // refer to their template by id.
    EXPECT_EQ(refreshed->id(), 5u);
    EXPECT_EQ(refreshed->name, QStringLiteral("Library panel"));
    EXPECT_EQ(refreshed->horizontalPixels, 64u);
    const auto *kept = committed<FixtureTemplate>(FIXTURE_TEMPLATE_ARRAY_ID, 9, holder);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->name, QStringLiteral("Project panel"));

    // The exchange goes both ways: the template the library lacked is added to its project pack,
    // while the known one keeps the library's content and is not overwritten by "Old panel".
    const auto &pack = library.projectPack().templates();
    ASSERT_EQ(pack.count(unknown), 1u);
    EXPECT_EQ(pack.at(unknown).name, QStringLiteral("Project panel"));
    ASSERT_EQ(pack.count(known), 1u);
    EXPECT_EQ(pack.at(known).name, QStringLiteral("Library panel"));
    EXPECT_EQ(Archive::objectCount(FIXTURE_TEMPLATE_STATE_ARRAY_ID), 2u);
}

// At 121 the member list is built from the layer id held by each fixture, so layer 0 gets {0, 1}.
// At 122 the stored list is taken as it is, and here it is empty.
TEST_F(ProjectMigrationTest, LayersListTheirFixturesBelowVersion122)
{
    const struct
    {
        uint16_t version;
        std::set<quint32> members;
    } rows[] = {{121, {0, 1}}, {122, {}}};
    for (const auto &row : rows) {
        SetUp();
        put(LAYER_ARRAY_ID, 0, std::make_unique<Layer>());
        put(FIXTURE_ARRAY_ID, 0, makeFixture(0, 0));
        put(FIXTURE_ARRAY_ID, 1, makeFixture(0, 0));
        // Its layer does not exist: skipped.
        put(FIXTURE_ARRAY_ID, 2, makeFixture(0, 7));
        migrate({{row.version, {LAYER_ARRAY_ID}}});
        Archive::ConstObjectPtr holder;
        const auto *layer = committed<Layer>(LAYER_ARRAY_ID, 0, holder);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->fixtures, row.members) << row.version;
        // Fixture 2 names layer 7, and no such layer may be created for it.
        EXPECT_EQ(ids(LAYER_ARRAY_ID), "0") << row.version;
    }
}

// The two legacy images go to different places: the canvas background into the archive image
// object, the video image into the frame store as a new frame. Their sizes differ, 8x4 and 16x9,
// so mixing them up would show.
TEST_F(ProjectMigrationTest, ImagesOfOldPropertiesAreTakenOverBelowVersion126)
{
    const QByteArray background = encoded(QSize(8, 4), "PNG");
    const QByteArray pattern = encoded(QSize(16, 9), "PNG", QImage::Format_ARGB32);
    for (const uint16_t version : {125, 126}) {
        SetUp();
        put(MISC_ARRAY_ID, archiveImageDataRef.objectId, std::make_unique<ArchiveImageData>());
        // Number 1 and id 0 are already taken, so the new frame has to find the next free value of
        // each.
        putFrameDirectory({{1, 0}});
        put(FRAME_STORE_METADATA_ARRAY_ID, 0, std::make_unique<FrameImageMetadata>());
        put(FRAME_STORE_DATA_ARRAY_ID, 0, makeImage(background));
        // Set in each pass, since the pass at 125 hands both images over and leaves these values
        // empty.
        legacyCanvasBackgroundImage() = background;
        legacyVideoImage() = pattern;
        migrate({{version, {MISC_ARRAY_ID}}});

        Archive::ConstObjectPtr holder;
        const auto *image = committed<ArchiveImageData>(MISC_ARRAY_ID, archiveImageDataRef.objectId, holder);
        ASSERT_TRUE(image);
        if (version == 126) {
            EXPECT_TRUE(image->data.isEmpty());
            EXPECT_EQ(ids(FRAME_STORE_METADATA_ARRAY_ID), "0");
            continue;
        }
        EXPECT_EQ(image->data, background);
        EXPECT_TRUE(legacyCanvasBackgroundImage().isEmpty());
        EXPECT_TRUE(legacyVideoImage().isEmpty());
        // The pattern: the next free id of both frame arrays, the lowest free number from 1.
        EXPECT_EQ(ids(FRAME_STORE_METADATA_ARRAY_ID), "0 1");
        EXPECT_EQ(ids(FRAME_STORE_DATA_ARRAY_ID), "0 1");
        const auto *directory = committed<FrameStoreDirectory>(MISC_ARRAY_ID, frameStoreDirectoryRef.objectId, holder);
        ASSERT_TRUE(directory);
        // Number 1 was in use, so the pattern gets number 2, which leads to the new id 1.
        EXPECT_EQ(directory->objectIdOf(2), 1u);
        const auto *metadata = committed<FrameImageMetadata>(FRAME_STORE_METADATA_ARRAY_ID, 1, holder);
        ASSERT_TRUE(metadata);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(metadata->name));
        // The format name is expected in lower case, although the image was encoded with "PNG".
        EXPECT_EQ(metadata->imageFormat, QByteArray("png"));
        EXPECT_EQ(metadata->imageSize, QSize(16, 9));
        EXPECT_TRUE(metadata->imageFlag);
        EXPECT_FALSE(metadata->highBitDepth);
        const auto *data = committed<FrameImageData>(FRAME_STORE_DATA_ARRAY_ID, 1, holder);
        ASSERT_TRUE(data);
        // If the data cannot be unpacked, the fallback is an empty array, which differs from the
        // pattern and fails the check.
        EXPECT_EQ(data->uncompressedImage().value_or(QByteArray()), pattern);
    }
}

// Frames filed out of id order: numbers 1, 2, 3 lead to ids 9, 2, 5; image 11 has no description.
// Casko keeps one frame, Varro twelve; the first frames by id are kept, paired by id.
TEST_F(ProjectMigrationTest, FramesBeyondThePlatformLimitAreDroppedAndReported)
{
    const QByteArray bytes = encoded(QSize(4, 4), "PNG");
    // With Casko the kept frame is id 2, the lowest id, even though number 1 leads to id 9. In the
    // last row 3 + 10 = 13 frames meet a limit of 12, so id 21, filed as number 13, is dropped.
    // Image 11 has no description and is not counted in the message; it goes when frames are
    // dropped and stays when the limit is not exceeded.
    const struct
    {
        std::shared_ptr<PlatformDefinition> definition;
        int extraFrames;
        const char *frames;
        const char *images;
        std::map<decimal, Archive::ObjectId> directory;
        const char *message;
    } rows[] = {
        {std::make_shared<CaskoPlatformDefinition>(),
         0,
         "2",
         "2",
         {{2, 2}},
         "This platform only supports 1 frames. Discarding 2 extra frames"},
        {std::make_shared<VarroPlatformDefinition>(), 0, "2 5 9", "2 5 9 11", {{1, 9}, {2, 2}, {3, 5}}, nullptr},
        {std::make_shared<VarroPlatformDefinition>(),
         10,
         "2 5 9 12 13 14 15 16 17 18 19 20",
         "2 5 9 12 13 14 15 16 17 18 19 20",
         {{1, 9}, {2, 2}, {3, 5}, {4, 12}, {5, 13}, {6, 14}, {7, 15}, {8, 16}, {9, 17}, {10, 18}, {11, 19}, {12, 20}},
         "This platform only supports 12 frames. Discarding 1 extra frames"},
    };
    for (const auto &row : rows) {
        SetUp();
        std::map<decimal, Archive::ObjectId> entries{{1, 9}, {2, 2}, {3, 5}};
        std::vector<Archive::ObjectId> frameIds{9, 2, 5};
        for (int i = 0; i < row.extraFrames; ++i) {
            // Extra frames continue with numbers from 4 and ids from 12, which leaves id 11 free
            // for the image without a description.
            entries.emplace(4 + i, 12 + i);
            frameIds.push_back(Archive::ObjectId(12 + i));
        }
        putFrameDirectory(entries);
        for (const Archive::ObjectId id : frameIds) {
            put(FRAME_STORE_METADATA_ARRAY_ID, id, std::make_unique<FrameImageMetadata>());
            put(FRAME_STORE_DATA_ARRAY_ID, id, makeImage(bytes));
        }
        put(FRAME_STORE_DATA_ARRAY_ID, 11, makeImage(bytes));

        // loadProject() is given no platform definition, so the one to test is set as an override,
        // again for each row.
        app().platformOverride = PlatformInfo{false, false, row.definition};
        ASSERT_TRUE(app().loadProject({}, nullptr));
        EXPECT_TRUE(headless().boxes().empty()) << "told after the load";
        // The message appears only once the event loop runs, so the events are processed here,
        // after the check that no box was shown during the load.
        QCoreApplication::processEvents();

        EXPECT_EQ(ids(FRAME_STORE_METADATA_ARRAY_ID), row.frames);
        EXPECT_EQ(ids(FRAME_STORE_DATA_ARRAY_ID), row.images);
        Archive::ConstObjectPtr holder;
        const auto *directory = committed<FrameStoreDirectory>(MISC_ARRAY_ID, frameStoreDirectoryRef.objectId, holder);
        ASSERT_TRUE(directory);
        EXPECT_EQ(directory->byNumber(), row.directory) << row.frames;
        if (row.message) {
            // Exactly one box per row, which relies on SetUp() having cleared those of the row
            // before.
            ASSERT_EQ(headless().boxes().size(), 1u);
            EXPECT_EQ(headless().boxes()[0].title, QStringLiteral("Stored frames discarded"));
            EXPECT_EQ(headless().boxes()[0].text, QString::fromLatin1(row.message));
        } else {
            EXPECT_TRUE(headless().boxes().empty());
        }
    }
}

// Description 1 has no image; image 0 has no description. Paired by position, description 1
// would take the JPEG; paired by id it keeps its empty name, and description 3 gets "png".
TEST_F(ProjectMigrationTest, FrameFormatNamesAreDetectedBelowVersion449)
{
    // At 448 the format is read from the image bytes with the same id; at 449 even description 3,
    // which has a PNG image, keeps its empty name.
    const struct
    {
        uint16_t version;
        const char *first;
        const char *second;
    } rows[] = {{448, "", "png"}, {449, "", ""}};
    for (const auto &row : rows) {
        SetUp();
        put(FRAME_STORE_METADATA_ARRAY_ID, 1, std::make_unique<FrameImageMetadata>());
        put(FRAME_STORE_METADATA_ARRAY_ID, 3, std::make_unique<FrameImageMetadata>());
        put(FRAME_STORE_DATA_ARRAY_ID, 0, makeImage(encoded(QSize(4, 4), "JPEG")));
        put(FRAME_STORE_DATA_ARRAY_ID, 3, makeImage(encoded(QSize(4, 4), "PNG")));
        migrate({{row.version, {FRAME_STORE_METADATA_ARRAY_ID}}});
        Archive::ConstObjectPtr holder;
        EXPECT_EQ(committed<FrameImageMetadata>(FRAME_STORE_METADATA_ARRAY_ID, 1, holder)->imageFormat,
                  QByteArray(row.first))
            << row.version;
        EXPECT_EQ(committed<FrameImageMetadata>(FRAME_STORE_METADATA_ARRAY_ID, 3, holder)->imageFormat,
                  QByteArray(row.second))
            << row.version;
    }
}

// Three rules follow the version of the preset array, each with a pair of rows around its
// boundary. Below 320, preset 0 becomes an EditPreset; below 363, the LUT id of a preset is reset
// to 0; below 421, hidden markers with their controls enabled and no mode get StarTracker.
TEST_F(ProjectMigrationTest, PresetRulesFollowThePresetDirectoryVersion)
{
    const auto withLut = [](quint32 dataId) {
        auto preset = std::make_unique<Preset>();
        preset->colourPreset = std::make_unique<ColourPreset>();
        preset->colourPreset->lut.dataId = dataId;
        // Strength and the enabled flag are set so that the checks can tell a reset of the LUT id
        // alone from a reset of the whole LUT.
        preset->colourPreset->lut.strength = 400;
        preset->colourPreset->lut.enabled = true;
        return preset;
    };
    const struct
    {
        uint16_t version;
        bool editPreset;
        quint32 lutId;
        HiddenMarker::MarkersMode mode;
    } rows[] = {
        {319, true, 0, HiddenMarker::MarkersMode::StarTracker},
        {320, false, 0, HiddenMarker::MarkersMode::StarTracker},
        {362, false, 0, HiddenMarker::MarkersMode::StarTracker},
        {363, false, 4, HiddenMarker::MarkersMode::StarTracker},
        {420, false, 4, HiddenMarker::MarkersMode::StarTracker},
        {421, false, 4, HiddenMarker::MarkersMode::None},
    };
    for (const auto &row : rows) {
        SetUp();
        put(PRESET_ARRAY_ID, 0, withLut(0));
        put(PRESET_ARRAY_ID, 1, withLut(4));
        auto video = std::make_unique<VideoProperties>();
        video->hiddenMarkers.controlsEnabled = true;
        // The three overrides cover the cases: 4 has controls enabled and no mode, so it changes
        // like the main markers; 5 has controls disabled and stays at None; 6 already has a mode
        // of its own, which must survive.
        video->hiddenMarkerOverrides[4].controlsEnabled = true;
        video->hiddenMarkerOverrides[5].controlsEnabled = false;
        video->hiddenMarkerOverrides[6].controlsEnabled = true;
        video->hiddenMarkerOverrides[6].markersMode = HiddenMarker::MarkersMode::RedSpy;
        put(MISC_ARRAY_ID, videoPropertiesRef.objectId, std::move(video));
        // The video properties live in the misc array, yet it is the preset array's version that
        // decides about their markers.
        migrate({{row.version, {PRESET_ARRAY_ID}}});

        Archive::ConstObjectPtr holder;
        const auto *edit = committed<Preset>(PRESET_ARRAY_ID, 0, holder);
        ASSERT_TRUE(edit);
        // The object is read as a Preset, which works for both outcomes, and the cast then tells
        // whether it was replaced by the derived type.
        const auto *asEdit = dynamic_cast<const EditPreset *>(edit);
        EXPECT_EQ(asEdit != nullptr, row.editPreset) << row.version;
        if (asEdit) {
            EXPECT_EQ(asEdit->activePresetId, Archive::INVALID_OBJECT);
            ASSERT_TRUE(asEdit->colourPreset);
            // The conversion has to carry the colour settings over and not start from an empty
            // preset.
            EXPECT_EQ(asEdit->colourPreset->lut.strength, 400);
        }
        const auto *preset = committed<Preset>(PRESET_ARRAY_ID, 1, holder);
        EXPECT_EQ(preset->colourPreset->lut.dataId, row.lutId) << row.version;
        EXPECT_EQ(preset->colourPreset->lut.strength, 400);
        EXPECT_TRUE(preset->colourPreset->lut.enabled);

        const auto *properties = committed<VideoProperties>(MISC_ARRAY_ID, videoPropertiesRef.objectId, holder);
        EXPECT_EQ(properties->hiddenMarkers.markersMode, row.mode) << row.version;
        EXPECT_EQ(properties->hiddenMarkerOverrides.at(4).markersMode, row.mode) << row.version;
        EXPECT_EQ(properties->hiddenMarkerOverrides.at(5).markersMode, HiddenMarker::MarkersMode::None);
        EXPECT_EQ(properties->hiddenMarkerOverrides.at(6).markersMode, HiddenMarker::MarkersMode::RedSpy);
    }
}

// Only the enabled flag is cleared; the chosen frame number 3 is kept. The empty map shows that
// this happens whatever the version.
TEST_F(ProjectMigrationTest, AProjectNeverOpensWithTheFallbackFrameActive)
{
    auto fallback = std::make_unique<FallbackFrame>();
    fallback->enabled = true;
    fallback->frame = 3;
    put(MISC_ARRAY_ID, fallbackFrameRef.objectId, std::move(fallback));
    migrate({});
    Archive::ConstObjectPtr holder;
    const auto *frame = committed<FallbackFrame>(MISC_ARRAY_ID, fallbackFrameRef.objectId, holder);
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->enabled);
    EXPECT_EQ(frame->frame, 3u);
}

// A new project: nothing read, so only the every-load rules run and they find nothing to do.
TEST_F(ProjectMigrationTest, ANewProjectRunsOnlyTheEveryLoadRules)
{
    put(LAYER_ARRAY_ID, 0, std::make_unique<Layer>());
    put(FIXTURE_ARRAY_ID, 0, makeFixture(0, 0));
    put(PRESET_ARRAY_ID, 0, std::make_unique<Preset>());
    // A legacy image is waiting, but no misc array version is given, so it must not become a
    // frame; the last check expects the frame store to stay empty.
    legacyVideoImage() = encoded(QSize(2, 2), "PNG");
    const ProjectMigration::Report report = migrate({});
    EXPECT_EQ(report.droppedFrames, 0u);
    Archive::ConstObjectPtr holder;
    // Fixture 0 names layer 0, yet the member list stays empty, because the rule that fills it
    // needs a layer array read below version 122.
    EXPECT_TRUE(committed<Layer>(LAYER_ARRAY_ID, 0, holder)->fixtures.empty());
    // Likewise preset 0 is not turned into an edit preset when no preset array version is given.
    EXPECT_FALSE(Archive::getObject(editPresetRef).as<EditPreset>());
    EXPECT_EQ(ids(FRAME_STORE_METADATA_ARRAY_ID), "");
}

} // namespace migration_test
