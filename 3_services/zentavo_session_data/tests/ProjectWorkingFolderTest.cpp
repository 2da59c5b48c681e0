/*
 * Exercises ProjectWorkingFolder through a small subclass that supplies its hooks, with the root,
 * project files and stale folders all inside a temporary directory. Tests either call
 * createWorkingFolder() or let openProjectFile() unpack an archive, then look at the return code,
 * the error text and what is on disk. An open gives 0 on success, 1 for a file that can't be read
 * as an archive, 2 for a folder locked by a live owner and OpenDamaged for a damaged archive.
 * Object lifetime matters throughout: a non-persistent folder goes with its object, so inner
 * scopes mark the point of deletion.
 */
#include "zentavo_session_data/ProjectWorkingFolder.h"

#include "SessionDataTestSupport.h"
#include "testing/Files.h"
#include "vortan_core/FileArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_support::folderEntries;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

// A working folder whose files have no header: the archive is the whole file. Folders are dated
// by a "stamp" file in them.
class PlainWorkingFolder : public ProjectWorkingFolder
{
public:
    // The base class takes persistent before maxFolders, the reverse of this constructor. Both
    // convert implicitly to each other, so a swapped call would still compile.
    PlainWorkingFolder(const QString &root, uint32_t maxFolders, bool persistent = false, bool locks = true)
        : ProjectWorkingFolder(persistent, maxFolders), m_root(root), m_locks(locks)
    { }

    // Public so that a test can pass it to createWorkingFolder(), or replace it first to stand for
    // another project.
    QUuid uuid = QUuid("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}");
    bool breakLocks = false;

protected:
    bool usesLockFile() const override { return m_locks; }
    bool mayBreakLock() const override { return breakLocks; }
    QUuid projectUuid() const override { return uuid; }
    QString workingFoldersRoot() const override { return m_root; }
    // A folder without a stamp gives an invalid QDateTime, and that is what makes it undated when
    // folders are cleared.
    QDateTime folderTimestamp(const QString &folder) const override
    {
        const QFileInfo stamp(folder + "/stamp");
        return stamp.exists() ? stamp.lastModified() : QDateTime();
    }
    bool writeContent(QIODevice *device, ProgressReporter *) override
    {
        // The chain stops at the first step that fails, and close() counts towards the result
        // because the archive is only complete after it. The stored name "content" matches
        // makeArchive(), so saved and hand-made files unpack to the same layout.
        FileArchive archive;
        return archive.open(FileArchive::Write, device, FileArchive::TarGzip) &&
            archive.addPathAs(workingFolder() + "/content", "content") && archive.close();
    }

private:
    QString m_root;
    bool m_locks;
};

} // namespace

// Outside the anonymous namespace: the test classes derived from it have external linkage.
class ProjectWorkingFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Only the path is set; nothing is created there. A test can let the object make the root,
        // or put something in its way.
        root = dir.filePath("working_folder");
    }

    // A tar.gz file holding content/file with the text.
    QString makeArchive(const QString &name, const QByteArray &text)
    {
        // The source tree is deleted on return, which is fine once addPathAs() has read it. The
        // QFile is declared before the archive and so outlives it; its destructor flushes and
        // closes the file before the caller can use the path.
        QTemporaryDir source;
        writeFileBytes(source.filePath("content/file"), text);
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        FileArchive archive;
        archive.open(FileArchive::Write, &file, FileArchive::TarGzip);
        archive.addPathAs(source.filePath("content"), "content");
        archive.close();
        return path;
    }

    // A stale folder below the root, dated by its stamp file (or undated).
    QString makeStaleFolder(const QString &name, int ageSecs)
    {
        // A negative age leaves out the stamp and so makes an undated folder. With 30, the stamp's
        // modification time is set to 30 seconds before now; setFileTime() needs the file open,
        // hence the QFile.
        const QString folder = root + "/" + name;
        writeFileBytes(folder + "/content/file");
        if (ageSecs >= 0) {
            writeFileBytes(folder + "/stamp");
            QFile stamp(folder + "/stamp");
            stamp.open(QIODevice::ReadWrite);
            stamp.setFileTime(QDateTime::currentDateTime().addSecs(-ageSecs), QFileDevice::FileModificationTime);
        }
        return folder;
    }

    // Test bodies end before the fixture is destroyed, so working folder objects clean up while
    // this directory still exists.
    QTemporaryDir dir;
    QString root;
};

