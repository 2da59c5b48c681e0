/*
 * These tests check that a save through DurableFile or writeFileDurably leaves either the whole
 * old content or the whole new content under the target's name. They begin with plain commits,
 * drops, refused opens, links and leftovers. The later ones disturb a save on purpose: one file
 * call fails, the process is killed at one call, or the disk fills up. The tests work in a fresh
 * folder of their own, and apart from the open failures they also compare the folder's listing, so
 * a forgotten temporary file fails them too.
 */
#include "os/files/DurableFile.h"

#include "testing/Bytes.h"
#include "testing/FaultyFileCalls.h"
#include "testing/Files.h"
#include "testing/PrivateTmpfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using testing_support::FaultyFileCalls;
using testing_support::folderEntries;
using testing_support::readFileBytes;

TEST(DurableFileTest, CommitReplacesTheTarget)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("project.bin");
    ASSERT_TRUE(writeFileDurably(path, "old"));
    EXPECT_EQ(readFileBytes(path), "old");

    DurableFile file(path);
    ASSERT_TRUE(file.open());
    EXPECT_TRUE(file.isOpen());
    file.device().write("new content");
    EXPECT_EQ(readFileBytes(path), "old") << "the target is untouched until commit";
    EXPECT_EQ(file.commit(), DurableFile::CommitResult::Written);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(readFileBytes(path), "new content");
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"project.bin"}) << "no temporary file is left";
}

// A save can be dropped in two ways: by discard(), after which commit() must answer NotWritten, or
// by destroying the object with neither call made. Both must remove the temporary file as well as
// keep the old content.
TEST(DurableFileTest, DroppedWritesKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("project.bin");
    ASSERT_TRUE(writeFileDurably(path, "old"));
    {
        DurableFile file(path);
        ASSERT_TRUE(file.open());
        file.device().write("half");
        file.discard();
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.commit(), DurableFile::CommitResult::NotWritten);
    }
    {
        DurableFile file(path);
        ASSERT_TRUE(file.open());
        file.device().write("half");
    }
    EXPECT_EQ(readFileBytes(path), "old");
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"project.bin"});
}

TEST(DurableFileTest, OpenFailures)
{
    QTemporaryDir dir;
    DurableFile inMissingFolder(dir.filePath("missing/x.bin"));
    EXPECT_FALSE(inMissingFolder.open());
    EXPECT_FALSE(inMissingFolder.errorString().isEmpty());
    // A folder cannot be replaced by a file, and open() must already say so, before the caller has
    // written anything.
    DurableFile onFolder(dir.path());
    EXPECT_FALSE(onFolder.open());
    EXPECT_FALSE(writeFileDurably(dir.filePath("missing/y.bin"), "data"));
}

TEST(DurableFileTest, ALinkKeepsPointingAtTheReplacedFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("project.bin");
    const QString link = dir.filePath("current.bin");
    ASSERT_TRUE(writeFileDurably(file, "old"));
    ASSERT_TRUE(QFile::link(file, link));
    ASSERT_TRUE(writeFileDurably(link, "new"));
    // Putting the new file at the link's own path would turn the link into a regular file and
    // leave project.bin old, so both the link and the file behind it are checked.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFileBytes(file), "new");
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"current.bin", "project.bin"}));
}

TEST(DurableFileTest, LeftoverTemporariesAreRemoved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("project.bin");
    ASSERT_TRUE(writeFileDurably(path, "old"));
    // Only this name is the target's own plus a six-character part and .tmp. The next one belongs
    // to another target, and "notes" has five characters, so both must survive.
    ASSERT_TRUE(testing_support::writeFileBytes(path + ".Ab3dE9.tmp", "cut"));
    ASSERT_TRUE(testing_support::writeFileBytes(dir.filePath("other.bin.Ab3dE9.tmp"), "someone else's"));
    ASSERT_TRUE(testing_support::writeFileBytes(path + ".notes.tmp", "not ours"));
    DurableFile::removeLeftovers(path);
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"other.bin.Ab3dE9.tmp", "project.bin", "project.bin.notes.tmp"}));
}

