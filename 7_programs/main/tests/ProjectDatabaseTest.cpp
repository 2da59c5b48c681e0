/*
 * Checks the application's project database from its static tables up to whole project loads. A
 * test that needs the database launches the application, installs a platform through
 * platformOverride, calls loadProject and then counts objects per array, so a rollback shows as
 * counts that did not move. The database, the platform override and the recorded message boxes are
 * shared by the whole process, which is why the fixture resets them after a test. Failure messages
 * are queued during a load, so the event loop has to run before the boxes are read.
 */
#include "main/tests/LaunchedApp.h"
#include "main/tests/TestPlatform.h"

#include "archive/Archive.h"
#include "archive/Database.h"
#include "archive/EditTransaction.h"
#include "hardware/UnitSeams.h"
#include "main/ApplicationEvents.h"
#include "main/UserInterface.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Comes first in the tests that add objects or load a project; the two tests that only read tables
// do without it.
void launchWithDatabase()
{
    LaunchedApp::launched();
}

} // namespace

// A case's load stays in the application's one project database: it goes with the case.
class ProjectDatabaseTest : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT too, which returns from the test body before its own cleanup
    // lines. Without these resets the next test would start with this one's objects, platform and
    // boxes.
    void TearDown() override
    {
        // A table test can end with no current database, and then there is nothing to clear.
        if (Archive::currentDatabaseId() != Archive::INVALID_ID) {
            Archive::clearDatabase();
        }
        app().platformOverride.reset();
        headless().clear();
    }
};

TEST_F(ProjectDatabaseTest, DirectoryTableAndSettings)
{
    const auto settings = projectDatabaseSettings();
    EXPECT_EQ(settings.name, QStringLiteral("Corvane"));
    EXPECT_FALSE(settings.singleFile);
    EXPECT_TRUE(settings.binary);
    EXPECT_EQ(settings.binarySuffix, QStringLiteral("zvb"));
    EXPECT_EQ(settings.textSuffix, QStringLiteral("zvt"));
    EXPECT_EQ(settings.streamVersion, 502);
    EXPECT_EQ(settings.autoSaveDelayMs, 5000);
    EXPECT_EQ(settings.autoSaveMaxDelayMs, 60000);

    std::string rows;
    // The format is padded to eight hex digits, so the value 0 prints as 00000000 and the columns
    // of the expected text stay fixed.
    for (const auto &entry : projectDirectoryTable())
        rows += QStringLiteral("%1 %2 %3 %4\n")
                    .arg(entry.name)
                    .arg(entry.id)
                    .arg(entry.format, 8, 16, QLatin1Char('0'))
                    .arg(entry.capacity)
                    .toStdString();
    // The rows follow the table's own order, not the ids: spectral_preview_params (20) stands
    // before frame_store (18). The last entry has an empty name, capacity 0 and the id 4294967295,
    // which is -1 in 32 unsigned bits.
    EXPECT_EQ(rows,
              "misc 0 80000000 21\n"
              "fixture_template 1 80000000 128\n"
              "fixture 2 80000000 2200\n"
              "group 3 80000000 200\n"
              "preset 4 80000000 129\n"
              "layer 10 80000000 999\n"
              "colour_lut_data 16 80000000 1\n"
              "spectral_preview_params 20 80000000 2048\n"
              "frame_store 18 80000000 24\n"
              "frame_store_data 19 80000001 24\n"
              "mirel_items 12 3fffffff 2200\n"
              "control 5 3fffffff 512\n"
              "panel 6 3fffffff 2048\n"
              "video_input 8 3fffffff 20\n"
              "misc_state 9 3fffffff 22\n"
              "usage_tracker 11 3fffffff 5\n"
              "fixture_template_state 14 3fffffff 128\n"
              "output_colorimetry 15 3fffffff 128\n"
              "calvio_profiles 17 3fffffff 512\n"
              " 4294967295 00000000 0\n");
}

TEST_F(ProjectDatabaseTest, DirectoryVersions)
{
    // Maps a stream version to the arrays stored at it. Array 3 is listed under both 300 and 400
    // and is expected to give 300. Arrays 10 and 1 are in no list and fall back to 502, as any
    // array does with an empty map.
    const ArrayVersionMap versions{{300, {2, 3}}, {400, {3, 4}}, {502, {0}}};
    const struct
    {
        Archive::ArrayId array;
        uint16_t version;
    } rows[] = {{2, 300}, {3, 300}, {4, 400}, {0, 502}, {10, 502}, {1, 502}};
    for (const auto &row : rows)
        EXPECT_EQ(directoryVersion(versions, row.array), row.version) << row.array;
    EXPECT_EQ(directoryVersion({}, 2), 502);
}