TEST(ProjectWorkingFolderName, IsTheUuidThenTheMd5OfThePath)
{
    const QUuid uuid("{12345678-9abc-def0-1234-56789abcdef0}");
    EXPECT_EQ(ProjectWorkingFolder::folderName("", uuid), "{12345678-9abc-def0-1234-56789abcdef0}");
    const QString path = "/mnt/projects/Main stage.zvb";
    // printf '%s' adds no newline, which would change the digest, and the quotes keep the space in
    // the path. md5sum prints the digest first, so the first 32 characters of its output are the
    // hex MD5.
    const session_data_testing::ProgramRun md5 = session_data_testing::runShell("printf '%s' '" + path + "' | md5sum");
    ASSERT_EQ(md5.exitCode, 0) << md5.output.constData();
    EXPECT_EQ(ProjectWorkingFolder::folderName(path, uuid),
              "{12345678-9abc-def0-1234-56789abcdef0}-" + QString::fromLatin1(md5.output.left(32)));
    EXPECT_NE(ProjectWorkingFolder::folderName(path, uuid), ProjectWorkingFolder::folderName(path + "x", uuid));
    EXPECT_NE(ProjectWorkingFolder::folderName(path, uuid),
              ProjectWorkingFolder::folderName(path, QUuid("{12345678-9abc-def0-1234-56789abcdef1}")));
}

TEST_F(ProjectWorkingFolderTest, ACreatedFolderIsLockedAndRemovedWithItsObject)
{
    // Declared outside the scopes because the path is needed after the object that owned the
    // folder is gone.
    QString folder;
    {
        PlainWorkingFolder project(root, 1);
        ASSERT_TRUE(project.createWorkingFolder(project.uuid, "/mnt/projects/a.zvb"))
            << qPrintable(project.errorText());
        folder = project.workingFolder();
        EXPECT_EQ(folder, root + "/" + ProjectWorkingFolder::folderName("/mnt/projects/a.zvb", project.uuid));
        EXPECT_TRUE(QFileInfo::exists(folder + "/.lock"));
    }
    EXPECT_FALSE(QFileInfo::exists(folder)) << "not persistent: deleted with the object";

    {
        PlainWorkingFolder project(root, 1, true);
        ASSERT_TRUE(project.createWorkingFolder(project.uuid, ""));
        folder = project.workingFolder();
    }
    EXPECT_TRUE(QFileInfo::exists(folder)) << "persistent: kept";
    EXPECT_FALSE(QFileInfo::exists(folder + "/.lock")) << "the lock is released";
}

TEST_F(ProjectWorkingFolderTest, ACreationThatCannotMakeItsFolderSaysWhy)
{
    // A regular file at the root's path means no directory can be made below it, whatever user
    // runs the test.
    writeFileBytes(root, "a file where the root should be");
    PlainWorkingFolder project(root, 1);
    EXPECT_FALSE(project.createWorkingFolder(project.uuid, ""));
    EXPECT_TRUE(project.errorText().startsWith("Unable to create working folder - error "))
        << qPrintable(project.errorText());
    EXPECT_TRUE(project.workingFolder().isEmpty());
}

TEST_F(ProjectWorkingFolderTest, StaleFoldersAreClearedToTheLimitOldestFirst)
{
    // The new folder counts towards the limit, so maxFolders 3 leaves room for two others: the 10
    // s and 20 s folders stay and the 30 s one goes. The undated folder goes in every case, even
    // with a limit of 9 that has room for all.
    struct Case
    {
        uint32_t maxFolders;
        const char *kept; // of the dated folders aged 30, 20 and 10 s and one undated
    } cases[] = {
        {1, ""}, {2, "young"}, {3, "middle young"}, {4, "middle old young"}, {9, "middle old young"},
    };
    for (const Case &c : cases) {
        // Each case starts without a root, so folders kept by the previous one can't count towards
        // its limit.
        QDir(root).removeRecursively();
        makeStaleFolder("old", 30);
        makeStaleFolder("middle", 20);
        makeStaleFolder("young", 10);
        makeStaleFolder("undated", -1);
        writeFileBytes(root + "/.hidden/file");
        PlainWorkingFolder project(root, c.maxFolders, false, false);
        ASSERT_TRUE(project.createWorkingFolder(project.uuid, ""));
        QStringList left = folderEntries(root);
        // What remains to compare is the stale folders alone. removeAll() accepts a name that
        // isn't listed, so the comparison says nothing about whether .hidden was kept.
        left.removeAll(".hidden");
        left.removeAll(ProjectWorkingFolder::folderName("", project.uuid));
        EXPECT_EQ(left.join(' '), c.kept) << "maxFolders " << c.maxFolders;
    }
}

