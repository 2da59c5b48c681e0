#include "DatabaseTestSupport.h"
#include "ProbeObject.h"
#include "StreamTestSupport.h"

#include "archive/Archive.h"
#include "archive/Database.h"
#include "archive/DatabaseFileSettings.h"
#include "archive/EditTransaction.h"
#include "archive/StreamFiles.h"
#include "archive/VersionException.h"

#include "os/files/FileSystem.h"
#include "os/threads/WaitClock.h"

#include "vortan_core/FileArchive.h"
#include "vortan_core/Log.h"
#include "vortan_core/ProgressReporter.h"

#include "testing/Bytes.h"
#include "testing/Files.h"
#include "testing/PrivateTmpfs.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

using Archive::ArrayId;
using Archive::DatabaseFileSettings;
using Archive::ObjectId;
using archive_test::codeOf;
using archive_test::ContentArray;
using archive_test::probe;
using archive_test::ProbeObject;
using archive_test::SmallArray;
using archive_test::StateArray;
using archive_test::valueOf;
using testing_support::folderEntries;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

// The auto-save delays of the test databases pass when a test advances it.
ManualWaitClock autoSaveClock;

Archive::DatabaseSettings fileSettings(bool singleFile = true,
                                       int autoSaveDelayMs = Archive::DatabaseSettings::AutoSaveOff,
                                       int autoSaveMaxDelayMs = Archive::DatabaseSettings::AutoSaveOff)
{
    Archive::DatabaseSettings settings = archive_test::testSettings();
    settings.singleFile = singleFile;
    settings.indexFileName = QStringLiteral("index.dat");
    settings.autoSaveDelayMs = autoSaveDelayMs;
    settings.autoSaveMaxDelayMs = autoSaveMaxDelayMs;
    settings.clock = &autoSaveClock;
    return settings;
}

// Calls of the save hooks, by any database.
std::mutex saveNotesMutex;
std::vector<std::pair<Archive::DatabaseId, bool>> saveNotes;

void noteSave(Archive::DatabaseId id, bool starting)
{
    std::lock_guard<std::mutex> lock(saveNotesMutex);
    saveNotes.emplace_back(id, starting);
}

size_t savesFinished()
{
    std::lock_guard<std::mutex> lock(saveNotesMutex);
    size_t count = 0;
    for (const auto &note : saveNotes)
        count += note.second ? 0 : 1;
    return count;
}

// Every save that was told to start was told to end.
bool savesBalanced()
{
    std::lock_guard<std::mutex> lock(saveNotesMutex);
    long open = 0;
    for (const auto &note : saveNotes)
        open += note.second ? 1 : -1;
    return open == 0;
}

class DatabaseFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProbeObject::registerClass();
        ASSERT_TRUE(dir.isValid());
        {
            std::lock_guard<std::mutex> lock(saveNotesMutex);
            saveNotes.clear();
        }
        recreate();
    }
    void TearDown() override { archive_test::destroyAllDatabases(); }

    // A fresh, empty database in place of the current one.
    void recreate(const Archive::DatabaseSettings &settings = fileSettings())
    {
        archive_test::destroyAllDatabases();
        databaseId = Archive::createDatabase(settings, archive_test::testTable());
    }
    Archive::Database &db() { return Archive::database(databaseId); }

    DatabaseFileSettings attach(const QString &path, bool openExisting, const QByteArray &header = "hdr")
    {
        DatabaseFileSettings settings;
        settings.path = path;
        settings.streamVersion = 502;
        settings.openExisting = openExisting;
        settings.callbacks = &callbacks;
        settings.header = header;
        Archive::openDatabase(settings, databaseId);
        return settings;
    }

    void addObjects(ArrayId arrayId, std::vector<qint32> values)
    {
        Archive::EditTransaction transaction(databaseId);
        for (qint32 value : values) {
            ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(arrayId, id, Archive::ObjectPtr(probe(value, QString("<%1>").arg(value))), databaseId);
        }
        transaction.commit();
    }
    void fill()
    {
        addObjects(ContentArray, {1, 2, 3, 4});
        addObjects(SmallArray, {10, 11});
        addObjects(StateArray, {99});
        Archive::EditTransaction transaction(databaseId);
        Archive::removeObject(ContentArray, Archive::getObject(ContentArray, 1, databaseId), databaseId);
        transaction.commit();
    }
    // Every slot of the persisted arrays as "array:index=value/sequence/stamp", and the UUID.
    std::string contents()
    {
        std::string text = db().uuid().toString().toStdString() + " ";
        for (ArrayId arrayId : {ContentArray, SmallArray, StateArray}) {
            Archive::Array &array = db().array(arrayId);
            for (ObjectId i = 0; i < array.slotCount(); ++i) {
                const Archive::ConstObjectPtr slot = array.slot(i);
                text += std::to_string(arrayId) + ":" + std::to_string(i) + "=" + std::to_string(valueOf(slot)) + "/" +
                    std::to_string(slot.sequence()) + "/" + std::to_string(slot.stamp()) + " ";
            }
        }
        return text;
    }
    // The contents a database holds after loading what this one saved: run-time state is gone.
    std::string persistedContents()
    {
        const std::string all = contents();
        const size_t state = all.find(" 2:");
        return state == std::string::npos ? all : all.substr(0, state + 1);
    }
    std::string reopened(const QString &path)
    {
        recreate();
        attach(path, true);
        return contents();
    }

    QTemporaryDir dir;
    Archive::DatabaseId databaseId = Archive::INVALID_ID;
    Archive::DatabaseCallbacks callbacks{nullptr, noteSave, nullptr, nullptr};
};

