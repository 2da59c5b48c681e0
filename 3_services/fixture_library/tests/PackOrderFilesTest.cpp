#include "fixture_library/FixturePackManager.h"

#include "fixture_library/tests/PackManagerFolders.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace pack_test;

namespace {

const FixturePack::Id IdA(QUuid(QStringLiteral("{00000000-0000-4000-8000-0000000000aa}")), SoftwareVersion(2, 1, 0), 1);
const FixturePack::Id IdB(QUuid(QStringLiteral("{00000000-0000-4000-8000-0000000000bb}")), SoftwareVersion(3, 6, 2), 0);

TEST(PackOrderFilesTest, OrderFileIsWrittenExactlyAndReadBack)
{
    PackManagerFolders folders;
    auto manager = folders.manager();
    ProgressReporter progress;
    ASSERT_TRUE(manager->savePackOrder({IdB, IdA}, progress));
    EXPECT_EQ(fileBytes(manager->packOrderFilePath()),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<?StreamVersion 60?>\n"
                         "<PackOrder>\n"
                         "    <PackId SourceUUID=\"{00000000-0000-4000-8000-0000000000bb}\" FirmwareVersion=\"3.6.2\" "
                         "Issue=\"0\"/>\n"
                         "    <PackId SourceUUID=\"{00000000-0000-4000-8000-0000000000aa}\" FirmwareVersion=\"2.1\" "
                         "Issue=\"1\"/>\n"
                         "</PackOrder>\n"));
    EXPECT_EQ(folders.flushes.load(), 1);

    auto reloaded = folders.manager();
    FixturePackIdVec order;
    reloaded->loadPackOrder(order);
    EXPECT_EQ(order, FixturePackIdVec({IdB, IdA}));
    // Saving what was read writes nothing and flushes nothing.
    const int flushes = folders.flushes.load();
    EXPECT_TRUE(reloaded->savePackOrder(order, progress));
    EXPECT_EQ(folders.flushes.load(), flushes);
}

TEST(PackOrderFilesTest, PreferenceFileIsWrittenExactlyAndReadBack)
{
    PackManagerFolders folders;
    auto manager = folders.manager();
    ProgressReporter progress;
    const FixturePackPreferences preferences{{FixTemplateKey(7, 2, 300), IdA}, {FixTemplateKey(1, 0, 0xFFFF), IdB}};
    ASSERT_TRUE(manager->savePackPreferences(preferences, progress));
    EXPECT_EQ(fileBytes(manager->packPreferencesFilePath()),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<?StreamVersion 60?>\n"
                         "<PackPreferences>\n"
                         "    <PackPreference>\n"
                         "        <Identity ManufacturerId=\"0x012c\" FamilyId=\"2\" ProductId=\"7\"/>\n"
                         "        <PackId SourceUUID=\"{00000000-0000-4000-8000-0000000000aa}\" "
                         "FirmwareVersion=\"2.1\" Issue=\"1\"/>\n"
                         "    </PackPreference>\n"
                         "    <PackPreference>\n"
                         "        <Identity ManufacturerId=\"0xffff\" FamilyId=\"0\" ProductId=\"1\"/>\n"
                         "        <PackId SourceUUID=\"{00000000-0000-4000-8000-0000000000bb}\" "
                         "FirmwareVersion=\"3.6.2\" Issue=\"0\"/>\n"
                         "    </PackPreference>\n"
                         "</PackPreferences>\n"));
    auto reloaded = folders.manager();
    FixturePackPreferences read;
    reloaded->loadPackPreferences(read);
    EXPECT_EQ(read, preferences);
}