TEST_F(ProjectWorkingFolderTest, AFolderOfALiveObjectIsNeverCleared)
{
    // The open project (undated: its database was never saved) while a Save As makes a new folder.
    PlainWorkingFolder open(root, 1, false, false);
    ASSERT_TRUE(open.createWorkingFolder(open.uuid, "/mnt/projects/open.zvb"));
    writeFileBytes(open.workingFolder() + "/content/file", "unsaved work");
    {
        PlainWorkingFolder saveAs(root, 1, false, false);
        saveAs.uuid = QUuid::createUuid();
        ASSERT_TRUE(saveAs.createWorkingFolder(saveAs.uuid, "/mnt/projects/new.zvb"));
        // The directory "missing" doesn't exist, so the target can't be created. The scope then
        // destroys saveAs, and neither the failure nor its cleanup may reach the other object's
        // folder.
        EXPECT_FALSE(saveAs.saveToFile(dir.filePath("missing/new.zvb"))) << "the save fails";
    }
    EXPECT_EQ(readFileBytes(open.workingFolder() + "/content/file"), "unsaved work");

    // Opening another file that fails to unpack.
    writeFileBytes(dir.filePath("broken.zvb"), "not an archive");
    {
        PlainWorkingFolder other(root, 1, false, false);
        // The callback agrees to discard, yet that answer must affect no folder but the one
        // belonging to broken.zvb.
        EXPECT_EQ(other.openProjectFile(dir.filePath("broken.zvb"), [] { return true; }), 1);
        EXPECT_TRUE(other.workingFolder().isEmpty());
    }
    EXPECT_EQ(readFileBytes(open.workingFolder() + "/content/file"), "unsaved work");

    // Opening the open project's own file again, and failing on a damaged copy of it.
    const QString file = makeArchive("reopened.zvb", "saved");
    PlainWorkingFolder reopened(root, 1, false, false);
    ASSERT_EQ(reopened.openProjectFile(file, [] { return true; }), 0);
    // The bytes are read before the file is rewritten, as arguments are evaluated before the call.
    // Thirty bytes keep the 10-byte gzip header, so the file is still taken for an archive, but a
    // cut-off one: OpenDamaged rather than 1.
    writeFileBytes(file, readFileBytes(file).left(30));
    {
        // The same file path gives the same folder name, so this object aims at the very folder
        // that reopened holds.
        PlainWorkingFolder again(root, 1, false, false);
        EXPECT_EQ(again.openProjectFile(file, [] { return true; }), ProjectWorkingFolder::OpenDamaged);
    }
    EXPECT_EQ(readFileBytes(reopened.workingFolder() + "/content/file"), "saved") << "its folder is left in place";
}

TEST_F(ProjectWorkingFolderTest, OpeningUnpacksOrAsksWhetherToKeepWhatIsThere)
{
    const QString file = makeArchive("show.zvb", "from the file");
    // Opening names the folder after the file's path and a null uuid, not after projectUuid(). The
    // same path must therefore be used here as in the open below.
    const QString target = root + "/" + ProjectWorkingFolder::folderName(file, QUuid());
    // The question is asked only when the folder holds visible entries and no unpacking marker.
    // "kept" answers false and still reads "recovered"; "left mid-unpack" also has discard false,
    // but is never asked and gets the file's text.
    struct Case
    {
        const char *name;
        const char *before; // content/file before the open; null: no folder; "": empty folder
        bool hiddenOnly;
        bool discard;
        int asked;
        const char *after;
        bool leftMidUnpack; // a run died while it unpacked into the folder
    } cases[] = {
        {"no folder", nullptr, false, false, 0, "from the file", false},
        {"empty folder", "", false, false, 0, "from the file", false},
        {"only hidden entries", "", true, false, 0, "from the file", false},
        {"kept", "recovered", false, false, 1, "recovered", false},
        {"discarded", "recovered", false, true, 1, "from the file", false},
        {"left mid-unpack", "half of it", false, false, 0, "from the file", true},
    };
    for (const Case &c : cases) {
        QDir(root).removeRecursively();
        if (c.before) {
            QDir().mkpath(target);
            if (*c.before)
                writeFileBytes(target + "/content/file", c.before);
            if (c.hiddenOnly)
                writeFileBytes(target + "/.hidden");
            if (c.leftMidUnpack)
                writeFileBytes(target + "/.unpacking");
        }
        int asked = 0;
        PlainWorkingFolder project(root, 1, false, false);
        // The comma expression counts the call and then returns the answer: true discards the
        // folder's content, false keeps it.
        EXPECT_EQ(project.openProjectFile(file, [&] { return ++asked, c.discard; }), 0) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_EQ(project.workingFolder(), target) << c.name;
        EXPECT_EQ(readFileBytes(target + "/content/file"), c.after) << c.name;
        EXPECT_FALSE(QFileInfo::exists(target + "/.unpacking")) << c.name;
    }
}

