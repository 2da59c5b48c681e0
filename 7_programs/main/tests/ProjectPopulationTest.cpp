/*
 * Fills project databases through populateProject and applyNewProjectData and checks what the
 * commits leave behind. A test adds the records a project already has and sets the values it needs
 * on the shared TestPlatform. It then populates inside a transaction and compares the committed
 * objects, by id, type and field, with expected values. The order matters: records and platform
 * values must be in place before population, which decides from them what to create, convert or
 * leave alone. Tests that walk a table replace the database for each row, so no row sees the
 * objects of the one before.
 */
#include "main/ProjectPopulation.h"

#include "main/tests/TestPlatform.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "archive/DatabaseFileSettings.h"
#include "archive/EditTransaction.h"
#include "archive/TypeCodes.h"
#include "command_helpers/FrameStoreDirectory.h"
#include "commands/ColourResetCommands.h"
#include "testing/LogCapture.h"
#include "zentavo_objects/ActiveAreaPreset.h"
#include "zentavo_objects/ArchiveImageData.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ColourGains.h"
#include "zentavo_objects/ColourLut3dData.h"
#include "zentavo_objects/ColourParameters.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/ColourSpace.h"
#include "zentavo_objects/DorskConfiguration.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/GuiState.h"
#include "zentavo_objects/IpControlProfile.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/LegacyProjectProperties.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/MirelModeData.h"
#include "zentavo_objects/NewProjectData.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/SpectralPreviewPanelInfo.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/LegacyPropertiesStream.h"
#include "zentavo_objects/tests/ObjectTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

// A project database of the unit's layout, current while the test runs; the one that was current
// before is current again afterwards.
class PopulationTest : public ::testing::Test
{
protected:
    // The types are registered before any database exists, and the current database id is read
    // before recreate() changes it. Read later, the id would be that of the test's own database,
    // and TearDown would make a destroyed database current.
    void SetUp() override
    {
        ZentavoObjects::registerTypes();
        m_previous = Archive::currentDatabaseId();
        recreate();
    }
    void TearDown() override
    {
        Archive::destroyDatabase(m_id);
        Archive::setCurrentDatabaseId(m_previous);
    }

    // An empty database in place of the test's one.
    void recreate()
    {
        // The first call comes from SetUp, when there is no database yet and the id is still
        // invalid. Later calls destroy the old database first, so the fixture owns at most one at
        // a time.
        if (m_id != Archive::INVALID_ID)
            Archive::destroyDatabase(m_id);
        m_id = Archive::createDatabase(projectDatabaseSettings(), projectDirectoryTable());
        // The new database has to be made current here, because add() and most of the checks name
        // an array and an object but no database.
        Archive::setCurrentDatabaseId(m_id);
    }

    // Each call is a transaction of its own, so the object is committed when the call returns and
    // the population that follows finds it. Without an id the archive picks one: three fixtures
    // added to an empty array are expected under 0, 1 and 2. Pass an id where the place matters,
    // as for the singletons.
    Archive::ObjectId add(Archive::ArrayId arrayId, std::unique_ptr<Archive::ObjectBase> object,
                          Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        Archive::EditTransaction transaction;
        Archive::addObject(arrayId, id, Archive::ObjectPtr(std::move(object)));
        transaction.commit();
        return id;
    }

    // The population runs in the caller's transaction, which is why it is opened and committed
    // here. The checks read committed objects, so they must come after this call returns.
    void populate(bool liveProject)
    {
        Archive::EditTransaction transaction;
        populateProject({}, liveProject, platform);
        transaction.commit();
    }

    // Saves the project into a folder of array files and reads it back into a new database, as
    // opening the project again would.
    void saveAndReload(const QString &folder)
    {
        // These settings attach the database that is already filled to a new folder; the save
        // below then writes it there. The stream version must be the same here and at the
        // reopening, since it tells how the objects are laid out.
        Archive::DatabaseFileSettings create;
        create.path = folder;
        create.streamVersion = ProjectStreamVersion;
        create.openExisting = false;
        Archive::openDatabase(create, m_id);
        // A failed assertion leaves only this helper, not the test that called it. Such assertions
        // also need a function that returns void, so the helper has no result.
        ASSERT_TRUE(Archive::saveDatabase(true, m_id));
        // Destroys the filled database, so whatever the test finds afterwards can only have come
        // from the folder.
        recreate();
        Archive::DatabaseFileSettings open;
        open.path = folder;
        open.streamVersion = ProjectStreamVersion;
        Archive::openDatabase(open, m_id);
    }

    // This outlives recreate(): a value set for one row of a table still holds in the next. A test
    // that varies the platform must therefore assign each field it uses for every row.
    TestPlatform platform;

private:
    // The database to make current again in TearDown.
    Archive::DatabaseId m_previous = Archive::INVALID_ID;
    // Invalid until the first recreate(), which takes that to mean there is nothing to destroy.
    Archive::DatabaseId m_id = Archive::INVALID_ID;
};