TEST_F(DatabaseFileTest, NewFileSavesAndLoads)
{
    const QString path = dir.filePath("show.bin");
    attach(path, false);
    EXPECT_FALSE(db().uuid().isNull());
    EXPECT_TRUE(Archive::isDatabaseModified(databaseId)) << "a new file is unsaved";
    EXPECT_FALSE(QFileInfo::exists(path)) << "nothing is written before the first save";
    fill();
    const std::string saved = persistedContents();
    EXPECT_TRUE(Archive::saveDatabase(false, databaseId));
    EXPECT_FALSE(Archive::isDatabaseModified(databaseId));
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"show.bin"});
    EXPECT_EQ(saveNotes, (std::vector<std::pair<Archive::DatabaseId, bool>>{{databaseId, true}, {databaseId, false}}));

    recreate();
    DatabaseFileSettings loaded = attach(path, true, "mine");
    EXPECT_EQ(contents(), saved);
    EXPECT_EQ(loaded.header, "hdr") << "the header read from the file";
    EXPECT_EQ(db().header(), "mine") << "the database writes the header it was attached with";
    EXPECT_EQ(loaded.versionsSeen, (Archive::VersionsSeen{{502, {ContentArray, StateArray, SmallArray}}}));
    EXPECT_FALSE(Archive::isDatabaseModified(databaseId));
    EXPECT_TRUE(db().singleFile());
    EXPECT_TRUE(db().binary());
}

TEST_F(DatabaseFileTest, SavingWithoutChangesWritesNothing)
{
    const QString path = dir.filePath("show.bin");
    attach(path, false);
    ASSERT_TRUE(Archive::saveDatabase(false, databaseId));
    ASSERT_TRUE(deletePath(path));
    EXPECT_FALSE(Archive::saveDatabase(false, databaseId));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(Archive::saveDatabase(true, databaseId));
    EXPECT_TRUE(QFileInfo::exists(path));
}

