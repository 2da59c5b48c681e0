/*
 * Checks that a save through DurableFile appears under its final name only on commit, and that an
 * abandoned or failed save leaves the earlier content and no stray temporary. The tests first put
 * the earlier content in place with writeFileDurably, then save over it and read the folder back,
 * both the content and the list of entries. Batched folder syncs are tested apart, through what
 * finish reports, and the full disk is tested on a small private tmpfs.
 */
#include "os/files/DurableFile.h"

#include "testing/Bytes.h"
#include "testing/Files.h"
#include "testing/PrivateTmpfs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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
    EXPECT_TRUE(file.commit());
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(readFileBytes(path), "new content");
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"project.bin"}) << "no temporary file is left";
}

// A save is abandoned in two ways: by discard, after which commit must report false, and by
// destroying the open object without a commit. The inner scopes make both destructors run before
// the folder is read.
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
        EXPECT_FALSE(file.commit());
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
    // An existing folder as the target must already fail at open, before any content is written.
    DurableFile onFolder(dir.path());
    EXPECT_FALSE(onFolder.open());
    EXPECT_FALSE(writeFileDurably(dir.filePath("missing/y.bin"), "data"));
}

TEST(DurableFileTest, FolderSyncsOfABatchComeAtItsEnd)
{
    QTemporaryDir dir;
    {
        DurableFile::FolderSyncBatch batch;
        for (const char *name : {"0.bin", "1.bin"})
            ASSERT_TRUE(writeFileDurably(dir.filePath(name), name));
        EXPECT_EQ(folderEntries(dir.path()), (QStringList{"0.bin", "1.bin"})) << "in place before the folder sync";
        {
            // A nested batch must be able to finish while the outer one is still open, and the
            // outer finish must succeed after it.
            DurableFile::FolderSyncBatch inner;
            ASSERT_TRUE(writeFileDurably(dir.filePath("2.bin"), "2"));
            EXPECT_TRUE(inner.finish());
        }
        EXPECT_TRUE(batch.finish());
        EXPECT_TRUE(batch.finish()) << "finishing twice does nothing";
    }
    // A folder that is gone by the end of the batch cannot be synced.
    DurableFile::FolderSyncBatch batch;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    ASSERT_TRUE(writeFileDurably(dir.filePath("sub/x.bin"), "x"));
    // The save itself has succeeded by now, so only finish can report the failure.
    ASSERT_TRUE(QDir(dir.filePath("sub")).removeRecursively());
    EXPECT_FALSE(batch.finish());
}

// A disk that fills up during a save must leave the last good file as it was.
TEST(DurableFileTest, FullDiskKeepsTheOldFile)
{
    SKIP_UNLESS_ROOT("mount a small tmpfs in a private mount namespace");
    // The body returns an empty string for success, otherwise what went wrong. The 64 KiB disk has
    // room for the old 10 KiB file but not for a new one of 200 KiB.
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
        // 50 writes of 4096 bytes make 204800 bytes, again 200 KiB. Their results are not looked
        // at, because commit must report the failure even to a caller that ignored them.
        for (int i = 0; i < 50; ++i)
            file.device().write(QByteArray(4096, 'x'));
        if (file.commit())
            return "a streamed save larger than the disk was reported as done";
        if (readFileBytes(path) != old)
            return "the old file changed";
        if (folderEntries(mount) != QStringList{"project.bin"})
            return "left behind: " + folderEntries(mount).join(' ').toStdString();
        return std::string();
    });
}

} // namespace