namespace {

// The holder keeps the object alive, and the returned pointer is good only as long as the holder
// has it. Passing the same holder again lets go of the earlier object, so finish with one pointer
// before asking for the next, or use a holder for each.
template<class T> const T *committed(const Archive::ObjectRef &ref, Archive::ConstObjectPtr &holder)
{
    holder = Archive::getObject(ref);
    return holder.as<T>();
}

// The committed ids of the array, ascending, separated by spaces.
std::string idsOf(Archive::ArrayId arrayId)
{
    // Ids 0 and 2 give "0 2", with no space at either end. An empty array gives "", which the
    // tests compare with to show that nothing was stored.
    std::string ids;
    for (auto iterator = Archive::ConstArrayIterator::committed(arrayId); iterator.next();)
        ids += (ids.empty() ? "" : " ") + std::to_string(iterator.id());
    return ids;
}

// Every committed object of the arrays by place; equal snapshots hold the very same objects.
using Snapshot = std::map<std::pair<Archive::ArrayId, Archive::ObjectId>, const Archive::ObjectBase *>;
// The map keeps plain addresses, so the caller must keep the holders for as long as it compares
// snapshots. If an object were freed, a new one could get its address and a change would look like
// none. Adding to one list over several calls keeps the objects of the earlier snapshots alive
// too.
Snapshot snapshotOf(const std::vector<Archive::ArrayId> &arrays, std::vector<Archive::ConstObjectPtr> &holders)
{
    Snapshot snapshot;
    for (const Archive::ArrayId arrayId : arrays) {
        for (auto iterator = Archive::ConstArrayIterator::committed(arrayId); iterator.next();) {
            holders.push_back(iterator.object());
            snapshot[{arrayId, iterator.id()}] = iterator.object().get();
        }
    }
    return snapshot;
}

// The arrays saved with the project. After a reload they must hold objects at the same places as
// before, which the run-time arrays below must not.
const std::vector<Archive::ArrayId> ContentArrays{MISC_ARRAY_ID,
                                                  FIXTURE_TEMPLATE_ARRAY_ID,
                                                  FIXTURE_ARRAY_ID,
                                                  GROUP_ARRAY_ID,
                                                  PRESET_ARRAY_ID,
                                                  LAYER_ARRAY_ID,
                                                  ColourLutData::TableArrayId,
                                                  SPECTRAL_PREVIEW_PARAMS_ARRAY_ID,
                                                  FRAME_STORE_METADATA_ARRAY_ID,
                                                  FRAME_STORE_DATA_ARRAY_ID};
const std::vector<Archive::ArrayId> RunTimeArrays{MISC_STATE_ARRAY_ID, USAGE_TRACKER_ARRAY_ID, LIVE_CONTROL_ARRAY_ID,
                                                  MIREL_ITEMS_ARRAY_ID};

// The codes count from 0 to 30 and start again, so a control value's code shows which parameter it
// was made from: parameter 7 has code 7, and parameter 511 has 511 - 16 * 31 = 15.
LiveControlProfileTemplate profileTemplate(int count)
{
    LiveControlProfileTemplate result;
    result.name = QStringLiteral("template of %1").arg(count);
    for (int i = 0; i < count; ++i) {
        LiveControlDef parameter;
        parameter.code = quint8(i % 31);
        result.addParameter(parameter);
    }
    return result;
}

// As testing_support::encodedImage, which this program cannot link: the library that holds it
// brings its own main.
QByteArray encodedImage(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage sampleImage(QImage::Format format, const QSize &size)
{
    // The fill is half transparent, but only a format with an alpha channel keeps that. ARGB32
    // therefore gives an image with alpha and RGB32 an opaque one from the same colour.
    QImage image(size, format);
    image.fill(QColor(200, 40, 10, 128));
    return image;
}

// Prints 16 bits for each channel, so that precision lost on the way shows. An 8-bit value v
// widens to v * 257, which gives 255 as 65535. The 32776 expected in one row lies between 127 *
// 257 = 32639 and 128 * 257 = 32896, so a colour cut to 8 bits would not match it.
QString describe(const QColor &c)
{
    const QRgba64 rgba = c.rgba64();
    return QStringLiteral("{%1 %2 %3 %4}").arg(rgba.red()).arg(rgba.green()).arg(rgba.blue()).arg(rgba.alpha());
}

} // namespace

TEST_F(PopulationTest, AnEmptyProjectGetsEverySingleton)
{
    // The place and the type are checked together, since an object of the wrong type at a known
    // place would pass a check that only looks for its presence.
    const struct
    {
        Archive::ObjectRef place;
        uint32_t typeId;
    } content[] = {
        {canvasPropertiesRef, CanvasProperties::staticTypeId()},
        {videoPropertiesRef, VideoProperties::staticTypeId()},
        {presetDirectoryRef, ArchiveDirectory<Preset, PRESET_ARRAY_ID>::staticTypeId()},
        {liveControlProfileRef, LiveControlProfile::staticTypeId()},
        {guiStateRef, GuiState::staticTypeId()},
        {mirelModeDataRef, MirelModeData::staticTypeId()},
        {archiveImageDataRef, ArchiveImageData::staticTypeId()},
        {dorskConfigurationRef, DorskConfiguration::staticTypeId()},
        {failoverPropertiesRef, FailoverProperties::staticTypeId()},
        {ipControlProfileRef, IpControlProfile::staticTypeId()},
        {stackingPropertiesRef, StackingProperties::staticTypeId()},
        {projectPropertiesRef, ProjectProperties::staticTypeId()},
        {testPatternPropertiesRef, TestPatternProperties::staticTypeId()},
        {fallbackFrameRef, FallbackFrame::staticTypeId()},
        {frameStoreDirectoryRef, FrameStoreDirectory::staticTypeId()},
        {spectralPreviewDirectoryRef, SpectralPreviewDirectory::staticTypeId()},
        {editPresetRef, EditPreset::staticTypeId()},
    };
    // Both kinds of project must get the same content; only the run-time arrays may differ. Each
    // starts from an empty database, so the second pass does not find the objects of the first.
    for (const bool live : {true, false}) {
        SCOPED_TRACE(live ? "live project" : "not live");
        recreate();
        populate(live);
        for (const auto &row : content) {
            const Archive::ConstObjectPtr object = Archive::getObject(row.place);
            ASSERT_TRUE(object) << row.place.arrayId << "/" << row.place.objectId;
            EXPECT_EQ(object->typeId(), row.typeId) << row.place.arrayId << "/" << row.place.objectId;
        }
        // Ids 6 and 8 are absent on purpose: other tests put the old properties record and the old
        // image there, and a new project has neither. A new singleton in this array changes this
        // list.
        EXPECT_EQ(idsOf(MISC_ARRAY_ID), "0 1 2 3 4 5 7 9 10 12 13 14 15 16 17 20");
        EXPECT_EQ(idsOf(PRESET_ARRAY_ID), "0");
        EXPECT_EQ(idsOf(LAYER_ARRAY_ID), "0");
        EXPECT_EQ(idsOf(ColourLutData::TableArrayId), "0");
        EXPECT_EQ(idsOf(SPECTRAL_PREVIEW_PARAMS_ARRAY_ID), "0");
        // The state objects exist only in a live project. Ids 0 to 18 are filled without a gap, 19
        // stays empty, and 20 and 21 follow.
        EXPECT_EQ(idsOf(MISC_STATE_ARRAY_ID), live ? "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 20 21" : "");
        EXPECT_EQ(idsOf(USAGE_TRACKER_ARRAY_ID), live ? "0 1 2" : "");
        // The default profile has no parameters, hence no control values.
        EXPECT_EQ(idsOf(LIVE_CONTROL_ARRAY_ID), "");

        Archive::ConstObjectPtr holder;
        const Layer *layer = committed<Layer>(Archive::ObjectRef(Archive::CURRENT_DATABASE, LAYER_ARRAY_ID, 0), holder);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->name, QStringLiteral("Layer 1"));
        EXPECT_EQ(layer->index, -100);
        EXPECT_TRUE(
            Archive::getObject(ColourLutData::TableArrayId, ColourLutData::TableObjectId).as<ColourLut3dData>());

        Archive::ConstObjectPtr directoryHolder;
        const auto *directory = committed<SpectralPreviewDirectory>(spectralPreviewDirectoryRef, directoryHolder);
        ASSERT_TRUE(directory);
        // Goes from number 0.0 to an object id and from there to the panel's object. The last
        // check of the loop takes the id back to the number, so an entry made in one direction
        // alone fails.
        const Archive::ConstObjectPtr simulated =
            Archive::getObject(SPECTRAL_PREVIEW_PARAMS_ARRAY_ID, directory->objectIdOf(0.0));
        ASSERT_TRUE(simulated.as<SpectralPreviewPanelInfo>());
        EXPECT_EQ(simulated.as<SpectralPreviewPanelInfo>()->name, QStringLiteral("Simulated"));
        EXPECT_EQ(simulated.as<SpectralPreviewPanelInfo>()->params, Veridel::defaultRgbfPanelParams());
        EXPECT_EQ(directory->numberOf(simulated.id()), 0.0) << "both maps of the directory";
    }
}