// Both layouts in both encodings: each copy opens to the same contents.
TEST_F(DatabaseFileTest, EveryLayoutAndEncodingRoundTrips)
{
    const struct
    {
        const char *target;
        int binaryChoice;
        int layoutChoice;
        QStringList files;
    } cases[] = {
        {"copy.bin", 1, 1, {}},
        {"copy.txt", 2, 1, {}},
        {"binary-dir", 1, 2, {"content.bin", "index.dat", "small"}},
        {"text-dir", 2, 2, {"content.txt", "index.dat", "small"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        recreate();
        attach(dir.filePath("show.bin"), false);
        fill();
        const std::string saved = persistedContents();
        const QUuid uuid = db().uuid();
        const QString target = dir.filePath(c.target);
        EXPECT_EQ(Archive::saveDatabaseCopy(target, 502, c.binaryChoice, c.layoutChoice, nullptr, databaseId), uuid);
        EXPECT_EQ(db().filePath(), dir.filePath("show.bin")) << "a copy leaves the database's own file";
        EXPECT_TRUE(Archive::isDatabaseModified(databaseId));
        if (!c.files.isEmpty()) {
            EXPECT_EQ(folderEntries(target), c.files);
        }
        EXPECT_EQ(reopened(target), saved);
        EXPECT_EQ(db().singleFile(), c.layoutChoice == 1);
        EXPECT_EQ(db().binary(), c.layoutChoice == 1 ? c.binaryChoice == 1 : true);
    }
}

// A new stream file is saved in the encoding its suffix names; one whose suffix names neither
// is refused rather than written where it could not be opened again.
TEST_F(DatabaseFileTest, NewStreamFilesFollowTheirSuffix)
{
    attach(dir.filePath("notes.txt"), false);
    fill();
    const std::string saved = persistedContents();
    ASSERT_TRUE(Archive::saveDatabase(false, databaseId));
    EXPECT_TRUE(readFileBytes(dir.filePath("notes.txt")).startsWith("<?xml"));
    EXPECT_EQ(reopened(dir.filePath("notes.txt")), saved);

    recreate();
    attach(dir.filePath("nosuffix"), false);
    EXPECT_EQ(codeOf([&] { Archive::saveDatabase(true, databaseId); }), Archive::FileSaveError);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nosuffix")));
}

// A database made for directories that opened a stream file, or saved itself as an older one,
// creates its next file as its settings say once it is cleared: a new project after a stream
// that failed to convert was otherwise saved as one stream, without the index that dates it.
TEST_F(DatabaseFileTest, AClearedDatabaseCreatesItsNextFileAsItsSettingsSay)
{
    attach(dir.filePath("old.txt"), false);
    fill();
    ASSERT_TRUE(Archive::saveDatabase(false, databaseId));
    recreate(fileSettings(false));
    attach(dir.filePath("old.txt"), true);
    EXPECT_TRUE(db().singleFile());
    EXPECT_FALSE(db().binary());

    Archive::clearDatabase(databaseId);
    EXPECT_FALSE(db().singleFile());
    EXPECT_TRUE(db().binary());
    attach(dir.filePath("new"), false);
    addObjects(ContentArray, {7});
    ASSERT_TRUE(Archive::saveDatabase(false, databaseId));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("new/index.dat"))) << folderEntries(dir.path()).join(' ').toStdString();

    Archive::saveDatabaseAs(dir.filePath("older"), 501, 1, 2, databaseId);
    EXPECT_EQ(db().streamVersion(), 501);
    Archive::clearDatabase(databaseId);
    EXPECT_EQ(db().streamVersion(), 502);
}

TEST_F(DatabaseFileTest, DirectorySavesWriteWhatChanged)
{
    recreate(fileSettings(false));
    const QString path = dir.filePath("project");
    attach(path, false);
    fill();
    ASSERT_TRUE(Archive::saveDatabase(false, databaseId));
    EXPECT_EQ(folderEntries(path), (QStringList{"content.bin", "index.dat", "small"}));
    EXPECT_EQ(folderEntries(path + "/small"), (QStringList{"0.bin", "1.bin"}));
    ASSERT_TRUE(writeFileBytes(path + "/small/0.bin", "untouched"));
    addObjects(ContentArray, {5});
    ASSERT_TRUE(Archive::saveDatabase(false, databaseId));
    EXPECT_EQ(readFileBytes(path + "/small/0.bin"), "untouched");
    ASSERT_TRUE(writeFileBytes(path + "/small/0.bin", readFileBytes(path + "/small/1.bin")));
    ASSERT_TRUE(Archive::saveDatabase(true, databaseId)) << "a forced save writes every file";
    const std::string saved = persistedContents();
    EXPECT_EQ(reopened(path), saved);
}

