/*
 * Checks the file helpers on real files: cleaning and testing names, finding unused names,
 * deleting and copying trees, error texts and directory syncing. Tests that need a disk build
 * their tree in a QTemporaryDir of their own, which is removed when the test ends. Symbolic links
 * and fifos are made with POSIX calls, to cover entries that are neither plain files nor folders.
 * One removal runs in a forked child, because it must fail for lack of permission even when the
 * tests run as root.
 */
#include "os/files/FileSystem.h"

#include "testing/Bytes.h"
#include "testing/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing_support::folderEntries;
using testing_support::readFileBytes;

// ASSERT_TRUE needs a void function and leaves only this helper; the calling test goes on. The
// tests count on writeFileBytes to make missing parent folders, as for root/sub/deeper/b.txt.
void writeFile(const QString &path, const QByteArray &content = QByteArray("x"))
{
    ASSERT_TRUE(testing_support::writeFileBytes(path, content)) << path.toStdString();
}

TEST(FileSystemTest, SanitiseFileName)
{
    // Leading dots are dropped and each forbidden character becomes one underscore: ".a/b:c" loses
    // its dot, then "/" and ":" turn into "_", giving "a_b_c". Only dots at the start of the given
    // name go, so "/.hidden" becomes "_.hidden". A name of nothing but dots ends up empty, which
    // callers have to expect.
    const struct
    {
        const char *name;
        const char *expected;
    } cases[] = {
        {".a/b:c", "a_b_c"},
        {"..x", "x"},
        {".", ""},
        {"..", ""},
        {"...", ""},
        {"....", ""},
        {"...a.b.", "a.b."},
        {"/.hidden", "_.hidden"},
        {":..", "_.."},
        {"a..b", "a..b"},
        {"a*b", "a_b"},
        {"\\/?|*^<>:\"", "__________"},
        {"Show 1 (final)", "Show 1 (final)"},
        {"", ""},
    };
    for (const auto &c : cases) {
        QString name = QString::fromUtf8(c.name);
        QString &result = sanitiseFileName(name);
        // The addresses are compared to show that the argument is changed in place and returned,
        // not a copy.
        EXPECT_EQ(&result, &name);
        EXPECT_EQ(name, QString::fromUtf8(c.expected)) << c.name;
        // A cleaned name is its own cleaned form.
        QString again = name;
        EXPECT_EQ(sanitiseFileName(again), name) << c.name;
    }
}

TEST(FileSystemTest, StrictFileNameCharacters)
{
    EXPECT_FALSE(hasInvalidFileNameCharacters(QStringLiteral("Show-1_final.corvane")));
    EXPECT_TRUE(hasInvalidFileNameCharacters(QStringLiteral("Show 1")));
    // The bytes c3 b6 are one letter outside ASCII in UTF-8; the strict check refuses it, and the
    // space above as well.
    EXPECT_TRUE(hasInvalidFileNameCharacters(QString::fromUtf8("Sh\xc3\xb6w")));

    // A run of invalid characters is replaced as a whole: two spaces become one "_", and so does
    // "!!". sanitiseFileName differs here, with one underscore for each character.
    QString name = QStringLiteral("a  b!!c.d");
    EXPECT_EQ(replaceInvalidFileNameCharacters(name, QStringLiteral("_")), QStringLiteral("a_b_c.d"));
    EXPECT_EQ(name, QStringLiteral("a_b_c.d"));
}

TEST(FileSystemTest, PlainFileNames)
{
    // Dots are special only when they are the whole name, so "..a" and "a..b.fw" pass. A backslash
    // is an ordinary character in a POSIX file name.
    for (const char *name : {"a.zvb", "..a", "a..b.fw", ".hidden", "with space.fw", "back\\slash"})
        EXPECT_TRUE(isPlainFileName(QString::fromUtf8(name))) << name;
    for (const char *name : {"", ".", "..", "../x.zvb", "a/b.fw", "/abs.fw", "dir/", "/"})
        EXPECT_FALSE(isPlainFileName(QString::fromUtf8(name))) << name;
    // A NUL would end the name early in the C file calls, which would then work on "a" instead of
    // the name that was checked.
    EXPECT_FALSE(isPlainFileName(QString("a") + QChar(0) + "b"));
}

TEST(FileSystemTest, UniqueFileName)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("Show.png"));
    writeFile(dir.filePath("Show(1).png"));
    // Show.png and Show(1).png are taken, so the count reaches 2. The extension may come with or
    // without its dot.
    EXPECT_EQ(uniqueFileName("Show", "png", dir.path()), "Show(2).png");
    EXPECT_EQ(uniqueFileName("Show", ".png", dir.path()), "Show(2).png");
    EXPECT_EQ(uniqueFileName("Other", "png", dir.path()), "Other.png");
    // Without an extension no dot is added, and Show.png does not occupy the name "Show".
    EXPECT_EQ(uniqueFileName("Show", "", dir.path()), "Show");
    writeFile(dir.filePath("Show"));
    EXPECT_EQ(uniqueFileName("Show", "", dir.path()), "Show(1)");
    // No test against a folder that is not there.
    EXPECT_EQ(uniqueFileName("Show", "png", dir.filePath("missing")), "Show.png");
}