TEST_F(PopulationTest, DefaultsComeFromThePlatform)
{
    // Set before populate(), which reads the platform while it creates the objects; a later change
    // would not reach them.
    platform.canvasCapacity = CanvasCapacity(QSize(3840, 2160), FrameRate(50, false));
    platform.genlockSource = VideoInputKey{VideoInputKey::Internal, VideoInputKey::ActiveInput};
    platform.trunks = 4;
    populate(true);

    // One holder serves the whole test, because the checks on each object end before the next one
    // is fetched.
    Archive::ConstObjectPtr holder;
    const auto *canvas = committed<CanvasProperties>(canvasPropertiesRef, holder);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->capacity, platform.canvasCapacity);
    EXPECT_EQ(canvas->unit, CanvasUnit::Pixels);
    EXPECT_TRUE(canvas->hdrEnabled);
    EXPECT_FALSE(canvas->interpolated);
    EXPECT_EQ(canvas->gridSpacing, 10);

    const auto *video = committed<VideoProperties>(videoPropertiesRef, holder);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->genlockSource, platform.genlockSource);

    const auto *network = committed<PanelNetworkState>(panelNetworkStateRef, holder);
    ASSERT_TRUE(network);
    EXPECT_EQ(network->trunks.size(), 4u);

    const auto *preset = committed<EditPreset>(editPresetRef, holder);
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->name, QStringLiteral("Edit preset"));
    EXPECT_EQ(preset->activePresetId, Archive::INVALID_OBJECT);
    EXPECT_TRUE(preset->colourPreset && preset->positionPreset && preset->activeAreaPreset && preset->spectrelPreset);
    EXPECT_TRUE(preset->kinds.testFlag(Preset::Colour));
    EXPECT_TRUE(preset->kinds.testFlag(Preset::Position));
    EXPECT_TRUE(preset->kinds.testFlag(Preset::SpectrelColourSpace));
    // The look of a new project is the one a colour reset gives, not the bare record's.
    ASSERT_TRUE(preset->colourPreset);
    const ColourSpace &space = preset->colourPreset->parameters.colourSpace;
    EXPECT_EQ(space, *colourSpacePreset(ColourSpaceKind::Bt709))
        << "kind " << space.kind << " gamma " << space.gamma << " temperature " << space.temperature;
    EXPECT_EQ(preset->colourPreset->parameters, ResetColourParametersCommand::resetParameters());
    EXPECT_EQ(preset->colourPreset->gains, ColourGains());

    const auto *properties = committed<ProjectProperties>(projectPropertiesRef, holder);
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->testPattern, 7) << "no processor model recorded";
    EXPECT_TRUE(properties->buttonsEnabled);
    EXPECT_EQ(properties->blackoutFadeTime, 2);
}