TEST_F(DatabaseFileTest, LoadFailures)
{
    const QString bin = dir.filePath("good.bin");
    attach(bin, false);
    addObjects(ContentArray, {1});
    Archive::saveDatabase(true, databaseId);

    auto openCode = [&](const QString &path) {
        recreate();
        return codeOf([&] { attach(path, true); });
    };
    EXPECT_EQ(openCode(dir.filePath("missing.bin")), Archive::FileOpenError);
    ASSERT_TRUE(QFile::copy(bin, dir.filePath("good.dat")));
    EXPECT_EQ(openCode(dir.filePath("good.dat")), Archive::FileOpenError) << "an unknown suffix";
    ASSERT_TRUE(QDir(dir.path()).mkdir("no-index"));
    EXPECT_EQ(openCode(dir.filePath("no-index")), Archive::FileOpenError);

    QByteArray index;
    {
        QDataStream data(&index, QIODevice::WriteOnly);
        data << QByteArray("h") << QUuid();
    }
    ASSERT_TRUE(writeFileBytes(dir.filePath("null-uuid/index.dat"), index));
    EXPECT_EQ(openCode(dir.filePath("null-uuid")), Archive::FileOpenError);

    // A file naming an array the table lacks is a file that cannot be opened (code 5, not 6).
    {
        std::unique_ptr<OutStream> out = Archive::openOutStreamFile(dir.filePath("unknown.bin"), true, 502, true);
        out->beginType(Archive::TypeCode::ArchiveDatabase, true);
        *out << QUuid::createUuid() << quint32(99);
        out->close();
    }
    EXPECT_EQ(openCode(dir.filePath("unknown.bin")), Archive::FileOpenError);
    ASSERT_TRUE(writeFileBytes(dir.filePath("garbage.bin"), "garbage"));
    EXPECT_EQ(openCode(dir.filePath("garbage.bin")), Archive::FileOpenError);

    recreate();
    DatabaseFileSettings newer;
    newer.path = bin;
    newer.streamVersion = 501;
    EXPECT_THROW(Archive::openDatabase(newer, databaseId), version_exception);

    recreate();
    EXPECT_EQ(codeOf([&] { attach(bin, false); }), Archive::FileOpenError) << "a new file where one exists";

    Archive::Database uninitialised;
    DatabaseFileSettings settings;
    settings.path = bin;
    EXPECT_EQ(codeOf([&] { uninitialised.setFile(settings); }), Archive::DatabaseNotInitialised);
    EXPECT_EQ(codeOf([&] { uninitialised.save(true); }), Archive::DatabaseNotInitialised);
}

TEST_F(DatabaseFileTest, CopyTargetsThatAreRefused)
{
    const QString own = dir.filePath("show.bin");
    attach(own, false);
    fill();
    auto copyCode = [&](const QString &target, int binaryChoice, int layoutChoice) {
        return codeOf([&] { Archive::saveDatabaseCopy(target, 502, binaryChoice, layoutChoice, nullptr, databaseId); });
    };
    EXPECT_EQ(copyCode(own, 0, 0), Archive::FileSaveError);
    EXPECT_EQ(copyCode(dir.filePath("no-suffix"), 1, 1), Archive::FileSaveError);
    EXPECT_EQ(copyCode(dir.filePath("wrong.txt"), 1, 1), Archive::FileSaveError);
    ASSERT_TRUE(writeFileBytes(dir.filePath("busy/file")));
    EXPECT_EQ(copyCode(dir.filePath("busy"), 1, 2), Archive::FileSaveError);
    ASSERT_TRUE(QDir(dir.path()).mkdir("empty"));
    EXPECT_EQ(copyCode(dir.filePath("empty"), 1, 2), -1) << "an existing empty directory takes the copy";
    EXPECT_EQ(codeOf([&] { Archive::saveDatabaseAs(own, 502, 0, 0, databaseId); }), Archive::FileSaveError);

    const QUuid given = QUuid::createUuid();
    EXPECT_EQ(Archive::saveDatabaseCopy(dir.filePath("given.bin"), 502, 1, 1, &given, databaseId), given);
    EXPECT_NE(db().uuid(), given);
    recreate();
    attach(dir.filePath("given.bin"), true);
    EXPECT_EQ(db().uuid(), given);
}

TEST_F(DatabaseFileTest, SaveAsMakesTheCopyTheOwnFile)
{
    attach(dir.filePath("show.bin"), false);
    fill();
    const QString target = dir.filePath("renamed");
    Archive::saveDatabaseAs(target, 501, 2, 2, databaseId);
    EXPECT_EQ(db().filePath(), target);
    EXPECT_FALSE(db().binary());
    EXPECT_FALSE(db().singleFile());
    EXPECT_EQ(db().streamVersion(), 501);
    EXPECT_FALSE(Archive::isDatabaseModified(databaseId));

    // The directory now holds text files; arrays configured as binary replace them all at the
    // next save instead of adding binary files beside them.
    addObjects(ContentArray, {5});
    ASSERT_TRUE(Archive::saveDatabase(false, databaseId));
    EXPECT_EQ(folderEntries(target), (QStringList{"content.bin", "index.dat", "small"}));
    EXPECT_EQ(folderEntries(target + "/small"), (QStringList{"0.bin", "1.bin"}));
    recreate();
    attach(target, true);
    EXPECT_EQ(valueOf(Archive::getObject(ContentArray, 4, databaseId)), 5);
    EXPECT_EQ(valueOf(Archive::getObject(SmallArray, 1, databaseId)), 11);
    EXPECT_FALSE(Archive::findArray(SmallArray, databaseId)->formatMismatch);
}