TEST(FileSystemTest, CreateUniqueDirectory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("dp"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("dp0"));
    // dp and dp0 exist, so 1 is the first free number. It follows the prefix directly, without the
    // brackets of uniqueFileName.
    const QString made = createUniqueDirectory("dp", dir.path());
    EXPECT_EQ(made, QFileInfo(dir.filePath("dp1")).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(made).isDir());

    // A file of the name counts as taken too.
    writeFile(dir.filePath("dp2"));
    EXPECT_EQ(createUniqueDirectory("dp", dir.path()), QFileInfo(dir.filePath("dp3")).absoluteFilePath());
    // An empty prefix is never a name of its own.
    EXPECT_EQ(createUniqueDirectory("", dir.path()), QFileInfo(dir.filePath("0")).absoluteFilePath());
    // A missing parent folder is not created; the null string is the only sign of the failure.
    EXPECT_TRUE(createUniqueDirectory("dp", dir.filePath("missing")).isNull());

    // Without a parent the system's temporary folder is used. No QTemporaryDir covers that place,
    // so the test deletes the folder itself.
    const QString inTemp = createUniqueDirectory("file_system_test_");
    ASSERT_FALSE(inTemp.isNull());
    EXPECT_EQ(QFileInfo(inTemp).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_TRUE(deletePath(inTemp));
}

TEST(FileSystemTest, DeletePathRemovesWholeTrees)
{
    QTemporaryDir dir;
    const QString root = dir.filePath("tree");
    writeFile(root + "/a.txt");
    writeFile(root + "/.hidden");
    writeFile(root + "/sub/deeper/b.txt");
    writeFile(root + "/sub/.hidden_dir/c");
    // QFileInfo::exists() is false for a dangling link, so a removal that relied on it would leave
    // the link behind and the folder not empty.
    ASSERT_EQ(::symlink("/nonexistent/target", QFile::encodeName(root + "/dangling").constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/sub/fifo").constData(), 0600), 0);

    // Links are removed, never followed: what a link points at stays.
    const QString outside = dir.filePath("outside");
    writeFile(outside + "/precious.txt", "keep");
    ASSERT_TRUE(QFile::link(outside, root + "/sub/link_to_outside"));

    // With true only the contents go and the folder itself stays. The empty listing also covers
    // the hidden entries, the link and the fifo.
    EXPECT_TRUE(deletePath(root, true));
    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_EQ(folderEntries(root), QStringList());
    EXPECT_EQ(readFileBytes(outside + "/precious.txt"), "keep");

    writeFile(root + "/again/x");
    EXPECT_TRUE(deletePath(root));
    EXPECT_FALSE(QFileInfo::exists(root));

    EXPECT_FALSE(deletePath(root)) << "nothing there any more";
    const QString file = dir.filePath("single");
    writeFile(file);
    EXPECT_TRUE(deletePath(file, true)) << "contents-only has no meaning for a file";
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(FileSystemTest, DeletePathRefusesRelativePaths)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("victim/file"));
    const QString previous = QDir::currentPath();
    // The working directory is moved so that "victim" names something that exists. Otherwise the
    // call would fail merely because it found nothing.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const bool deleted = deletePath("victim");
    // The working directory belongs to the whole process, so it is put back before any check.
    QDir::setCurrent(previous);
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("victim/file")));
}