TEST_F(PopulationTest, APopulatedProjectGainsNoContentAndRebuildsItsRunTimeStateAfterAReload)
{
    // The default profile has no parameters, so without this one the control values would be empty
    // before and after, and the test could not tell a rebuild from nothing being done.
    add(MISC_ARRAY_ID, std::make_unique<LiveControlProfile>(profileTemplate(8)), liveControlProfileRef.objectId);
    populate(true);
    EXPECT_EQ(idsOf(LIVE_CONTROL_ARRAY_ID), "0 1 2 3 4 5 6 7");

    std::vector<Archive::ConstObjectPtr> holders;
    std::vector<Archive::ArrayId> every = ContentArrays;
    every.insert(every.end(), RunTimeArrays.begin(), RunTimeArrays.end());
    // Taken over content and run-time arrays alike. The second population must leave the same
    // objects in place, not merely equal ones, so a needless rewrite of an unchanged object fails
    // too.
    const Snapshot before = snapshotOf(every, holders);
    populate(true);
    EXPECT_EQ(snapshotOf(every, holders), before) << "nothing added or edited";

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    saveAndReload(folder.filePath(QStringLiteral("show")));
    for (const Archive::ArrayId arrayId : RunTimeArrays)
        EXPECT_EQ(idsOf(arrayId), "") << "run-time array " << arrayId << " is never saved";
    // Reading back makes new objects, so their addresses cannot match those of the first snapshot.
    // This one is compared with the first by place only, and then serves as the base for the
    // population that follows.
    const Snapshot reloaded = snapshotOf(ContentArrays, holders);
    // Keeps the places in the order of the map, by array and then by object, so two results
    // compare directly. The filter is needed because the first snapshot also covers the run-time
    // arrays, which are empty after the reload.
    const auto placesOf = [](const Snapshot &snapshot, const std::vector<Archive::ArrayId> &arrays) {
        std::vector<std::pair<Archive::ArrayId, Archive::ObjectId>> places;
        for (const auto &entry : snapshot) {
            if (std::find(arrays.begin(), arrays.end(), entry.first.first) != arrays.end())
                places.push_back(entry.first);
        }
        return places;
    };
    EXPECT_EQ(placesOf(reloaded, ContentArrays), placesOf(before, ContentArrays)) << "all content was saved";
    populate(true);
    EXPECT_EQ(snapshotOf(ContentArrays, holders), reloaded) << "the content read back is kept as it is";
    EXPECT_EQ(idsOf(MISC_STATE_ARRAY_ID), "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 20 21");
    EXPECT_EQ(idsOf(USAGE_TRACKER_ARRAY_ID), "0 1 2");
    EXPECT_EQ(idsOf(LIVE_CONTROL_ARRAY_ID), "0 1 2 3 4 5 6 7");
}