TEST_F(ProjectDatabaseTest, InitialisationCreatesTheCurrentProjectDatabase)
{
    launchWithDatabase();
    ASSERT_NE(app().projectDatabaseId(), Archive::INVALID_ID);
    EXPECT_EQ(Archive::currentDatabaseId(), app().projectDatabaseId());
    // Capacities are hard limits: id 128 is the last preset, id 998 the last layer.
    const struct
    {
        Archive::ArrayId array;
        // The highest id an array accepts is its capacity in the directory table less one: 129
        // presets end at id 128, 21 misc entries at id 20.
        Archive::ObjectId last;
    } rows[] = {{PRESET_ARRAY_ID, 128}, {LAYER_ARRAY_ID, 998}, {MISC_ARRAY_ID, 20}, {MISC_STATE_ARRAY_ID, 21}};
    for (const auto &row : rows) {
        // The abort at the end of the round takes the accepted object out again, so the rows do
        // not influence each other and the database stays empty.
        Archive::EditTransaction transaction;
        Archive::ObjectId last = row.last;
        Archive::ObjectId beyond = row.last + 1;
        // The same class goes into all four arrays, because this check is about the id and not
        // about the kind of object.
        EXPECT_NO_THROW(Archive::addObject(row.array, last, Archive::ObjectPtr(std::make_unique<CanvasProperties>())))
            << row.array;
        EXPECT_THROW(Archive::addObject(row.array, beyond, Archive::ObjectPtr(std::make_unique<CanvasProperties>())),
                     Archive::archive_exception)
            << row.array;
        transaction.abort();
    }
}

TEST_F(ProjectDatabaseTest, LoadWithoutAPlatformReportsIt)
{
    launchWithDatabase();
    headless().clear();
    app().platformOverride.reset();
    EXPECT_FALSE(app().loadProject({}, nullptr));
    // The box is posted to the event queue by the load, so it is not recorded until the events
    // have run.
    QCoreApplication::processEvents();
    ASSERT_EQ(headless().boxes().size(), 1u);
    EXPECT_EQ(headless().boxes()[0].title, QStringLiteral("Project cannot be loaded"));
    EXPECT_EQ(headless().boxes()[0].text, QStringLiteral("No hardware platform is selected."));
}