TEST_F(DatabaseFileTest, PackedCopies)
{
    const struct
    {
        const char *target;
        int binaryChoice;
        int layoutChoice;
        QStringList entries;
    } cases[] = {
        {"Show 1.5.corvane_project", 1, 1, {"Show 1.5.bin"}},
        {"text.corvane_project", 2, 1, {"text.txt"}},
        {"folder.corvane_project", 1, 2, {"content.bin", "index.dat", "small/", "small/0.bin", "small/1.bin"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        recreate();
        attach(dir.filePath(QString(c.target) + ".bin"), false);
        fill();
        const std::string saved = persistedContents();
        const QString target = dir.filePath(c.target);
        ASSERT_TRUE(Archive::exportDatabase(target, 502, c.binaryChoice, c.layoutChoice, databaseId));
        QStringList entries;
        ASSERT_TRUE(FileArchive::listArchive(target, entries));
        entries.sort();
        EXPECT_EQ(entries, c.entries);

        const QString unpacked = dir.filePath(QString(c.target) + ".out");
        ASSERT_TRUE(FileArchive::extractArchive(unpacked, target, FileArchive::TarGzip));
        const QString opened = c.layoutChoice == 2 ? unpacked : unpacked + "/" + c.entries.first();
        EXPECT_EQ(reopened(opened), saved);
    }

    // The target's folder does not exist: false, and nothing is left of the attempt.
    EXPECT_FALSE(Archive::exportDatabase(dir.filePath("missing/x.corvane_project"), 502, 1, 2, databaseId));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
}

// Saves and packed copies that fill the disk fail and leave the last good files.
TEST_F(DatabaseFileTest, FullDiskKeepsTheLastGoodProject)
{
    SKIP_UNLESS_ROOT("mount a small tmpfs in a private mount namespace");
    RUN_ON_PRIVATE_TMPFS(512 * 1024, [&](const QString &mount) -> std::string {
        for (const char *name : {"show.bin", "show.txt", "folder"}) {
            recreate(fileSettings(QString(name) != "folder"));
            const QString path = mount + "/" + name;
            attach(path, false);
            addObjects(ContentArray, {1, 2});
            if (!Archive::saveDatabase(true, databaseId))
                return std::string("the first save of ") + name + " failed";
            const std::string good = persistedContents();
            const QByteArray exportBefore = "previous export";
            if (!writeFileBytes(mount + "/export.corvane_project", exportBefore))
                return "no room for the export marker";
            // Random ideographs make a project larger than the disk, also compressed.
            std::mt19937 random(1);
            Archive::EditTransaction transaction(databaseId);
            for (int i = 0; i < 600; ++i) {
                QString name(1000, QChar());
                for (QChar &c : name)
                    c = QChar(ushort(0x4E00 + random() % 0x5000));
                ObjectId id = Archive::INVALID_OBJECT;
                Archive::addObject(ContentArray, id, Archive::ObjectPtr(probe(i, name)), databaseId);
            }
            transaction.commit();
            if (codeOf([&] { Archive::saveDatabase(false, databaseId); }) != Archive::FileSaveError)
                return std::string("a save larger than the disk did not fail for ") + name;
            if (!savesBalanced())
                return std::string("a failed save did not tell its end for ") + name;
            if (!Archive::isDatabaseModified(databaseId))
                return "a failed save cleared modified";
            if (Archive::exportDatabase(mount + "/export.corvane_project", 502, 1, 2, databaseId))
                return "a packed copy larger than the disk was reported as written";
            if (readFileBytes(mount + "/export.corvane_project") != exportBefore)
                return "a failed packed copy changed the previous export";
            if (reopened(path) != good)
                return std::string("the last good project changed for ") + name;
            deletePath(path);
            QFile::remove(mount + "/export.corvane_project");
        }
        return std::string();
    });
}

TEST_F(DatabaseFileTest, LoadReportsProgress)
{
    recreate(fileSettings(false));
    attach(dir.filePath("project"), false);
    fill();
    Archive::saveDatabase(true, databaseId);
    recreate();
    std::vector<std::pair<uint64_t, uint64_t>> reports;
    QStringList texts;
    ProgressReporter reporter(
        [&](uint64_t done, uint64_t total, void *) { reports.emplace_back(done, total); },
        [&](const QString &text, const QString &detail, void *) { texts << text + "|" + detail; });
    DatabaseFileSettings settings;
    settings.path = dir.filePath("project");
    settings.streamVersion = 502;
    settings.progress = &reporter;
    Archive::openDatabase(settings, databaseId);
    EXPECT_EQ(texts.last(), "Open Project|Opening project...");
    EXPECT_EQ(reports, (std::vector<std::pair<uint64_t, uint64_t>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
}

TEST_F(DatabaseFileTest, LastModified)
{
    recreate(fileSettings(false));
    attach(dir.filePath("project"), false);
    Archive::saveDatabase(true, databaseId);
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1600000000);
    QFile index(dir.filePath("project/index.dat"));
    ASSERT_TRUE(index.open(QIODevice::ReadWrite));
    ASSERT_TRUE(index.setFileTime(when, QFileDevice::FileModificationTime));
    index.close();
    EXPECT_EQ(Archive::databaseLastModified(databaseId), 1600000000u);
}

// Waits (at most timeoutMs) until the condition holds, running the event loop.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Moves the auto-save clock on and runs what that posted to the database's thread (this one).
void advanceAutoSaveClock(uint64_t ms)
{
    autoSaveClock.advanceMs(ms);
    QCoreApplication::processEvents();
}

TEST_F(DatabaseFileTest, AutoSaveAfterAQuietPeriod)
{
    recreate(fileSettings(true, 400, 0));
    attach(dir.filePath("show.bin"), false);
    // Four changes 300 ms apart: each postpones the save by the whole quiet period.
    for (int i = 0; i < 4; ++i) {
        addObjects(ContentArray, {i});
        advanceAutoSaveClock(i < 3 ? 300 : 399);
        EXPECT_EQ(savesFinished(), 0u) << "every change postpones the auto-save, change " << i;
    }
    advanceAutoSaveClock(1);
    EXPECT_EQ(savesFinished(), 1u);
    EXPECT_FALSE(Archive::isDatabaseModified(databaseId));
    advanceAutoSaveClock(60000);
    EXPECT_EQ(savesFinished(), 1u) << "one save, then the timers stop";
}

TEST_F(DatabaseFileTest, AutoSaveAfterTheMaximumDelay)
{
    // The maximum delay is at least four times the quiet period: 800 ms from the first change.
    recreate(fileSettings(true, 200, 0));
    attach(dir.filePath("show.bin"), false);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(savesFinished(), 0u) << "at " << i * 100 << " ms";
        addObjects(ContentArray, {i});
        advanceAutoSaveClock(100);
    }
    EXPECT_EQ(savesFinished(), 1u) << "continuous changes are saved all the same";
}

TEST_F(DatabaseFileTest, AutoSaveCanBeSwitchedOff)
{
    recreate(fileSettings(true, Archive::DatabaseSettings::AutoSaveOff, 100));
    attach(dir.filePath("show.bin"), false);
    addObjects(ContentArray, {1});
    advanceAutoSaveClock(3600000);
    EXPECT_EQ(savesFinished(), 0u);
    EXPECT_TRUE(Archive::isDatabaseModified(databaseId));
}

TEST_F(DatabaseFileTest, AutoSaveRunsOnTheSystemClock)
{
    Archive::DatabaseSettings settings = fileSettings(true, 20, 0);
    settings.clock = nullptr;
    recreate(settings);
    attach(dir.filePath("show.bin"), false);
    addObjects(ContentArray, {1});
    EXPECT_TRUE(waitFor([] { return savesFinished() == 1; }, 30000));
    EXPECT_FALSE(Archive::isDatabaseModified(databaseId));
}

void recordLine(LogPriority priority, time_t, const char *text, void *data)
{
    static_cast<std::vector<std::string> *>(data)->push_back(std::to_string(priority) + " " + text);
}

TEST_F(DatabaseFileTest, AutoSaveFailureIsLogged)
{
    recreate(fileSettings(true, 50, 0));
    std::vector<std::string> lines;
    addLogSink(recordLine, &lines);
    attach(dir.filePath("gone/show.bin"), false);
    addObjects(ContentArray, {1});
    advanceAutoSaveClock(50);
    removeLogSink(recordLine, &lines);
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string &line) { return line.rfind("114 Error autosaving database", 0) == 0; }),
              lines.end());
    EXPECT_TRUE(Archive::isDatabaseModified(databaseId)) << "the next change tries again";
}

} // namespace