TEST_F(PopulationTest, FixturesJoinTheFirstLayerOnlyWhenThereIsNone)
{
    const auto addFixtures = [&](quint32 layerId) {
        for (int i = 0; i < 3; ++i) {
            auto fixture = std::make_unique<Fixture>(0);
            fixture->layerId = layerId;
            add(FIXTURE_ARRAY_ID, std::move(fixture));
        }
    };
    const auto layerIds = [] {
        // Each id is followed by a space, the last one included, which is why the expected strings
        // end in one.
        std::string ids;
        for (auto iterator = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); iterator.next();)
            ids += std::to_string(qint32(iterator.object().as<Fixture>()->layerId)) + " ";
        return ids;
    };

    // No layer: one is made and takes every fixture.
    addFixtures(Archive::INVALID_OBJECT);
    populate(false);
    EXPECT_EQ(idsOf(LAYER_ARRAY_ID), "0");
    EXPECT_EQ(layerIds(), "0 0 0 ");
    const Archive::ConstObjectPtr first = Archive::getObject(LAYER_ARRAY_ID, 0);
    // The link is kept on both sides: the fixtures name their layer and the layer lists its
    // fixtures. Population has to set both.
    EXPECT_EQ(first.as<Layer>()->fixtures, (std::set<quint32>{0, 1, 2}));

    // Layers of the project are kept, and so are the fixtures' layers.
    recreate();
    auto stage = std::make_unique<Layer>();
    stage->name = QStringLiteral("Stage");
    stage->index = 3;
    // Id 5 is used rather than 0, the id a new first layer gets. If population made a layer here,
    // the list would read "0 5" instead of "5".
    add(LAYER_ARRAY_ID, std::move(stage), 5);
    addFixtures(5);
    populate(false);
    EXPECT_EQ(idsOf(LAYER_ARRAY_ID), "5");
    EXPECT_EQ(layerIds(), "5 5 5 ");
}

TEST_F(PopulationTest, OldPropertiesRecordBecomesTheProjectAndTestPatternProperties)
{
    // The record as versions 181 (the loops), 320 (the fade and pattern fields) and 384 (the custom
    // colour) wrote it; the model byte is only in streams from 252.
    using object_test::legacyStream;
    using object_test::readObject;
    const struct
    {
        uint16_t version;
        const char *project;
        const char *pattern;
    } cases[] = {
        {181, "model 7 freeze 3 loops 11 fade 20", "7 format 2 restricted 1 custom {0 0 0 65535} orientation 1"},
        {320, "model 4 freeze 3 loops 11 fade 60", "4 format 3 restricted 0 custom {0 0 0 65535} orientation 1"},
        {384, "model 4 freeze 3 loops 11 fade 60",
         "4 format 3 restricted 0 custom {65535 32776 0 65535} orientation 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        recreate();
        // The version is given twice, to write the stream and to read it. The two must agree,
        // since it decides which fields the stream holds.
        std::unique_ptr<LegacyProjectProperties> record =
            readObject<LegacyProjectProperties>(legacyStream(c.version), c.version);
        ASSERT_TRUE(record);
        // The record has to be under id 6, where population looks for it and from where it removes
        // it.
        add(MISC_ARRAY_ID, std::move(record), 6);
        populate(false);
        EXPECT_FALSE(Archive::getObject(MISC_ARRAY_ID, 6)) << "the old record is removed";
        Archive::ConstObjectPtr holder;
        const auto *project = committed<ProjectProperties>(projectPropertiesRef, holder);
        ASSERT_TRUE(project);
        // The loops are printed in base 16, so the 11 in the table stands for 17; the other
        // numbers are decimal.
        EXPECT_EQ(QStringLiteral("model %1 freeze %2 loops %3 fade %4")
                      .arg(project->testPattern)
                      .arg(quint32(project->freezeButtonBehaviour))
                      .arg(project->redundantNetworkLoops, 0, 16)
                      .arg(project->blackoutFadeTime)
                      .toStdString(),
                  c.project);
        const auto *pattern = committed<TestPatternProperties>(testPatternPropertiesRef, holder);
        ASSERT_TRUE(pattern);
        EXPECT_EQ(QStringLiteral("%1 format %2 restricted %3 custom %4 orientation %5")
                      .arg(pattern->testPattern)
                      .arg(pattern->format)
                      .arg(pattern->coloursRestricted)
                      .arg(describe(pattern->customColour))
                      .arg(int(pattern->gradientOrientation))
                      .toStdString(),
                  c.pattern);
    }
}

TEST_F(PopulationTest, AProjectWithoutAProcessorModelTakesTheTestPatternOne)
{
    // A project value of 7 counts as no model recorded and gives way to the pattern's number: 7
    // with 3 becomes 3, while 2 with 3 stays 2. The pattern's number has 32 bits and the project's
    // 8, so only the low byte arrives: 0x103 becomes 3.
    const struct
    {
        quint8 project;
        quint32 pattern;
        quint8 result;
    } cases[] = {{7, 3, 3}, {2, 3, 2}, {7, 7, 7}, {7, 0x103, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.project) << " " << c.pattern);
        recreate();
        auto project = std::make_unique<ProjectProperties>();
        project->testPattern = c.project;
        add(MISC_ARRAY_ID, std::move(project), projectPropertiesRef.objectId);
        auto pattern = std::make_unique<TestPatternProperties>();
        pattern->testPattern = c.pattern;
        add(MISC_ARRAY_ID, std::move(pattern), testPatternPropertiesRef.objectId);
        populate(false);
        Archive::ConstObjectPtr holder;
        EXPECT_EQ(committed<ProjectProperties>(projectPropertiesRef, holder)->testPattern, c.result);
    }
}