// A run that dies while it unpacks leaves part of the file in the folder: the next open unpacks
// the whole file again instead of offering the part for recovery.
TEST_F(ProjectWorkingFolderTest, AFolderLeftMidUnpackIsUnpackedAfresh)
{
    const QString file = makeArchive("show.zvb", "from the file");
    const QString target = root + "/" + ProjectWorkingFolder::folderName(file, QUuid());
    // The hook is set in the child's copy of memory, so the parent's later open isn't cut short by
    // it. _exit() runs no destructors, which leaves both the lock and the marker behind. Code 1 is
    // reached only if the hook never fired, and the check on the exit code catches that.
    const session_data_testing::ChildRun crashed = session_data_testing::runInChild([&]() {
        // Dies once the folder entry is written, before the file in it, holding the lock.
        FileArchive::setEntryWrittenHook([](const QString &) { ::_exit(0); });
        PlainWorkingFolder project(root, 1, true);
        project.openProjectFile(file, [] { return false; });
        return 1;
    });
    ASSERT_TRUE(crashed.exited && crashed.exitCode == 0);
    // Confirms the half-done state before testing the recovery from it: the folder entry was
    // written, the file in it was not.
    ASSERT_TRUE(QFileInfo::exists(target + "/content"));
    ASSERT_FALSE(QFileInfo::exists(target + "/content/file"));

    PlainWorkingFolder project(root, 1);
    int asked = 0;
    // The callback would keep the folder if asked, so the full text can only come from a fresh
    // unpack.
    EXPECT_EQ(project.openProjectFile(file, [&] { return ++asked, false; }), 0) << qPrintable(project.errorText());
    EXPECT_EQ(asked, 0) << "a part of the file is no recovery to offer";
    EXPECT_EQ(readFileBytes(target + "/content/file"), "from the file");
    EXPECT_FALSE(QFileInfo::exists(target + "/.unpacking"));
}

TEST_F(ProjectWorkingFolderTest, AFolderLockedByALiveOwnerIsNotOpened)
{
    const QString file = makeArchive("show.zvb", "from the file");
    PlainWorkingFolder owner(root, 1);
    ASSERT_EQ(owner.openProjectFile(file, [] { return true; }), 0);
    writeFileBytes(owner.workingFolder() + "/content/file", "edited");

    PlainWorkingFolder second(root, 1);
    // Both objects live in this process, so the lock also holds between two objects of one
    // process. Agreeing to discard doesn't get past it.
    EXPECT_EQ(second.openProjectFile(file, [] { return true; }), 2);
    EXPECT_TRUE(second.workingFolder().isEmpty());
    EXPECT_EQ(readFileBytes(owner.workingFolder() + "/content/file"), "edited");
}

