/*
 * Checks the storage path accessors twice against one table: first as fixed unit paths, then below
 * a simulated root while a UnitRoot is alive. Further tests cover how the locations lie relative
 * to each other and that syncToDisk() flushes stdio streams.
 */
#include "zentavo_session_data/StorageLocations.h"

#include "SessionDataTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include <gtest/gtest.h>

namespace {

struct StorageLocationCase
{
    const char *name;
    // Held as a function and called inside each test, so the path reflects the root in force at
    // that moment rather than when the table was built.
    QString (*accessor)();
    const char *unitPath;
};

const StorageLocationCase StorageLocationCases[] = {
    {"storageDirectory", storageDirectory, "/mnt"},
    {"dataDirectory", dataDirectory, "/data"},
    {"temporaryDirectory", temporaryDirectory, "/tmp"},
    {"resourcesDirectory", resourcesDirectory, "/usr/local/zentavo/resources"},
    {"projectsDirectory", projectsDirectory, "/mnt/projects"},
    {"processorFirmwareDirectory", processorFirmwareDirectory, "/mnt/firmware"},
    {"fixturePacksDirectory", fixturePacksDirectory, "/mnt/fixture_packs"},
    {"builtinFixturePacksDirectory", builtinFixturePacksDirectory,
     "/usr/local/zentavo/resources/builtin_fixture_packs"},
    {"dorskFirmwareDirectory", dorskFirmwareDirectory, "/usr/local/zentavo/resources/dorsk_firmware"},
    {"notificationsSettingsFilePath", notificationsSettingsFilePath, "/data/notifications_settings.xml"},
};

} // namespace

TEST(StorageLocations, OnTheUnitEachAccessorIsItsFixedPath)
{
    for (const StorageLocationCase &c : StorageLocationCases) {
        EXPECT_EQ(c.accessor(), c.unitPath) << c.name;
        EXPECT_EQ(c.accessor(), c.accessor()) << c.name << ": the same text on every call";
    }
}

TEST(StorageLocations, ASimulatedUnitKeepsThemUnderItsRootAndCreatesNothing)
{
    session_data_testing::UnitRoot root;
    ASSERT_TRUE(root.isValid());
    // Everything is compared with the mapped "/", so an accessor that ignored the simulated root
    // would fail here.
    const QString top = root.path("/");
    for (const StorageLocationCase &c : StorageLocationCases) {
        const QString path = c.accessor();
        EXPECT_EQ(path, root.path(c.unitPath)) << c.name;
        EXPECT_TRUE(path.startsWith(top)) << c.name;
        EXPECT_FALSE(path.endsWith('/')) << c.name;
        EXPECT_FALSE(QFileInfo::exists(path)) << c.name << ": accessors create nothing";
    }
}

TEST(StorageLocations, BuiltInPacksLieOutsideTheUserStorage)
{
    // Formatting the user storage must never touch the packs shipped with the software.
    EXPECT_TRUE(fixturePacksDirectory().startsWith(storageDirectory() + "/"));
    // The added slash makes this a test for a parent folder; without it a sibling such as "/mnt2"
    // would also match "/mnt".
    EXPECT_FALSE(builtinFixturePacksDirectory().startsWith(storageDirectory() + "/"));
    EXPECT_FALSE(dorskFirmwareDirectory().startsWith(storageDirectory() + "/"));
    EXPECT_TRUE(builtinFixturePacksDirectory().startsWith(resourcesDirectory() + "/"));
}

TEST(StorageLocations, SyncToDiskFlushesOpenStreams)
{
    session_data_testing::UnitRoot root;
    const QString path = root.path("/data/flushed");
    // The folder has to be made by hand, since neither UnitRoot nor the accessors create it.
    ASSERT_TRUE(QDir().mkpath(root.path("/data")));
    FILE *stream = std::fopen(path.toLocal8Bit().constData(), "w");
    ASSERT_NE(stream, nullptr);
    // Seven characters, small enough to stay in the stream's buffer until something flushes it.
    std::fputs("pending", stream);
    syncToDisk();
    // The size is read before fclose(), which would flush the stream itself and hide a
    // syncToDisk() that didn't.
    EXPECT_EQ(QFileInfo(path).size(), 7) << "the buffered bytes reached the file";
    std::fclose(stream);
}