TEST_F(PopulationTest, OldImagesBecomeStoredFrames)
{
    const QByteArray png = encodedImage(sampleImage(QImage::Format_ARGB32, QSize(5, 4)), "PNG");
    const QByteArray jpeg = encodedImage(sampleImage(QImage::Format_RGB32, QSize(7, 3)), "JPEG");
    const QByteArray inlineImage = encodedImage(sampleImage(QImage::Format_RGB32, QSize(2, 2)), "PNG");
    // Missing data, data of another type and bytes that cannot be unpacked all give "none". A
    // failure then shows as a mismatch with the expected image, not as a null access.
    const auto inflated = [](Archive::ObjectId id) {
        const Archive::ConstObjectPtr data = Archive::getObject(FRAME_STORE_DATA_ARRAY_ID, id);
        const std::optional<QByteArray> bytes =
            data.as<FrameImageData>() ? data.as<FrameImageData>()->uncompressedImage() : std::nullopt;
        return bytes.value_or(QByteArray("none"));
    };
    const struct
    {
        const char *name;
        QByteArray image;
        QSize size;
        bool alpha;
    } cases[] = {{"png with alpha", png, QSize(5, 4), true}, {"jpeg", jpeg, QSize(7, 3), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recreate();
        // Frame 1 of the project holds its image inline, under id 2.
        auto frame = std::make_unique<FrameImageMetadata>();
        frame->name = QStringLiteral("inline");
        frame->legacyImageData = inlineImage;
        add(FRAME_STORE_METADATA_ARRAY_ID, std::move(frame), 2);
        auto directory = std::make_unique<FrameStoreDirectory>();
        // The directory maps a frame number to an object id, and the two are independent: here
        // number 1 leads to object 2.
        directory->enter(1.0, 2);
        add(MISC_ARRAY_ID, std::move(directory), frameStoreDirectoryRef.objectId);
        auto image = std::make_unique<ArchiveImageData>();
        image->data = c.image;
        add(MISC_ARRAY_ID, std::move(image), 8);

        populate(false);
        EXPECT_FALSE(Archive::getObject(MISC_ARRAY_ID, 8)) << "the old image is removed";
        EXPECT_EQ(idsOf(FRAME_STORE_METADATA_ARRAY_ID), "0 2");
        // The bytes lie under the same id as the metadata of their frame, so both arrays must list
        // the same ids.
        EXPECT_EQ(idsOf(FRAME_STORE_DATA_ARRAY_ID), "0 2");
        Archive::ConstObjectPtr holder;
        const auto *frames = committed<FrameStoreDirectory>(frameStoreDirectoryRef, holder);
        ASSERT_TRUE(frames);
        EXPECT_EQ(frames->objectIdOf(1.0), 2u);
        // Number 1 is taken, so the old image becomes frame 2, while its object gets the free id
        // 0.
        EXPECT_EQ(frames->objectIdOf(2.0), 0u) << "the lowest free frame number";

        const auto *pattern =
            committed<FrameImageMetadata>(Archive::ObjectRef(0, FRAME_STORE_METADATA_ARRAY_ID, 0), holder);
        ASSERT_TRUE(pattern);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(pattern->name));
        EXPECT_EQ(frameDisplayName(pattern->name), QStringLiteral("Custom Test Pattern"));
        EXPECT_EQ(pattern->imageSize, c.size);
        EXPECT_EQ(pattern->imageFlag, c.alpha);
        EXPECT_FALSE(pattern->highBitDepth);
        // The encoded bytes must come back exactly as they were; decoding and encoding the picture
        // again would not do, least of all for a JPEG.
        EXPECT_EQ(inflated(0), c.image);

        const auto *moved =
            committed<FrameImageMetadata>(Archive::ObjectRef(0, FRAME_STORE_METADATA_ARRAY_ID, 2), holder);
        ASSERT_TRUE(moved);
        EXPECT_FALSE(moved->legacyImageData) << "inline bytes released";
        EXPECT_EQ(moved->name, FrameImageMetadata::Name(QStringLiteral("inline")));
        EXPECT_EQ(inflated(2), inlineImage);
    }

    // An empty old image is removed and stores nothing.
    recreate();
    add(MISC_ARRAY_ID, std::make_unique<ArchiveImageData>(), 8);
    populate(false);
    EXPECT_FALSE(Archive::getObject(MISC_ARRAY_ID, 8));
    EXPECT_EQ(idsOf(FRAME_STORE_DATA_ARRAY_ID), "");
    EXPECT_EQ(idsOf(FRAME_STORE_METADATA_ARRAY_ID), "");
}