TEST(PackOrderFilesTest, ReadingRules)
{
    const QByteArray idA = "<PackId SourceUUID=\"{00000000-0000-4000-8000-0000000000aa}\" FirmwareVersion=\"2.1\" "
                           "Issue=\"1\"/>";
    const QByteArray idB = "<PackId SourceUUID=\"{00000000-0000-4000-8000-0000000000bb}\" FirmwareVersion=\"3.6.2\" "
                           "Issue=\"0\"/>";
    const struct
    {
        const char *name;
        QByteArray file;
        FixturePackIdVec order;
    } orderCases[] = {
        {"one pack twice", "<?StreamVersion 60?><PackOrder>" + idA + idA + "</PackOrder>", {IdA, IdA}},
        {"any root name, other children skipped",
         "<Whatever><Other>" + idB + "</Other>" + idB + "<PackId/></Whatever>",
         {IdB, FixturePack::Id()}},
        {"another stream version", "<?StreamVersion 7?><PackOrder>" + idA + "</PackOrder>", {IdA}},
        {"entries before an error stay", "<PackOrder>" + idA + idB + "<broken", {IdA, IdB}},
        {"empty file", QByteArray(), {}},
    };
    for (const auto &c : orderCases) {
        SCOPED_TRACE(c.name);
        PackManagerFolders folders;
        auto manager = folders.manager();
        ASSERT_TRUE(writeBytes(manager->packOrderFilePath(), c.file));
        FixturePackIdVec order;
        manager->loadPackOrder(order);
        EXPECT_EQ(order, c.order);
    }

    const QByteArray identity = "<Identity ManufacturerId=\"0x012c\" FamilyId=\"2\" ProductId=\"7\"/>";
    const FixTemplateKey key(7, 2, 300);
    const struct
    {
        const char *name;
        QByteArray file;
        FixturePackPreferences preferences;
    } preferenceCases[] = {
        {"one key twice keeps the first",
         "<PackPreferences><PackPreference>" + identity + idA + "</PackPreference><PackPreference>" + identity + idB +
             "</PackPreference></PackPreferences>",
         {{key, IdA}}},
        {"no Identity gives the all-ones key",
         "<PackPreferences><PackPreference>" + idB + "</PackPreference></PackPreferences>",
         {{FixTemplateKey(), IdB}}},
        {"no PackId gives the null id",
         "<Prefs><PackPreference>" + identity + "<Note/></PackPreference><Other/></Prefs>",
         {{key, FixturePack::Id()}}},
    };
    for (const auto &c : preferenceCases) {
        SCOPED_TRACE(c.name);
        PackManagerFolders folders;
        auto manager = folders.manager();
        ASSERT_TRUE(writeBytes(manager->packPreferencesFilePath(), c.file));
        FixturePackPreferences preferences;
        manager->loadPackPreferences(preferences);
        EXPECT_EQ(preferences, c.preferences);
    }
}

TEST(PackOrderFilesTest, MissingFileLeavesTheValueAsPassed)
{
    PackManagerFolders folders;
    auto manager = folders.manager();
    FixturePackIdVec order{IdA};
    manager->loadPackOrder(order);
    EXPECT_EQ(order, FixturePackIdVec({IdA}));
    FixturePackPreferences preferences{{FixTemplateKey(1, 1, 1), IdB}};
    manager->loadPackPreferences(preferences);
    EXPECT_EQ(preferences.size(), 1u);
}

// A file that cannot be written is reported and tried again at the next save of the same value.
TEST(PackOrderFilesTest, UnwritableFileIsReportedAndRetried)
{
    PackManagerFolders folders;
    auto manager = folders.manager();
    ProgressReporter progress;
    ASSERT_TRUE(manager->savePackOrder({IdA}, progress));
    // A folder where the file belongs cannot be replaced (also as root).
    ASSERT_TRUE(QFile::remove(manager->packOrderFilePath()));
    ASSERT_TRUE(QDir().mkpath(manager->packOrderFilePath()));
    ASSERT_TRUE(QDir().mkpath(manager->packPreferencesFilePath()));
    EXPECT_FALSE(manager->savePackOrder({IdB}, progress));
    EXPECT_FALSE(manager->savePackOrder({IdB}, progress));
    EXPECT_FALSE(manager->savePackPreferences({{FixTemplateKey(1, 1, 1), IdB}}, progress));

    ASSERT_TRUE(QDir(manager->packOrderFilePath()).removeRecursively());
    ASSERT_TRUE(QDir(manager->packPreferencesFilePath()).removeRecursively());
    EXPECT_TRUE(manager->savePackOrder({IdB}, progress));
    EXPECT_TRUE(manager->savePackPreferences({{FixTemplateKey(1, 1, 1), IdB}}, progress));
    FixturePackIdVec order;
    manager->loadPackOrder(order);
    EXPECT_EQ(order, FixturePackIdVec({IdB}));
}

// A process killed while it saves leaves the old file or the new one, whole.
TEST(PackOrderFilesTest, KilledSaveLeavesAWholeFile)
{
    PackManagerFolders folders;
    const QString working = folders.workingFolder();
    FixturePackIdVec oldOrder(200, IdA);
    FixturePackIdVec newOrder(200, IdB);
    {
        auto manager = folders.manager();
        ProgressReporter progress;
        ASSERT_TRUE(manager->savePackOrder(oldOrder, progress));
    }
    for (int delayUs : {0, 200, 1000, 5000}) {
        SCOPED_TRACE(delayUs);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FixturePackManager manager(working, folders.builtinFolder(), [] {});
            ProgressReporter progress;
            for (int i = 0;; ++i)
                manager.savePackOrder(i % 2 ? oldOrder : newOrder, progress);
        }
        usleep(useconds_t(delayUs));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        auto manager = folders.manager();
        FixturePackIdVec order;
        manager->loadPackOrder(order);
        EXPECT_TRUE(order == oldOrder || order == newOrder) << order.size();
    }
}

} // namespace