TEST_F(ProjectWorkingFolderTest, ALockLeftByADeadProcessIsTakenOver)
{
    const QString file = makeArchive("show.zvb", "from the file");
    const QString target = root + "/" + ProjectWorkingFolder::folderName(file, QUuid());
    // A failed open returns 1, so exit code 0 proves that the child held an open project when it
    // died.
    const session_data_testing::ChildRun crashed = session_data_testing::runInChild([&]() {
        PlainWorkingFolder project(root, 1, true);
        if (project.openProjectFile(file, [] { return true; }) != 0)
            return 1;
        ::_exit(0); // dies holding the lock
    });
    ASSERT_TRUE(crashed.exited && crashed.exitCode == 0);
    ASSERT_TRUE(QFileInfo::exists(target + "/.lock"));

    // mayBreakLock() answers false here, so the takeover rests on the lock's owner being dead, not
    // on permission to break locks.
    PlainWorkingFolder project(root, 1);
    int asked = 0;
    EXPECT_EQ(project.openProjectFile(file, [&] { return ++asked, false; }), 0) << qPrintable(project.errorText());
    EXPECT_EQ(asked, 1) << "the crashed run's folder is offered for recovery";
}

TEST_F(ProjectWorkingFolderTest, OpenFailuresSayWhy)
{
    PlainWorkingFolder project(root, 1);
    EXPECT_EQ(project.openProjectFile(dir.filePath("absent.zvb"), [] { return true; }), 1);
    EXPECT_EQ(project.errorText(), "Error 2 (No such file or directory)");

    writeFileBytes(dir.filePath("noise.zvb"), QByteArray(600, 'z'));
    // The same object is used again, so the empty text also shows that the message of the first
    // failure doesn't linger.
    EXPECT_EQ(project.openProjectFile(dir.filePath("noise.zvb"), [] { return true; }), 1);
    EXPECT_EQ(project.errorText(), "") << "an unreadable archive has no text of its own";
    // The object is still alive here, so it is the failed open that left no folder, not the
    // destructor.
    EXPECT_FALSE(QFileInfo::exists(root + "/" + ProjectWorkingFolder::folderName(dir.filePath("noise.zvb"), QUuid())));
}

// A file whose archive is damaged, or that holds more than its archive and the padding, is
// refused as damaged and leaves no folder.
TEST_F(ProjectWorkingFolderTest, ADamagedFileIsRefusedAsDamaged)
{
    const QByteArray archive = readFileBytes(makeArchive("damaged.zvb", "P4-left"));
    // A gzip file ends with four CRC bytes and four length bytes. Index size - 6 is the third CRC
    // byte: in a 100-byte file the CRC fills 92 to 95 and the change hits 94. Writing to this copy
    // detaches it, so the original stays intact for the other cases.
    QByteArray checkFlipped = archive;
    // The trailer's CRC-32: the blocks still inflate, only the check tells.
    checkFlipped[checkFlipped.size() - 6] = char(checkFlipped[checkFlipped.size() - 6] ^ 0x20);
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *error;
    } cases[] = {
        {"the trailer's CRC flipped", checkFlipped, "The archive is damaged (incorrect data check)"},
        {"a megabyte of zeros appended", archive + QByteArray(1 << 20, '\0'),
         "The archive is damaged (bytes follow its end)"},
        {"a second copy appended", archive + archive, "The archive is damaged (data follows the end of the archive)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same path and so shares one folder name; a folder left by one
        // would show up in the next.
        ASSERT_TRUE(writeFileBytes(dir.filePath("damaged.zvb"), c.bytes));
        PlainWorkingFolder project(root, 1);
        EXPECT_EQ(project.openProjectFile(dir.filePath("damaged.zvb"), [] { return true; }),
                  ProjectWorkingFolder::OpenDamaged);
        EXPECT_EQ(project.errorText().toStdString(), c.error);
        EXPECT_FALSE(
            QFileInfo::exists(root + "/" + ProjectWorkingFolder::folderName(dir.filePath("damaged.zvb"), QUuid())));
    }
}

TEST_F(ProjectWorkingFolderTest, SavedFilesOpenAgain)
{
    PlainWorkingFolder project(root, 1);
    ASSERT_TRUE(project.createWorkingFolder(project.uuid, ""));
    writeFileBytes(project.workingFolder() + "/content/file", "saved");
    const QString file = dir.filePath("saved.zvb");
    ASSERT_TRUE(project.saveToFile(file)) << qPrintable(project.errorText());

    // A separate root rules out reading the first project's folder, which still exists. The text
    // can only have come through the saved file.
    PlainWorkingFolder reopened(dir.filePath("elsewhere"), 1);
    ASSERT_EQ(reopened.openProjectFile(file, [] { return true; }), 0);
    EXPECT_EQ(readFileBytes(reopened.workingFolder() + "/content/file"), "saved");
}