TEST_F(PopulationTest, SeamItemsOnlyForPanelsWithoutThem)
{
    // Added to an empty array in this order, the templates get ids 0, 1 and 2, which the fixtures
    // below refer to.
    const FixtureClass classes[] = {FixtureClass::Fixture, FixtureClass::RootNode, FixtureClass::Subdevice};
    for (const FixtureClass fixtureClass : classes) {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->fixtureClass = fixtureClass;
        add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
    }
    // Fixtures 0 to 2 on templates 0 to 2, fixture 3 on a template that does not exist, fixture 4
    // a panel that has its items already.
    for (const quint32 templateId : {0u, 1u, 2u, 9u, 0u})
        add(FIXTURE_ARRAY_ID, std::make_unique<Fixture>(templateId));
    auto items = std::make_unique<MirelItems>();
    // No template has the id 77, so the number marks these items as the ones added here. Items
    // made anew for fixture 4 would carry its template id, 0.
    items->fixtureTemplateId = 77;
    add(MIREL_ITEMS_ARRAY_ID, std::move(items), 4);

    // Fixture 0 gets its items although the project is not live, unlike the control values.
    // Fixtures 1 and 2 are not of the panel class and fixture 3 has no template, so they get none.
    populate(false);
    EXPECT_EQ(idsOf(MIREL_ITEMS_ARRAY_ID), "0 4");
    EXPECT_EQ(Archive::getObject(MIREL_ITEMS_ARRAY_ID, 0).as<MirelItems>()->fixtureTemplateId, 0u);
    EXPECT_EQ(Archive::getObject(MIREL_ITEMS_ARRAY_ID, 4).as<MirelItems>()->fixtureTemplateId, 77u);
}

TEST_F(PopulationTest, ControlValuesReachAsFarAsTheControlDirectory)
{
    // The rows lie on both sides of the limit of 512: exactly 512 parameters all get a value and
    // nothing is logged, while 513 still give 512 values and a log line.
    const struct
    {
        int parameters;
        uint32_t values;
        bool surplusLogged;
    } cases[] = {{1, 1, false}, {8, 8, false}, {512, 512, false}, {513, 512, true}, {600, 512, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.parameters);
        recreate();
        auto profile = std::make_unique<LiveControlProfile>(profileTemplate(c.parameters));
        add(MISC_ARRAY_ID, std::move(profile), liveControlProfileRef.objectId);
        // Made after the profile is stored and before population, for each row anew, so that the
        // check sees the messages of this population alone.
        testing_support::LogCapture log;
        populate(true);
        EXPECT_EQ(Archive::objectCount(LIVE_CONTROL_ARRAY_ID), c.values);
        // The values are numbered from 0, so the last is at count - 1. For 600 parameters that is
        // 511 with code 15, which shows that the first parameters were kept and the surplus
        // dropped from the end.
        const Archive::ConstObjectPtr last = Archive::getObject(LIVE_CONTROL_ARRAY_ID, c.values - 1);
        ASSERT_TRUE(last.as<LiveControlValue>());
        EXPECT_EQ(last.as<LiveControlValue>()->code, quint8((c.values - 1) % 31));
        EXPECT_EQ(log.contains("only the first 512 get a control value"), c.surplusLogged) << log.text();
    }

    // Not a live project: no values.
    recreate();
    add(MISC_ARRAY_ID, std::make_unique<LiveControlProfile>(profileTemplate(8)), liveControlProfileRef.objectId);
    populate(false);
    EXPECT_EQ(idsOf(LIVE_CONTROL_ARRAY_ID), "");
}