// Every call of a save fails in turn: the result tells whether the target holds the new content,
// and nothing is left beside it.
TEST(DurableFileTest, EachFailedCallIsReportedTruthfully)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("project.bin");
    // The two contents differ in length and in every byte, so a cut or mixed file equals neither.
    const QByteArray old(100 * 1024, 'o');
    const QByteArray fresh(150 * 1024, 'n');
    auto save = [&] {
        DurableFile file(path);
        if (!file.open())
            return DurableFile::CommitResult::NotWritten;
        // The content goes out in two pieces, 70 and 80 KiB, and the results of the writes are
        // ignored. A failed write must therefore still show in what commit() returns.
        file.device().write(fresh.left(70 * 1024));
        file.device().write(fresh.mid(70 * 1024));
        return file.commit();
    };
    int calls = 0;
    {
        // No failure is set here: this round only counts the calls of a good save.
        FaultyFileCalls counting;
        ScopedFileCalls installed(counting);
        ASSERT_TRUE(writeFileDurably(path, old));
        calls = counting.calls();
        ASSERT_EQ(save(), DurableFile::CommitResult::Written);
        EXPECT_TRUE(counting.violations().empty());
        EXPECT_TRUE(counting.unsyncedFolders().empty());
        // The counter also ran during the preparing save, so that share is subtracted: 19 in all
        // after 9 for the preparation would leave 10 for save().
        calls = counting.calls() - calls;
    }
    ASSERT_GE(calls, 8) << "open, writes, fsync, close, rename, and the folder's open, fsync, close";
    std::map<std::string, int> outcomes;
    for (int call = 1; call <= calls; ++call) {
        // The old content is restored before the faulty calls are installed, so the call numbers
        // count from the start of save() alone.
        ASSERT_TRUE(writeFileDurably(path, old));
        FaultyFileCalls faulty;
        faulty.failAt(call);
        DurableFile::CommitResult result;
        {
            ScopedFileCalls installed(faulty);
            result = save();
        }
        SCOPED_TRACE(faulty.injected());
        EXPECT_TRUE(faulty.violations().empty()) << faulty.violations().front();
        EXPECT_EQ(folderEntries(dir.path()), QStringList{"project.bin"});
        const QByteArray content = readFileBytes(path);
        switch (result) {
        case DurableFile::CommitResult::NotWritten:
            EXPECT_EQ(content, old);
            ++outcomes["not written"];
            break;
        case DurableFile::CommitResult::Written:
            EXPECT_EQ(content, fresh);
            // Written also promises that the folder entry reached the disk, so it is wrong here if
            // a folder is still unsynced.
            EXPECT_TRUE(faulty.unsyncedFolders().empty()) << "a failed folder sync was reported as written";
            ++outcomes["written"];
            break;
        case DurableFile::CommitResult::WrittenFolderNotSynced:
            EXPECT_EQ(content, fresh);
            ++outcomes["written, folder not synced"];
            break;
        }
    }
    // Failing the close of the synced folder loses nothing; every other failure is reported.
    EXPECT_EQ(outcomes["written, folder not synced"], 2) << "the folder's open and fsync";
    EXPECT_EQ(outcomes["written"], 1);
    // The three calls on the folder come after the rename and are counted above. With 10 calls, 7
    // failures must leave the old file.
    EXPECT_EQ(outcomes["not written"], calls - 3);
}

TEST(DurableFileTest, AKilledSaveLeavesTheOldOrTheNewFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("project.bin");
    const QByteArray old(100 * 1024, 'o');
    const QByteArray fresh(150 * 1024, 'n');
    int kills = 0;
    // The loop has no upper bound: it ends at the first call number that the save finishes without
    // reaching.
    for (int call = 1;; ++call) {
        ASSERT_TRUE(writeFileDurably(path, old));
        const bool killed = testing_support::runKilledAt(call, [&] { writeFileDurably(path, fresh); });
        const QByteArray content = readFileBytes(path);
        EXPECT_TRUE(content == old || content == fresh) << "killed at call " << call;
        // A killed save cannot clean up after itself, so the leftovers are removed before the
        // folder is listed.
        DurableFile::removeLeftovers(path);
        EXPECT_EQ(folderEntries(dir.path()), QStringList{"project.bin"});
        if (!killed)
            break;
        ++kills;
    }
    // Without this check, a helper that never killed anything would end the loop in its first
    // round and pass.
    EXPECT_GE(kills, 8);
}

// A disk that fills up during a save must leave the last good file as it was.
TEST(DurableFileTest, FullDiskKeepsTheOldFile)
{
    SKIP_UNLESS_ROOT("mount a small tmpfs in a private mount namespace");
    // The function returns an empty string on success and otherwise what went wrong. The old 10
    // KiB fit on the 64 KiB disk, the new 200 KiB cannot.
    RUN_ON_PRIVATE_TMPFS(64 * 1024, [](const QString &mount) -> std::string {
        const QString path = mount + "/project.bin";
        const QByteArray old(10 * 1024, 'o');
        if (!writeFileDurably(path, old))
            return "the first save failed";
        const QByteArray big(200 * 1024, 'n');
        if (writeFileDurably(path, big))
            return "a save larger than the disk was reported as done";
        DurableFile file(path);
        if (!file.open())
            return "open failed";
        // 50 pieces of 4096 bytes are 200 KiB again, now streamed. The disk fills up midway and
        // only commit() is asked about it.
        for (int i = 0; i < 50; ++i)
            file.device().write(QByteArray(4096, 'x'));
        if (file.commit() != DurableFile::CommitResult::NotWritten)
            return "a streamed save larger than the disk was reported as done";
        if (readFileBytes(path) != old)
            return "the old file changed";
        // The DurableFile above is still alive here, so commit() itself must have removed the
        // temporary file, not the destructor.
        if (folderEntries(mount) != QStringList{"project.bin"})
            return "left behind: " + folderEntries(mount).join(' ').toStdString();
        return std::string();
    });
}

} // namespace