TEST_F(ProjectDatabaseTest, FailedCheckRollsBackAndReportsOnce)
{
    launchWithDatabase();
    auto canvas = std::make_unique<CanvasProperties>();
    // This setting is what makes the platform check fail: TestPlatform(0) refuses an interpolated
    // canvas, while the platform used further down accepts the same one.
    canvas->interpolated = true;
    {
        Archive::EditTransaction transaction;
        // Stored under the id of the well-known reference, so the load finds this canvas and keeps
        // it instead of adding a default one.
        Archive::ObjectId id = canvasPropertiesRef.objectId;
        Archive::addObject(MISC_ARRAY_ID, id, Archive::ObjectPtr(std::move(canvas)));
        // The commit must come before the load, which is refused while a transaction is open on
        // the thread.
        transaction.commit();
    }
    app().platformOverride = PlatformInfo{false, false, std::make_shared<TestPlatform>(0)};
    NewProjectData form;
    // A null form means load and a real one means create. Both take the same path to the same
    // refusal; the title of the box is what differs.
    const std::vector<const NewProjectData *> forms{nullptr, &form};
    for (const NewProjectData *newProject : forms) {
        headless().clear();
        EXPECT_FALSE(app().loadProject({}, newProject));
        EXPECT_TRUE(headless().boxes().empty()) << "shown only after the load";
        QCoreApplication::processEvents();
        ASSERT_EQ(headless().boxes().size(), 1u);
        EXPECT_EQ(headless().boxes()[0].title,
                  newProject ? QStringLiteral("Project cannot be created")
                             : QStringLiteral("Project cannot be loaded"));
        EXPECT_EQ(headless().boxes()[0].text, QStringLiteral("This hardware doesn't support pixel interpolation."));
        // Nothing that the population added stays behind.
        EXPECT_EQ(Archive::objectCount(MISC_ARRAY_ID), 1u);
        EXPECT_EQ(Archive::objectCount(LAYER_ARRAY_ID), 0u);
        EXPECT_EQ(Archive::objectCount(PRESET_ARRAY_ID), 0u);
    }

    // Supported: the load commits.
    headless().clear();
    app().platformOverride = PlatformInfo{false, false, std::make_shared<TestPlatform>(0x40 | 0x400000)};
    EXPECT_TRUE(app().loadProject({}, nullptr));
    QCoreApplication::processEvents();
    EXPECT_TRUE(headless().boxes().empty());

    // A transaction already open on the thread: the database refuses, the load reports it.
    {
        Archive::EditTransaction outer;
        EXPECT_FALSE(app().loadProject({}, nullptr));
        outer.abort();
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(headless().boxes().size(), 1u);
    EXPECT_EQ(headless().boxes()[0].title, QStringLiteral("Project cannot be loaded"));
    EXPECT_FALSE(headless().boxes()[0].text.isEmpty());
    app().platformOverride.reset();
    {
        Archive::EditTransaction transaction;
        Archive::removeObject(MISC_ARRAY_ID, Archive::getObject(canvasPropertiesRef));
        transaction.commit();
    }
}

TEST_F(ProjectDatabaseTest, LoadPopulatesAnEmptyProjectAndKeepsAPopulatedOne)
{
    launchWithDatabase();
    // The totals below are absolute numbers, so they hold only if earlier tests left the arrays
    // empty.
    ASSERT_EQ(Archive::objectCount(MISC_ARRAY_ID), 0u);
    headless().clear();
    app().platformOverride = PlatformInfo{false, true, std::make_shared<TestPlatform>()};
    ASSERT_TRUE(app().loadProject({}, nullptr));
    // The 17 content singletons, the first layer and the 24 run-time singletons, in one commit.
    EXPECT_EQ(Archive::objectCount(MISC_ARRAY_ID) + Archive::objectCount(PRESET_ARRAY_ID), 17u);
    EXPECT_EQ(Archive::objectCount(LAYER_ARRAY_ID), 1u);
    // The run-time singletons are split between two arrays, hence the sum, just as the content
    // singletons are split between misc and preset.
    EXPECT_EQ(Archive::objectCount(MISC_STATE_ARRAY_ID) + Archive::objectCount(USAGE_TRACKER_ARRAY_ID), 24u);

    // The second load is judged by object address: a singleton that was replaced by an equal one
    // would pass a comparison of contents but not this one.
    const Archive::ConstObjectPtr canvas = Archive::getObject(canvasPropertiesRef);
    const Archive::ConstObjectPtr state = Archive::getObject(cameraStateRef);
    ASSERT_TRUE(app().loadProject({}, nullptr));
    EXPECT_EQ(Archive::getObject(canvasPropertiesRef).get(), canvas.get()) << "a present singleton is kept";
    EXPECT_EQ(Archive::getObject(cameraStateRef).get(), state.get());
    EXPECT_EQ(Archive::objectCount(LAYER_ARRAY_ID), 1u);
    QCoreApplication::processEvents();
    EXPECT_TRUE(headless().boxes().empty());
    app().platformOverride.reset();
}

TEST_F(ProjectDatabaseTest, NewProjectTakesTheFormsChoices)
{
    launchWithDatabase();
    app().platformOverride = PlatformInfo{false, true, std::make_shared<TestPlatform>()};
    NewProjectData form;
    form.processorModel = 6;
    // A size chosen by the form has to win over the default canvas that population would otherwise
    // add.
    form.canvasCapacity = CanvasCapacity(QSize(3840, 2160), FrameRate(50, false));
    ASSERT_TRUE(app().loadProject({}, &form));
    const Archive::ConstObjectPtr canvas = Archive::getObject(canvasPropertiesRef);
    // The cast gives null for an object of another class, so it is checked before the result is
    // dereferenced.
    ASSERT_TRUE(canvas.as<CanvasProperties>());
    EXPECT_EQ(canvas.as<CanvasProperties>()->capacity.resolution, QSize(3840, 2160));
    const Archive::ConstObjectPtr properties = Archive::getObject(projectPropertiesRef);
    ASSERT_TRUE(properties.as<ProjectProperties>());
    // The form's processorModel arrives in the testPattern property, so the 6 set above is looked
    // for here.
    EXPECT_EQ(properties.as<ProjectProperties>()->testPattern, 6);
    app().platformOverride.reset();
}

TEST_F(ProjectDatabaseTest, APopulationErrorRollsBackAndReportsIt)
{
    launchWithDatabase();
    // An object of another class at the video properties' place: the database refuses the default.
    {
        Archive::EditTransaction transaction;
        Archive::ObjectId id = videoPropertiesRef.objectId;
        Archive::addObject(MISC_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<CanvasProperties>()));
        // Committed, so this object belongs to the state that the failed load has to return to.
        transaction.commit();
    }
    headless().clear();
    app().platformOverride = PlatformInfo{false, true, std::make_shared<TestPlatform>()};
    EXPECT_FALSE(app().loadProject({}, nullptr));
    QCoreApplication::processEvents();
    ASSERT_EQ(headless().boxes().size(), 1u);
    EXPECT_EQ(headless().boxes()[0].title, QStringLiteral("Project cannot be loaded"));
    EXPECT_TRUE(headless().boxes()[0].text.startsWith(QStringLiteral("Archive error")))
        << headless().boxes()[0].text.toStdString();
    // The one object is the canvas committed above. Singletons that the load had already added
    // before it reached the occupied place are gone again, and no run-time singleton remains.
    EXPECT_EQ(Archive::objectCount(MISC_ARRAY_ID), 1u);
    EXPECT_EQ(Archive::objectCount(MISC_STATE_ARRAY_ID), 0u);
    app().platformOverride.reset();
}