TEST_F(PopulationTest, NewProjectDataIsApplied)
{
    const CanvasCapacity plain(QSize(2560, 1440), FrameRate(50, false));
    // Differs from the plain capacity in this one flag, so the genlock source 0/2 expected in its
    // row comes from the flag and not from size or frame rate.
    CanvasCapacity ultra = plain;
    ultra.ultraLowLatency = true;
    constexpr quint64 Both = PlatformFeature::CableRedundancy | PlatformFeature::ProcessorRedundancy;
    // The form asks for redundant loops 5 in every row, and the platform's features decide whether
    // that is taken: without them the loops become 0 and failover stays off even when asked for.
    // With them, failover state 2 gives an enabled backup and 1 an enabled unit that is not the
    // backup. The requirement for low latency comes from the platform and leaves the form's own
    // choice as it is.
    const struct
    {
        const char *name;
        quint64 features;
        bool required;
        CanvasCapacity capacity;
        bool lowLatency;
        quint8 failover;
        const char *result;
    } cases[] = {
        {"backup", Both, false, plain, false, 2,
         "model 3 loops 5 | 2560x1440 hdr 0 | low 0 required 0 genlock 0/0 | seam 1 module 0 | failover 1 backup 1 | "
         "area 0,0 2559,1439"},
        {"primary", Both, false, plain, true, 1,
         "model 3 loops 5 | 2560x1440 hdr 0 | low 1 required 0 genlock 0/0 | seam 1 module 0 | failover 1 backup 0 | "
         "area 0,0 2559,1439"},
        {"without the features", 0, false, plain, false, 2,
         "model 3 loops 0 | 2560x1440 hdr 0 | low 0 required 0 genlock 0/0 | seam 1 module 0 | failover 0 backup 0 | "
         "area 0,0 2559,1439"},
        {"required by the canvas", 0, true, plain, false, 0,
         "model 3 loops 0 | 2560x1440 hdr 0 | low 0 required 1 genlock 0/0 | seam 1 module 0 | failover 0 backup 0 | "
         "area 0,0 2559,1439"},
        {"ultra low latency", 0, false, ultra, false, 0,
         "model 3 loops 0 | 2560x1440 hdr 0 | low 0 required 0 genlock 0/2 | seam 1 module 0 | failover 0 backup 0 | "
         "area 0,0 2559,1439"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recreate();
        platform.features = c.features;
        platform.lowLatencyRequired = c.required;
        NewProjectData form;
        form.processorModel = 3;
        form.canvasCapacity = c.capacity;
        form.lowLatency = c.lowLatency;
        // The two corrections get opposite values so that a mix-up of them shows. HDR is off
        // because population turns it on by default, so a 0 in the result proves that the form was
        // applied.
        form.seamBrightnessCorrection = true;
        form.moduleColourCorrection = false;
        form.hdr = false;
        form.redundantNetworkLoops = 5;
        form.failoverDefaultState = c.failover;
        {
            // Both steps share one transaction: the form is applied to objects that population has
            // just added and that are not committed yet.
            Archive::EditTransaction transaction;
            populateProject({}, true, platform);
            applyNewProjectData(form, platform);
            transaction.commit();
        }
        // One holder for each object, since all six pointers are used together when the state
        // string is built.
        Archive::ConstObjectPtr a, b, d, e, f, g;
        const auto *project = committed<ProjectProperties>(projectPropertiesRef, a);
        const auto *canvas = committed<CanvasProperties>(canvasPropertiesRef, b);
        const auto *video = committed<VideoProperties>(videoPropertiesRef, d);
        const auto *mirel = committed<MirelModeData>(mirelModeDataRef, e);
        const auto *failover = committed<FailoverProperties>(failoverPropertiesRef, f);
        const auto *preset = committed<EditPreset>(editPresetRef, g);
        ASSERT_TRUE(project && canvas && video && mirel && failover && preset && preset->activeAreaPreset);
        // QRect counts its right and bottom edges as the last pixel inside, so a canvas 2560 wide
        // and 1440 high starting at 0,0 ends at 2559,1439.
        const QRect area = preset->activeAreaPreset->area;
        // The text is built from two templates because each chain of arg() calls fills the markers
        // of its own literal in rising order; the second starts again at %1. The order of the
        // calls must follow the numbers.
        const QString state =
            QStringLiteral(
                "model %1 loops %2 | %3x%4 hdr %5 | low %6 required %7 genlock %8/%9 | seam %10 module %11 | ")
                .arg(project->testPattern)
                .arg(project->redundantNetworkLoops)
                .arg(canvas->capacity.resolution.width())
                .arg(canvas->capacity.resolution.height())
                .arg(canvas->hdrEnabled)
                .arg(video->lowLatencyEnabled)
                .arg(video->lowLatencyRequired)
                .arg(video->genlockSource.kind)
                .arg(video->genlockSource.index)
                .arg(mirel->seamCorrectionEnabled)
                .arg(mirel->moduleCmsEnabled) +
            QStringLiteral("failover %1 backup %2 | area %3,%4 %5,%6")
                .arg(failover->enabled)
                .arg(failover->role == FailoverRole::Backup)
                .arg(area.left())
                .arg(area.top())
                .arg(area.right())
                .arg(area.bottom());
        EXPECT_EQ(state.toStdString(), c.result);
        // The string shows only width and height. Comparing the whole capacity also covers the
        // frame rate and the ultra low latency flag.
        EXPECT_EQ(canvas->capacity, c.capacity);
    }
}