// A removal that fails (a folder its user may not write) must leave the file's permissions as they
// were: no file is left writable by others. The removal runs as an unprivileged user in a child.
TEST(FileSystemTest, FailedDeleteKeepsPermissions)
{
    // QTemporaryDir creates a folder that only its owner may enter. The chmod to 0755 lets the
    // unprivileged user reach the file inside.
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString locked = dir.filePath("locked");
    const QString file = locked + "/file";
    writeFile(file);
    const QByteArray lockedName = QFile::encodeName(locked);
    const QByteArray fileName = QFile::encodeName(file);
    ASSERT_EQ(::chmod(fileName.constData(), 0644), 0);
    // Removing a file needs write permission on its folder, not on the file, so 0555 on the folder
    // makes the removal fail.
    ASSERT_EQ(::chmod(lockedName.constData(), 0555), 0);
    // Root would pass the permission check, so under root the child becomes user 65534. That user
    // is given the folder and the file, because only an owner could change the permissions this
    // test watches.
    const uid_t user = testing_support::isRoot() ? 65534 : ::getuid();
    const gid_t group = testing_support::isRoot() ? 65534 : ::getgid();
    if (testing_support::isRoot()) {
        ASSERT_EQ(::chown(lockedName.constData(), user, group), 0);
        ASSERT_EQ(::chown(fileName.constData(), user, group), 0);
    }

    // A dropped user id cannot be taken back, so the switch happens in a child and the test
    // process keeps its rights.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user is no longer root, setgid would be refused. _exit
        // runs no destructors, so the child does not delete the temporary folder its parent still
        // needs.
        if (testing_support::isRoot() && (::setgid(group) != 0 || ::setuid(user) != 0))
            ::_exit(2);
        ::_exit(deletePath(file) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the removal must fail (1: it succeeded, 2: no user switch)";

    struct stat info
    { };
    ASSERT_EQ(::stat(fileName.constData(), &info), 0);
    // The mask leaves out the file type bits that st_mode also holds. Afterwards the folder
    // becomes writable again, so that QTemporaryDir can empty it.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    ::chmod(lockedName.constData(), 0755);
}

TEST(FileSystemTest, CopyTrees)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source");
    writeFile(source + "/a.txt", "a");
    writeFile(source + "/sub/b.txt", "b");
    writeFile(source + "/.hidden", "h");

    const QString copy = dir.filePath("copy");
    EXPECT_TRUE(copyRecursively(source, copy));
    EXPECT_EQ(readFileBytes(copy + "/a.txt"), "a");
    EXPECT_EQ(readFileBytes(copy + "/sub/b.txt"), "b");
    EXPECT_FALSE(QFileInfo::exists(copy + "/.hidden")) << "hidden entries are not copied";

    const QString second = dir.filePath("second");
    EXPECT_TRUE(copyPath(source, second));
    EXPECT_EQ(readFileBytes(second + "/sub/b.txt"), "b");
    EXPECT_FALSE(QFileInfo::exists(second + "/.hidden"));

    // A relative destination of a directory copy lies beside the source's content.
    EXPECT_TRUE(copyPath(source, "inner"));
    // The destination lies inside the tree being copied, so the call must also end without copying
    // "inner" into itself over and over.
    EXPECT_EQ(readFileBytes(source + "/inner/a.txt"), "a");
}

TEST(FileSystemTest, CopyOntoAnExistingFile)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("new.txt");
    const QString target = dir.filePath("old.txt");
    writeFile(source, "new");
    writeFile(target, "old");
    // Neither function overwrites a file that is there, but they report it differently:
    // copyRecursively returns true, copyPath false. A missing source is a failure for both.
    EXPECT_TRUE(copyRecursively(source, target));
    EXPECT_EQ(readFileBytes(target), "old");
    EXPECT_FALSE(copyPath(source, target));
    EXPECT_EQ(readFileBytes(target), "old");

    EXPECT_FALSE(copyPath(dir.filePath("missing"), dir.filePath("to")));
    EXPECT_FALSE(copyRecursively(dir.filePath("missing"), dir.filePath("to")));
}

// A link back up the tree would make a copy that follows links run until the stack or the disk
// gives out; the link is copied as a link.
TEST(FileSystemTest, CopyKeepsLinksToDirectoriesAsLinks)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source");
    writeFile(source + "/sub/file", "f");
    // The link text ".." is relative: in source/sub it leads to source, and in the copied sub it
    // must lead to the copy. Comparing canonical paths would expose a link that still pointed into
    // the source.
    ASSERT_EQ(::symlink("..", QFile::encodeName(source + "/sub/up").constData()), 0);

    for (bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "copyPath" : "copyRecursively");
        const QString copy = dir.filePath(strict ? "strict" : "lenient");
        EXPECT_TRUE(strict ? copyPath(source, copy) : copyRecursively(source, copy));
        EXPECT_EQ(readFileBytes(copy + "/sub/file"), "f");
        const QFileInfo link(copy + "/sub/up");
        EXPECT_TRUE(link.isSymLink());
        EXPECT_EQ(link.canonicalFilePath(), QFileInfo(copy).canonicalFilePath());
    }
}

TEST(FileSystemTest, ErrorTexts)
{
    // The codes checked agree with QFileDevice::FileError, from NoError at 0 to CopyError at 14.
    // Values on either side of that range get the fallback text.
    EXPECT_EQ(FileUtils::errorText(0), "No error occurred");
    EXPECT_EQ(FileUtils::errorText(2), "An error occurred when writing to the file");
    EXPECT_EQ(FileUtils::errorText(14), "The file could not be copied");
    EXPECT_EQ(FileUtils::errorText(15), "Unknown error");
    EXPECT_EQ(FileUtils::errorText(-1), "Unknown error");
}

TEST(FileSystemTest, SyncDirectory)
{
    QTemporaryDir dir;
    // Only the result is checked, since a test cannot see whether the entries have reached the
    // disk.
    EXPECT_TRUE(syncDirectory(dir.path()));
    EXPECT_FALSE(syncDirectory(dir.filePath("missing")));
}

} // namespace
