/*
 * Exercises FileArchive against archives it writes itself, archives made by command line tools,
 * and archives put together entry by entry or byte by byte. Most tests follow one path: build a
 * source, write it to a device or buffer, open that for reading, then compare the listing or the
 * extracted tree with the source. The rest spoil a step on purpose, with entries that lead out of
 * the target, exceeded limits, refused writes, or damaged and trailing bytes, and check both the
 * refusal and what is left on disk. A FileArchive serves one direction per open and can be opened
 * again after close(), while a read starts at the device's current position, so buffers are
 * reopened or sought first.
 */
#include "vortan_core/FileArchive.h"

#include "vortan_core/ProgressReporter.h"

#include "testing/Bytes.h"
#include "testing/Files.h"
#include "testing/PrivateTmpfs.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

using testing_support::folderEntries;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

// Relative path -> content ("<dir>" for a directory) of every entry below root, hidden ones too.
using Tree = std::map<QString, QByteArray>;

Tree treeOf(const QString &root)
{
    Tree tree;
    // Without the Hidden flag a lost dot file would be missing from both trees and they would
    // still compare equal.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Relative keys let trees below different roots be compared with a plain ==.
        const QString relative = QDir(root).relativeFilePath(path);
        tree[relative] = it.fileInfo().isDir() ? QByteArray("<dir>") : readFileBytes(path);
    }
    return tree;
}

// Repeatable pseudo-random bytes: the same size gives the same content in each run, and a shorter
// result is the beginning of a longer one. Such data hardly compresses, unlike a run of one byte.
QByteArray patternBytes(int size)
{
    QByteArray data(size, '\0');
    uint32_t x = 12345;
    for (int i = 0; i < size; ++i) {
        // Unsigned arithmetic wraps at 32 bits, which this generator relies on. The top byte is
        // used because the low bits of such a sequence repeat after a few steps.
        x = x * 1103515245u + 12345u;
        data[i] = char(x >> 24);
    }
    return data;
}

// A small tree with text, binary (larger than one copy chunk), nested, empty and hidden entries.
void makeTree(const QString &root)
{
    // ASSERT_TRUE returns from this helper only, which is possible because it returns void.
    ASSERT_TRUE(writeFileBytes(root + "/a.txt", "alpha"));
    ASSERT_TRUE(writeFileBytes(root + "/sub/b.bin", patternBytes(100000)));
    ASSERT_TRUE(writeFileBytes(root + "/sub/deeper/c.txt", "gamma"));
    ASSERT_TRUE(writeFileBytes(root + "/.hidden", "hidden"));
    ASSERT_TRUE(writeFileBytes(root + "/empty.txt", QByteArray()));
    // A directory without files appears in an archive only if it has an entry of its own, so this
    // one shows whether such entries are written and restored.
    ASSERT_TRUE(QDir(root).mkpath("emptydir"));
}

const char *extensionOf(int format)
{
    switch (format) {
    case FileArchive::TarGzip:
        return ".tar.gz";
    case FileArchive::Tar:
        return ".tar";
    case FileArchive::Zip:
        return ".zip";
    default:
        return ".7z";
    }
}

// Tar and zip writers mark a directory entry with a trailing "/"; the names compared here are
// without it.
QStringList withoutTrailingSlashes(QStringList entries)
{
    for (QString &entry : entries) {
        if (entry.endsWith(QLatin1Char('/')))
            entry.chop(1);
    }
    return entries;
}

// Prefers 7zz and falls back to 7z. The result is empty when neither is installed, and the caller
// then skips its test.
QString sevenZipProgram()
{
    for (const char *name : {"7zz", "7z"}) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

// Runs a tool to completion (at most 60 s); false with its output when it fails.
bool runTool(const QString &program, const QStringList &arguments, const QString &workingDirectory, std::string *output)
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    // Error messages end up in the same output as the rest, so a failed assertion can print the
    // tool's reason.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A tool that did not start is not waited for a second time.
    const bool finished = process.waitForStarted(10000) && process.waitForFinished(60000);
    *output = process.readAll().toStdString();
    if (!finished)
        process.kill();
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Writes one archive to a new file, with the entries added by fill. True needs both a successful
// fill and a successful close().
bool writeArchive(const QString &path, int format, int compression, const std::function<bool(FileArchive &)> &fill)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    FileArchive archive;
    if (!archive.open(FileArchive::Write, &file, format, compression))
        return false;
    // Kept in a variable so that close() runs even when filling failed; the other way round the &&
    // would skip it.
    const bool filled = fill(archive);
    return archive.close() && filled;
}

// The offset is where the archive starts in the file. It is sought before open() because reading
// begins at the device's position.
bool listFile(const QString &path, int format, QStringList &entries, int64_t offset = 0)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return false;
    FileArchive archive;
    return archive.open(FileArchive::Read, &file, format) && archive.listEntries(entries);
}

// One entry of an archive built byte by byte in a test, hostile ones included.
struct RawEntry
{
    std::string path;
    unsigned type = AE_IFREG;
    unsigned mode = 0644;
    QByteArray data;
    std::string link; // symbolic link target, or hard link target with hardLink set
    bool hardLink = false;
};

// A regular file entry. The mode may hold set-id and sticky bits as well, which the tests use.
RawEntry fileEntry(const std::string &path, const QByteArray &data, unsigned mode = 0644)
{
    RawEntry entry;
    entry.path = path;
    entry.data = data;
    entry.mode = mode;
    return entry;
}

// For directories, devices and fifos: entries that have a type but no content.
RawEntry specialEntry(const std::string &path, unsigned type, unsigned mode = 0755)
{
    RawEntry entry;
    entry.path = path;
    entry.type = type;
    entry.mode = mode;
    return entry;
}

RawEntry linkEntry(const std::string &path, const std::string &target, bool hardLink = false)
{
    // A tar hard link is an ordinary file entry that names another path, so only a symbolic link
    // gets a type of its own.
    RawEntry entry = specialEntry(path, hardLink ? AE_IFREG : AE_IFLNK, 0777);
    entry.link = target;
    entry.hardLink = hardLink;
    return entry;
}

// Builds a tar with libarchive directly instead of FileArchive, so that a test can store paths,
// types and links just as it gives them.
QByteArray buildRawTar(const std::vector<RawEntry> &entries, bool gzip)
{
    QByteArray out;
    archive *writer = archive_write_new();
    archive_write_set_format_pax_restricted(writer);
    if (gzip)
        archive_write_add_filter_gzip(writer);
    // The write callback appends to the byte array and reports the full length, which tells
    // libarchive that nothing was refused.
    archive_write_open(
        writer, &out, nullptr,
        [](archive *, void *data, const void *buffer, size_t length) -> la_ssize_t {
            static_cast<QByteArray *>(data)->append(static_cast<const char *>(buffer), int(length));
            return la_ssize_t(length);
        },
        nullptr);
    for (const RawEntry &raw : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, raw.path.c_str());
        archive_entry_set_filetype(entry, raw.type);
        archive_entry_set_perm(entry, raw.mode);
        // The two kinds of link are stored in different fields; setting the wrong one would change
        // what the entry is.
        if (raw.hardLink)
            archive_entry_set_hardlink(entry, raw.link.c_str());
        else if (!raw.link.empty())
            archive_entry_set_symlink(entry, raw.link.c_str());
        if (raw.type == AE_IFCHR)
            archive_entry_set_rdev(entry, makedev(1, 3));
        // The declared size must match the data that follows. Links, directories and devices have
        // none, so theirs is 0.
        archive_entry_set_size(entry, raw.type == AE_IFREG && !raw.hardLink ? raw.data.size() : 0);
        archive_write_header(writer, entry);
        if (!raw.data.isEmpty() && !raw.hardLink)
            archive_write_data(writer, raw.data.constData(), size_t(raw.data.size()));
        archive_entry_free(entry);
    }
    // Closing writes the end marker and the padding of the last record, so the bytes are complete
    // only after it.
    archive_write_close(writer);
    archive_write_free(writer);
    return out;
}

// Extracts bytes held in memory. A null limits pointer leaves the default limits in force, and
// error, if given, receives the text whether or not the extraction worked.
bool extractBytes(const QByteArray &archiveBytes, const QString &target, int format = FileArchive::Tar,
                  const FileArchive::ExtractionLimits *limits = nullptr, QString *error = nullptr)
{
    QBuffer buffer;
    buffer.setData(archiveBytes);
    buffer.open(QIODevice::ReadOnly);
    FileArchive archive;
    if (limits)
        archive.setExtractionLimits(*limits);
    const bool extracted = archive.open(FileArchive::Read, &buffer, format) && archive.extractAll(target);
    if (error)
        *error = archive.errorString();
    return extracted;
}

struct FormatCase
{
    const char *name;
    int format;
    int compression;
};

// Every compression mode with each format it is used for: stored data with gzip, LZMA2 with 7-zip,
// and the default with all four formats.
const FormatCase allFormats[] = {
    {"tar.gz", FileArchive::TarGzip, FileArchive::Default}, {"tar.gz stored", FileArchive::TarGzip, FileArchive::Store},
    {"tar", FileArchive::Tar, FileArchive::Default},        {"zip", FileArchive::Zip, FileArchive::Default},
    {"7z", FileArchive::SevenZip, FileArchive::Default},    {"7z lzma2", FileArchive::SevenZip, FileArchive::Lzma2},
};

TEST(FileArchiveTest, FormatAndCompressionPairs)
{
    // The answer is about the pair alone: mode 0 passes with format 4 too, although OpenRules
    // shows that open() refuses that format. Modes outside the known range are not supported.
    const struct
    {
        int format;
        int compression;
        bool supported;
    } cases[] = {
        {0, 0, true},  {1, 0, true}, {2, 0, true},  {3, 0, true},  {4, 0, true},  {3, 1, true},   {0, 1, false},
        {2, 1, false}, {0, 2, true}, {1, 2, false}, {3, 2, false}, {0, 3, false}, {0, -1, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileArchive::formatSupportsCompressionMode(c.format, c.compression), c.supported)
            << c.format << "/" << c.compression;
}

TEST(FileArchiveTest, OpenRules)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FileArchive archive;
    ASSERT_TRUE(archive.open(FileArchive::Write, &buffer, FileArchive::Tar));
    // A refused second open must leave the first one working, which the addData() below confirms.
    EXPECT_FALSE(archive.open(FileArchive::Write, &buffer, FileArchive::Tar)) << "already open";
    EXPECT_FALSE(archive.openWrite([](const void *, size_t n) { return int64_t(n); }, FileArchive::Tar));
    EXPECT_TRUE(archive.addData("still usable", "x.txt"));
    QStringList entries{"stale"};
    EXPECT_FALSE(archive.listEntries(entries)) << "a write archive cannot be read";
    EXPECT_TRUE(entries.isEmpty()) << "the list is cleared first";
    EXPECT_FALSE(archive.extractAll(QDir::tempPath()));
    EXPECT_TRUE(archive.close());
    EXPECT_FALSE(archive.isOpen());
    EXPECT_TRUE(archive.close()) << "closing a closed archive";
    EXPECT_FALSE(archive.addData("x", "y")) << "closed";

    // An unknown format fails in both directions, and the archive stays closed and ready for the
    // next attempt.
    for (int format : {4, -1, 100}) {
        EXPECT_FALSE(archive.open(FileArchive::Read, &buffer, format));
        EXPECT_FALSE(archive.isOpen());
        EXPECT_FALSE(archive.open(FileArchive::Write, &buffer, format));
        EXPECT_FALSE(archive.isOpen());
    }
    // A mode that is neither Read nor Write, then a missing device.
    EXPECT_FALSE(archive.open(2, &buffer, FileArchive::Tar));
    EXPECT_FALSE(archive.open(FileArchive::Read, nullptr, FileArchive::Tar));

    auto sink = [](const void *, size_t n) { return int64_t(n); };
    EXPECT_FALSE(archive.openWrite(sink, FileArchive::Zip, FileArchive::Lzma2));
    EXPECT_FALSE(archive.openWrite(sink, FileArchive::TarGzip, FileArchive::Lzma2));
    EXPECT_FALSE(archive.isOpen());
    // The device variant reports the programming error and fails the same way.
    EXPECT_FALSE(archive.open(FileArchive::Write, &buffer, FileArchive::Zip, FileArchive::Lzma2));
    EXPECT_FALSE(archive.isOpen());

    // The device must already be open; open() reports that instead of opening it itself.
    QBuffer closedDevice;
    EXPECT_FALSE(archive.open(FileArchive::Write, &closedDevice, FileArchive::Tar));
    EXPECT_EQ(archive.errorString(), "IO device isn't open");
}

TEST(FileArchiveTest, RoundTripInEveryFormat)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("show");
    makeTree(source);
    const QByteArray buffer = patternBytes(5000);
    for (const FormatCase &c : allFormats) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString("archive-%1").arg(c.name));
        // Three sources in one archive: a folder stored under another name, bytes from memory, and
        // a file without content.
        ASSERT_TRUE(writeArchive(path, c.format, c.compression, [&](FileArchive &archive) {
            return archive.addPathAs(source, "Show") && archive.addData(buffer, "status/data.bin") &&
                archive.addEmptyFile("marker");
        }));

        QStringList entries;
        ASSERT_TRUE(listFile(path, c.format, entries));
        // Makes the names comparable across formats, since some writers put a slash after
        // directories.
        entries = withoutTrailingSlashes(entries);
        // The 7-zip writer puts its entries in an order of its own.
        if (c.format != FileArchive::SevenZip) {
            EXPECT_EQ(entries.first(), "Show") << "a directory's entry comes before its children";
        }
        EXPECT_TRUE(entries.contains("Show/sub/deeper/c.txt"));
        EXPECT_TRUE(entries.contains("Show/.hidden"));
        EXPECT_TRUE(entries.contains("status/data.bin"));

        // This folder does not exist yet; extraction has to create it.
        const QString target = dir.filePath(QString("out-%1").arg(c.name));
        ASSERT_TRUE(FileArchive::extractArchive(target, path, c.format));
        // The trees include hidden files and the empty directory, so an entry lost on the way
        // makes them differ.
        EXPECT_EQ(treeOf(target + "/Show"), treeOf(source));
        EXPECT_EQ(readFileBytes(target + "/status/data.bin"), buffer);
        EXPECT_EQ(readFileBytes(target + "/marker"), QByteArray());
    }
}

TEST(FileArchiveTest, GzipTarIsNotReadAsPlainTar)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.tar.gz");
    ASSERT_TRUE(writeArchive(path, FileArchive::TarGzip, 0, [](FileArchive &a) { return a.addData("x", "x"); }));
    QStringList entries;
    // The format given to open() is binding: Tar does not detect and unpack gzip. The same file
    // reads once the right format is named.
    EXPECT_FALSE(listFile(path, FileArchive::Tar, entries));
    EXPECT_TRUE(listFile(path, FileArchive::TarGzip, entries));
    EXPECT_EQ(entries, QStringList{"x"});
}

TEST(FileArchiveTest, ArchivesThatStartInsideAFile)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("pack");
    makeTree(source);
    for (int format : {int(FileArchive::SevenZip), int(FileArchive::TarGzip), int(FileArchive::Zip)}) {
        SCOPED_TRACE(format);
        const QString bundle = dir.filePath(QString("bundle-%1.ldx").arg(format));
        {
            // The inner block closes the file before it is read again below, so everything
            // buffered has reached the disk.
            QFile file(bundle);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Thirty bytes of a foreign header. The archive is written from the device's position
            // and must not care that it is not at 0.
            file.write(QByteArray(30, 'H'));
            FileArchive archive;
            // 7-zip is written with LZMA2, the others with their default, as the other pairs are
            // not supported.
            ASSERT_TRUE(archive.open(FileArchive::Write, &file, format,
                                     format == FileArchive::SevenZip ? FileArchive::Lzma2 : FileArchive::Default));
            ASSERT_TRUE(archive.addDirectory(source, QString(), "pack"));
            ASSERT_TRUE(archive.close());
        }
        QStringList entries;
        ASSERT_TRUE(listFile(bundle, format, entries, 30));
        EXPECT_TRUE(entries.contains("pack/sub/b.bin"));

        QFile file(bundle);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Positions stored inside an archive count from its own start, so the reader has to take
        // the current position, 30, as its zero.
        ASSERT_TRUE(file.seek(30));
        const QString target = dir.filePath(QString("out-%1").arg(format));
        ASSERT_TRUE(FileArchive::extractArchive(target, &file, format));
        EXPECT_EQ(treeOf(target + "/pack"), treeOf(source));
    }
}

TEST(FileArchiveTest, SevenZipOnAnEmptyDeviceFails)
{
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    FileArchive archive;
    QStringList entries;
    // Either step may be the one that fails; the && accepts both but not a successful listing.
    EXPECT_FALSE(archive.open(FileArchive::Read, &empty, FileArchive::SevenZip) && archive.listEntries(entries));
}

// Our archives read by the real tools, theirs read by us.
TEST(FileArchiveTest, CrossCheckWithRealTools)
{
    const QString tar = QStandardPaths::findExecutable("tar");
    const QString bsdtar = QStandardPaths::findExecutable("bsdtar");
    const QString sevenZip = sevenZipProgram();
    // All three tools are needed together, so the test is skipped as a whole and not half run.
    if (tar.isEmpty() || bsdtar.isEmpty() || sevenZip.isEmpty())
        GTEST_SKIP() << "needs tar, bsdtar and 7z/7zz (scripts/install-deps installs them)";

    QTemporaryDir dir;
    const QString source = dir.filePath("tree");
    makeTree(source);
    const Tree expected = treeOf(source);
    std::string output;

    struct ToolExtract
    {
        const char *name;
        int format;
        int compression;
        QString program;
        QStringList arguments; // the archive path is appended
    } readers[] = {
        {"tar xzf", FileArchive::TarGzip, 0, tar, {"xzf"}},
        {"tar xzf stored", FileArchive::TarGzip, FileArchive::Store, tar, {"xzf"}},
        {"tar xf", FileArchive::Tar, 0, tar, {"xf"}},
        {"bsdtar zip", FileArchive::Zip, 0, bsdtar, {"xf"}},
        {"7z zip", FileArchive::Zip, 0, sevenZip, {"x", "-y"}},
        {"7z", FileArchive::SevenZip, 0, sevenZip, {"x", "-y"}},
        {"7z lzma2", FileArchive::SevenZip, FileArchive::Lzma2, sevenZip, {"x", "-y"}},
    };
    // Shared by both loops, so that no archive or output folder is used twice in the temporary
    // directory.
    int n = 0;
    for (const ToolExtract &r : readers) {
        SCOPED_TRACE(r.name);
        // The number is raised only with the output folder's name, so an archive and its output
        // share one number.
        const QString path = dir.filePath(QString("ours-%1%2").arg(n).arg(extensionOf(r.format)));
        ASSERT_TRUE(
            writeArchive(path, r.format, r.compression, [&](FileArchive &a) { return a.addPathAs(source, "tree"); }));
        const QString out = dir.filePath(QString("theirs-out-%1").arg(n++));
        QDir().mkpath(out);
        // The argument list is copied first, because << would otherwise have to change the const
        // case.
        ASSERT_TRUE(runTool(r.program, QStringList(r.arguments) << path, out, &output)) << output;
        EXPECT_EQ(treeOf(out + "/tree"), expected);
    }

    struct ToolCreate
    {
        const char *name;
        int format;
        QString program;
        QStringList arguments; // then the archive path, then "tree"
    } writers[] = {
        {"tar czf", FileArchive::TarGzip, tar, {"czf"}},
        {"tar cf", FileArchive::Tar, tar, {"cf"}},
        {"bsdtar czf", FileArchive::TarGzip, bsdtar, {"czf"}},
        {"bsdtar zip", FileArchive::Zip, bsdtar, {"--format", "zip", "-cf"}},
        {"7z", FileArchive::SevenZip, sevenZip, {"a", "-t7z"}},
        {"7z zip", FileArchive::Zip, sevenZip, {"a", "-tzip"}},
    };
    for (const ToolCreate &w : writers) {
        SCOPED_TRACE(w.name);
        // 7z would add its own extension to a name without one.
        const QString path = dir.filePath(QString("theirs-%1%2").arg(n++).arg(extensionOf(w.format)));
        // The tool runs in the folder that holds the source, so its entries are named "tree/..."
        // and not with the full path.
        ASSERT_TRUE(runTool(w.program, QStringList(w.arguments) << path << "tree", dir.path(), &output)) << output;
        const QString out = dir.filePath(QString("ours-out-%1").arg(n++));
        ASSERT_TRUE(FileArchive::extractArchive(out, path, w.format));
        // Compared with the same tree as above, so both directions are measured against the
        // original files.
        EXPECT_EQ(treeOf(out + "/tree"), expected);
    }
}

// Entries that try to write outside the target, or to become links, devices or set-id files.
TEST(FileArchiveTest, HostileEntriesWriteNothingOutsideTheTarget)
{
    // The folder "outside" is a sibling of each target, so "../outside/x" would reach it if the
    // path were followed.
    QTemporaryDir dir;
    const QString outside = dir.filePath("outside");
    ASSERT_TRUE(writeFileBytes(outside + "/precious", "keep"));
    const std::string absolute = (outside + "/abs").toStdString();

    // Whether the whole extraction succeeds depends on the kind of entry. A path that leads out of
    // the target makes it fail; a link, device or fifo is passed over and the extraction goes on.
    const struct
    {
        const char *name;
        std::vector<RawEntry> entries;
        bool extracts;
    } cases[] = {
        {"parent component", {fileEntry("../outside/x", "evil")}, false},
        {"absolute path", {fileEntry(absolute, "evil")}, false},
        {"climbs out after a component", {fileEntry("a/../../outside/x", "evil")}, false},
        {"parent directory entry", {specialEntry("../outside/newdir", AE_IFDIR)}, false},
        {"symbolic link then a file through it",
         {linkEntry("link", outside.toStdString()), fileEntry("link/x", "evil")},
         true},
        {"hard link to an outside file", {linkEntry("hard", (outside + "/precious").toStdString(), true)}, true},
        {"character device", {specialEntry("null", AE_IFCHR, 0666)}, true},
        {"fifo", {specialEntry("pipe", AE_IFIFO, 0644)}, true},
        {"set-uid and sticky bits", {fileEntry("tool", "#!/bin/sh\n", 07755)}, true},
        {"inside after cleaning", {fileEntry("a/../b.txt", "fine")}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dir.filePath(QString("target-%1").arg(c.name));
        QDir().mkpath(target);
        EXPECT_EQ(extractBytes(buildRawTar(c.entries, false), target), c.extracts);
        // Checked after every case, refused or not: nothing was added to the outside folder and
        // its file is unchanged.
        EXPECT_EQ(folderEntries(outside), QStringList{"precious"});
        EXPECT_EQ(readFileBytes(outside + "/precious"), "keep");
        // Covers the file stored below a link: as the link was not created, "link" cannot point
        // anywhere.
        for (const QString &name : folderEntries(target))
            EXPECT_FALSE(QFileInfo(target + "/" + name).isSymLink()) << name.toStdString();
    }

    // What the harmless cases left: no link, device or fifo; the file without its set-id bits.
    const QString tool = dir.filePath("target-set-uid and sticky bits/tool");
    struct stat info
    { };
    ASSERT_EQ(::stat(QFile::encodeName(tool).constData(), &info), 0);
    // The entry was stored with mode 07755; the set-id and sticky bits are gone and 0755 is left.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    EXPECT_EQ(folderEntries(dir.filePath("target-character device")), QStringList());
    EXPECT_EQ(folderEntries(dir.filePath("target-fifo")), QStringList());
    EXPECT_EQ(folderEntries(dir.filePath("target-hard link to an outside file")), QStringList());
    EXPECT_EQ(readFileBytes(dir.filePath("target-inside after cleaning/b.txt")), "fine");
}

TEST(FileArchiveTest, LinksAlreadyInTheTargetAreNotFollowed)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath("outside");
    QDir().mkpath(outside);
    const QString target = dir.filePath("target");
    QDir().mkpath(target);
    // Here the links are in the target before the extraction, so leaving out link entries is not
    // enough: each part of an entry's path has to be checked on disk.
    ASSERT_TRUE(QFile::link(outside, target + "/link"));
    // This link points to a file that does not exist yet. Writing through it would create that
    // file in the outside folder.
    ASSERT_TRUE(QFile::link(outside + "/file", target + "/file"));

    QString error;
    EXPECT_FALSE(
        extractBytes(buildRawTar({fileEntry("link/x", "evil")}, false), target, FileArchive::Tar, nullptr, &error));
    // The message names the entry and the reason, as this is all a user learns about the refused
    // archive.
    EXPECT_EQ(error, "Refused to extract link/x: its path leads out of the target folder or through a link");
    // The link is the last part of the path here, and in the next case it is the parent of a
    // directory to be made.
    EXPECT_FALSE(extractBytes(buildRawTar({fileEntry("file", "evil")}, false), target));
    EXPECT_FALSE(extractBytes(buildRawTar({specialEntry("link/sub", AE_IFDIR)}, false), target));
    EXPECT_EQ(folderEntries(outside), QStringList());
}

TEST(FileArchiveTest, ExtractionLimits)
{
    QTemporaryDir dir;
    // Three files of 100 bytes make the limits easy to place just below and exactly at the total.
    const QByteArray threeFiles =
        buildRawTar({fileEntry("a", QByteArray(100, 'a')), fileEntry("b", QByteArray(100, 'b')),
                     fileEntry("c", QByteArray(100, 'c'))},
                    false);

    FileArchive::ExtractionLimits twoEntries;
    // The third entry is refused before it is written; the two that came first stay in the target.
    twoEntries.maxEntries = 2;
    QString error;
    EXPECT_FALSE(extractBytes(threeFiles, dir.filePath("entries"), FileArchive::Tar, &twoEntries, &error));
    EXPECT_EQ(error, "Refused to extract c: the archive holds more than the 2 entries an extraction may");
    EXPECT_EQ(folderEntries(dir.filePath("entries")), (QStringList{"a", "b"}));
    // A limit equal to the number of entries is still enough.
    twoEntries.maxEntries = 3;
    EXPECT_TRUE(extractBytes(threeFiles, dir.filePath("entries3"), FileArchive::Tar, &twoEntries));

    FileArchive::ExtractionLimits bytes;
    // After a and b 250 - 200 = 50 bytes are left, and c needs 100. That rest is the number in the
    // message.
    bytes.maxBytes = 250;
    EXPECT_FALSE(extractBytes(threeFiles, dir.filePath("bytes"), FileArchive::Tar, &bytes, &error));
    EXPECT_EQ(error, "Refused to extract c: it needs more space than the 50 bytes left to extract into");
    EXPECT_EQ(folderEntries(dir.filePath("bytes")), (QStringList{"a", "b"}))
        << "the file that broke the limit is removed";
    // 3 * 100 bytes use the limit up exactly, which is allowed.
    bytes.maxBytes = 300;
    EXPECT_TRUE(extractBytes(threeFiles, dir.filePath("bytes300"), FileArchive::Tar, &bytes));

    // A compression bomb: 64 MiB of zeros in a few kilobytes.
    const QByteArray bomb = buildRawTar({fileEntry("zeros", QByteArray(64 << 20, '\0'))}, true);
    // Makes sure that the archive itself is smaller than the limit, so only its unpacked size can
    // cause the refusal.
    ASSERT_LT(bomb.size(), 1 << 20);
    FileArchive::ExtractionLimits small;
    small.maxBytes = 1 << 20;
    EXPECT_FALSE(extractBytes(bomb, dir.filePath("bomb"), FileArchive::TarGzip, &small));
    // No part of the large file may stay behind.
    EXPECT_EQ(folderEntries(dir.filePath("bomb")), QStringList());
}

// The default limits keep the target's file system from filling up.
TEST(FileArchiveTest, ExtractionKeepsTheReserveFree)
{
    SKIP_UNLESS_ROOT("mount a small tmpfs in a private mount namespace");
    // Each file fits alone but not both: 2 MiB less the reserve of 1 MiB leaves at most 1024 KiB,
    // and after the first 600 KiB the second no longer fits.
    const QByteArray big =
        buildRawTar({fileEntry("one", patternBytes(600 * 1024)), fileEntry("two", patternBytes(600 * 1024))}, true);
    RUN_ON_PRIVATE_TMPFS(2 << 20, [&](const QString &mount) -> std::string {
        // The other limits keep their defaults; only the size of the reserve is fixed, so that the
        // outcome can be calculated.
        FileArchive::ExtractionLimits limits;
        limits.reservedFreeBytes = 1 << 20;
        QString error;
        // The function reports by text: a non-empty one says what went wrong, and the empty one at
        // the end means every check passed.
        if (extractBytes(big, mount + "/target", FileArchive::TarGzip, &limits, &error))
            return "an archive larger than the space above the reserve was extracted";
        // Only the beginning is compared, since the exact number of bytes left depends on what the
        // file system needs for itself.
        if (!error.startsWith("Refused to extract two: it needs more space than the "))
            return "the refusal does not say why: '" + error.toStdString() + "'";
        struct statvfs fs
        { };
        ::statvfs(QFile::encodeName(mount).constData(), &fs);
        // Free space is the available blocks times the fragment size; the cast makes the product
        // 64 bits wide.
        if (uint64_t(fs.f_bavail) * fs.f_frsize < (1u << 20))
            return "the reserve was used up";
        if (folderEntries(mount + "/target") != QStringList{"one"})
            return "unexpected content: " + folderEntries(mount + "/target").join(' ').toStdString();
        return std::string();
    });
}

TEST(FileArchiveTest, EntryPermissions)
{
    // 0754 read digit by digit: 7 is read, write and execute for the user, 5 is read and execute
    // for the group, 4 is read for others.
    EXPECT_EQ(FileArchive::entryPermissions(0754),
              QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup |
                  QFileDevice::ExeGroup | QFileDevice::ReadOther);
    // Set-id and sticky bits have no counterpart in the result, so a mode made of nothing else
    // gives no permission at all.
    EXPECT_EQ(FileArchive::entryPermissions(07000), QFileDevice::Permissions());
    EXPECT_EQ(FileArchive::entryPermissions(0777 | 07000), FileArchive::entryPermissions(0777));

    QTemporaryDir dir;
    ASSERT_TRUE(extractBytes(buildRawTar({fileEntry("script", "x", 0754)}, false), dir.path()));
    // Qt reports the owner's bits twice, as Owner (0xF000) and as User. entryPermissions() sets
    // the User ones, so the Owner bits are masked out before comparing.
    EXPECT_EQ(QFileInfo(dir.filePath("script")).permissions() & ~QFileDevice::Permissions(0xF000),
              FileArchive::entryPermissions(0754));
}

TEST(FileArchiveTest, AddingEntries)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("N-source");
    ASSERT_TRUE(writeFileBytes(source + "/one", "1"));
    ASSERT_TRUE(writeFileBytes(source + "/two", "2"));
    // A link from the folder to itself: following it while adding would never come to an end.
    ASSERT_TRUE(QFile::link(source, source + "/loop"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FileArchive archive;
    ASSERT_TRUE(archive.open(FileArchive::Write, &buffer, FileArchive::Tar));
    // The three failed calls must leave no entry behind and must not spoil the archive, which the
    // count of nine further down confirms.
    EXPECT_FALSE(archive.addPath(dir.filePath("missing")));
    EXPECT_FALSE(archive.addFile(dir.filePath("missing"), "", "x"));
    EXPECT_FALSE(archive.addDirectoryUnder(source + "/one", "x")) << "not a directory";
    EXPECT_TRUE(archive.addPathAs(source, "N"));
    EXPECT_TRUE(archive.addPath(source + "/one"));
    EXPECT_TRUE(archive.addDirectoryUnder(source, "parent"));
    // An empty name keeps the file's own, which gives "deep/er/two"; the next call has an empty
    // folder and a new name instead.
    EXPECT_TRUE(archive.addFile(source + "/two", "deep/er", ""));
    EXPECT_TRUE(archive.addFile(source + "/two", "", "renamed"));
    // Each file holds one byte: two from the first folder, one single, two from the second folder
    // and two more single ones.
    EXPECT_EQ(archive.bytesAdded(), 7u);
    // Each file is rounded up to whole blocks of 4096 bytes on its own, so seven bytes count as
    // seven blocks.
    EXPECT_EQ(archive.blockBytesAdded(), 7u * 4096);
    ASSERT_TRUE(archive.close());

    // Reopening takes the buffer back to its start and makes it readable.
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    ASSERT_TRUE(archive.open(FileArchive::Read, &buffer, FileArchive::Tar));
    QStringList entries;
    ASSERT_TRUE(archive.listEntries(entries));
    entries = withoutTrailingSlashes(entries);
    // Three entries for N, one file, three below parent and two more files: 3 + 1 + 3 + 1 + 1.
    ASSERT_EQ(entries.size(), 9) << entries.join(' ').toStdString();
    EXPECT_EQ(entries[0], "N");
    // Compared as a set because the order of files within a folder is not fixed. For the same
    // reason entries 5 and 6 are not checked by name.
    EXPECT_EQ((QSet<QString>{entries[1], entries[2]}), (QSet<QString>{"N/one", "N/two"}))
        << "the link back to the folder is passed over";
    EXPECT_EQ(entries[3], "one");
    EXPECT_EQ(entries[4], "parent/N-source");
    EXPECT_EQ(entries[7], "deep/er/two");
    EXPECT_EQ(entries[8], "renamed");
}

TEST(FileArchiveTest, AFileThatCannotBeOpenedIsNamedWithTheReason)
{
    QTemporaryDir dir;
    // A file its owner may not read; for root, whom permission bits do not stop, a kernel setting
    // that only takes writes.
    QString path = dir.filePath("locked");
    ASSERT_TRUE(writeFileBytes(path, "x"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    if (::geteuid() == 0)
        path = QStringLiteral("/proc/sys/vm/drop_caches");
    // Tries the file the plain way first: where even this path can be opened, the failure cannot
    // be provoked and the test would prove nothing.
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no unreadable file can be made here";
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    FileArchive archive;
    ASSERT_TRUE(archive.open(FileArchive::Write, &buffer, FileArchive::TarGzip));
    EXPECT_FALSE(archive.addFile(path, QString(), "locked"));
    EXPECT_EQ(archive.errorString().toStdString(), ("Unable to open " + path + ": Permission denied").toStdString());
}

TEST(FileArchiveTest, DataCountersResetOnOpen)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FileArchive archive;
    ASSERT_TRUE(archive.open(FileArchive::Write, &buffer, FileArchive::TarGzip));
    ASSERT_TRUE(archive.addData(patternBytes(5000), "data"));
    EXPECT_EQ(archive.bytesAdded(), 5000u);
    // 5000 bytes need two blocks of 4096.
    EXPECT_EQ(archive.blockBytesAdded(), 8192u);
    ASSERT_TRUE(archive.addData(QByteArray(), "empty"));
    // An entry without data adds nothing.
    EXPECT_EQ(archive.bytesAdded(), 5000u);
    ASSERT_TRUE(archive.close());
    EXPECT_EQ(archive.bytesAdded(), 5000u) << "kept until the next open";
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    // Opening for reading resets the counters too, not just opening for writing.
    ASSERT_TRUE(archive.open(FileArchive::Read, &buffer, FileArchive::TarGzip));
    EXPECT_EQ(archive.bytesAdded(), 0u);
    EXPECT_EQ(archive.blockBytesAdded(), 0u);
}

// A device that takes a fixed number of bytes and refuses the rest, as a full disk does.
class ShortDevice : public QIODevice
{
public:
    // Opens itself, so a test can hand it straight to an archive, which demands an open device.
    explicit ShortDevice(qint64 capacity) : m_capacity(capacity) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        // A write that would pass the capacity is refused as a whole and not cut short, so what
        // was taken before stays counted.
        if (m_written + length > m_capacity)
            return -1;
        m_written += length;
        return length;
    }

private:
    qint64 m_capacity;
    qint64 m_written = 0;
};

TEST(FileArchiveTest, CloseReportsARefusedFinalWrite)
{
    for (int format :
         {int(FileArchive::TarGzip), int(FileArchive::Tar), int(FileArchive::Zip), int(FileArchive::SevenZip)}) {
        SCOPED_TRACE(format);
        // Ten bytes are fewer than an archive of any of the four formats needs, so one of the
        // writes must be refused.
        ShortDevice device(10);
        FileArchive archive;
        ASSERT_TRUE(archive.open(FileArchive::Write, &device, format));
        // The result is not checked: depending on how much is buffered the refusal may show here
        // or only in close(). What counts is that close() reports it.
        archive.addData("small", "x");
        EXPECT_FALSE(archive.close());
        // A failed close() still ends the archive, so the object is not stuck in the open state.
        EXPECT_FALSE(archive.isOpen());
    }
}

TEST(FileArchiveTest, ExtractOneFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("firmware.tar.gz");
    ASSERT_TRUE(writeArchive(path, FileArchive::TarGzip, 0, [](FileArchive &a) {
        return a.addData("manifest", "pkg/manifest.xml") && a.addData("image", "pkg/image.bin");
    }));
    // A directory entry of the same name is not a file.
    const QString withDir = dir.filePath("dir.tar");
    // Written as gzip tar like the first archive, since extractArchiveFile() below is given no
    // format.
    ASSERT_TRUE(writeArchive(withDir, FileArchive::TarGzip, 0,
                             [&](FileArchive &a) { return a.addDirectory(dir.path(), QString(), "folder"); }));

    const QString target = dir.filePath("out");
    EXPECT_TRUE(FileArchive::extractArchiveFile(path, "pkg/image.bin", target));
    // Just the file asked for is written; the manifest beside it in the archive is not.
    EXPECT_EQ(folderEntries(target + "/pkg"), QStringList{"image.bin"});
    EXPECT_EQ(readFileBytes(target + "/pkg/image.bin"), "image");
    EXPECT_FALSE(FileArchive::extractArchiveFile(path, "pkg/missing", target));
    EXPECT_FALSE(FileArchive::extractArchiveFile(path, "image.bin", target)) << "names match exactly";
    // The name exists in the archive but belongs to a directory, which does not count as a match.
    EXPECT_FALSE(FileArchive::extractArchiveFile(withDir, "folder", target));
    EXPECT_FALSE(FileArchive::extractArchiveFile(dir.filePath("missing.tar.gz"), "x", target));

    QStringList entries{"stale"};
    EXPECT_TRUE(FileArchive::listArchive(path, entries));
    // A gzip tar is listed in the order in which the entries were added, and the stale name is
    // gone.
    EXPECT_EQ(entries, (QStringList{"pkg/manifest.xml", "pkg/image.bin"}));
    ASSERT_TRUE(writeFileBytes(dir.filePath("junk.tar.gz"), "not an archive"));
    EXPECT_FALSE(FileArchive::listArchive(dir.filePath("junk.tar.gz"), entries));
    // After a failed listing the list is empty and does not hold the names from the successful
    // call before.
    EXPECT_TRUE(entries.isEmpty());
}

TEST(FileArchiveTest, ExtractionAdvancesOncePerEntry)
{
    QTemporaryDir dir;
    // Each report is kept as done and total, in the order of arrival.
    std::vector<std::pair<uint64_t, uint64_t>> reports;
    ProgressReporter reporter([&](uint64_t done, uint64_t total, void *) { reports.emplace_back(done, total); });
    QBuffer buffer;
    // A directory, a file and a symbolic link: the link is not created, yet it counts as an entry
    // dealt with.
    buffer.setData(buildRawTar({specialEntry("a", AE_IFDIR), fileEntry("a/b", "b"), linkEntry("c", "a")}, false));
    buffer.open(QIODevice::ReadOnly);
    FileArchive archive;
    archive.setProgressReporter(&reporter);
    ASSERT_TRUE(archive.open(FileArchive::Read, &buffer, FileArchive::Tar));
    ASSERT_TRUE(archive.extractAll(dir.path()));
    // While reading, the total is not known and stays 0. One report comes at the start, one after
    // each of the three entries, and a last one sets the total to 3.
    EXPECT_EQ(reports, (std::vector<std::pair<uint64_t, uint64_t>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 3}}));
    // The stage opened for the extraction has been closed again.
    EXPECT_EQ(reporter.stageCount(), 0u);
}

TEST(FileArchiveTest, FunctionVariants)
{
    QByteArray bytes;
    FileArchive writer;
    // The write function returns how many bytes it took; here that is always the full length.
    ASSERT_TRUE(writer.openWrite(
        [&](const void *data, size_t length) {
            bytes.append(static_cast<const char *>(data), int(length));
            return int64_t(length);
        },
        FileArchive::TarGzip));
    ASSERT_TRUE(writer.addData("hello", "greeting.txt"));
    ASSERT_TRUE(writer.close());

    QTemporaryDir dir;
    // The read function gives out all the bytes in one block and then 0, which means the end. The
    // flag tells the two calls apart.
    bool handedOut = false;
    auto read = [&](const void **buffer) -> int64_t {
        if (handedOut)
            return 0;
        handedOut = true;
        *buffer = bytes.constData();
        return bytes.size();
    };
    ASSERT_TRUE(FileArchive::extractArchive(dir.path(), read, FileArchive::TarGzip));
    EXPECT_EQ(readFileBytes(dir.filePath("greeting.txt")), "hello");

    // A negative result is a read error, not the end, and must make the extraction fail.
    EXPECT_FALSE(FileArchive::extractArchive(
        dir.path(), [](const void **) -> int64_t { return -1; }, FileArchive::TarGzip));
    // The function variant checks the gzip trailer as well.
    bytes[bytes.size() - 8] = char(bytes[bytes.size() - 8] ^ 1);
    // The changed byte is the first of the last eight, where the checksum of the gzip trailer
    // lies. The flag is cleared so that the same function gives out the bytes once more.
    handedOut = false;
    EXPECT_FALSE(FileArchive::extractArchive(dir.filePath("damaged"), read, FileArchive::TarGzip));
    FileArchive failing;
    // Opening succeeds although each write will fail, because no data has to be written yet. The
    // failure must have reached the caller by close() at the latest.
    ASSERT_TRUE(failing.openWrite([](const void *, size_t) -> int64_t { return -1; }, FileArchive::Tar));
    failing.addData("x", "x");
    EXPECT_FALSE(failing.close());
}

// One gzip member of the bytes (level 0: stored blocks, whose damage only the trailer shows).
QByteArray gzipMember(const QByteArray &bytes, int level)
{
    // Zeroed so that zlib uses its own memory functions.
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound() gives a size that is enough for the whole input, so one call with Z_FINISH
    // can complete the stream. It needs the initialised stream, hence the order.
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // The bound is usually larger than the result, and left-over zeros would count as bytes after
    // the end.
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Lists, extracts all and extracts one file of the bytes as TarGzip; the error text is the first
// failure's.
struct ReadOutcome
{
    // Three separate results, because each way of reading has to notice damage by itself.
    bool listed = false;
    bool extracted = false;
    bool extractedOne = false;
    QString error;
};

ReadOutcome readTarGzip(const QByteArray &bytes, const QString &target, const QString &oneEntry)
{
    ReadOutcome outcome;
    // Each way of reading gets a new buffer and archive, since the one before has used up the
    // stream.
    auto withArchive = [&](const std::function<bool(FileArchive &)> &use) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        FileArchive archive;
        const bool done = archive.open(FileArchive::Read, &buffer, FileArchive::TarGzip) && use(archive);
        // Keeps the first error, so a later one does not replace it.
        if (!done && outcome.error.isEmpty())
            outcome.error = archive.errorString();
        return done;
    };
    QStringList entries;
    outcome.listed = withArchive([&](FileArchive &a) { return a.listEntries(entries); });
    // Separate folders for all and for one, so a file from the first extraction cannot pass for
    // the result of the second.
    outcome.extracted = withArchive([&](FileArchive &a) { return a.extractAll(target + "/all"); });
    outcome.extractedOne = withArchive([&](FileArchive &a) { return a.extractFile(oneEntry, target + "/one"); });
    return outcome;
}

TEST(FileArchiveTest, DamagedGzipStreamsAreRefused)
{
    const QByteArray tar =
        buildRawTar({fileEntry("show/name.txt", "P4-left"), fileEntry("show/data", patternBytes(3000))}, false);
    // The same tar twice: in stored blocks a changed byte goes through unpacking unnoticed, so
    // only the checksum can show it; the packed one is the usual form.
    const QByteArray stored = gzipMember(tar, 0);
    const QByteArray packed = gzipMember(tar, 9);
    // Takes the bytes by value, so the original stays intact for the next case.
    auto flipped = [](QByteArray bytes, int offset) {
        bytes[offset] = char(bytes[offset] ^ 0x04);
        return bytes;
    };
    // The stored member's first block starts after the 10-byte header and the 5-byte block header.
    const int nameOffset = 10 + 5 + 512 + 1;
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *error; // null: reads
    };
    // The flipped content byte is at 10 + 5 + 512 + 1 = 528, the second letter of the first file.
    // The last eight bytes of a member are the checksum and then the length, so size - 6 hits the
    // checksum and size - 3 the length. The two members split the tar at byte 700, within the data
    // block of the first file.
    const Case cases[] = {
        {"stored", stored, nullptr},
        {"compressed", packed, nullptr},
        {"two members", gzipMember(tar.left(700), 6) + gzipMember(tar.mid(700), 0), nullptr},
        {"zero padding after the end", packed + QByteArray(600, '\0'), nullptr},
        {"a content byte flipped", flipped(stored, nameOffset), "The archive is damaged (incorrect data check)"},
        {"a CRC byte flipped", flipped(stored, stored.size() - 6), "The archive is damaged (incorrect data check)"},
        {"a length byte flipped", flipped(packed, packed.size() - 3),
         "The archive is damaged (incorrect length check)"},
        {"the trailer cut", stored.left(stored.size() - 4),
         "The archive is damaged (it ends before its compressed data does)"},
        {"the end of the tar cut", packed.left(packed.size() - 30),
         "The archive is damaged (it ends before its compressed data does)"},
        {"bytes after the end", packed + "junk", "The archive is damaged (incorrect header check)"},
        {"bytes after the padding", packed + QByteArray(8, '\0') + "x",
         "The archive is damaged (bytes follow its end)"},
        // What follows the archive: at most a tar record of zeros, after the gzip stream or after
        // the tar end marker inside it.
        {"a record of zeros after the end", packed + QByteArray(10240, '\0'), nullptr},
        {"a megabyte of zeros after the end", packed + QByteArray(1 << 20, '\0'),
         "The archive is damaged (bytes follow its end)"},
        {"a second copy after the end", packed + packed,
         "The archive is damaged (data follows the end of the archive)"},
        {"a second copy in the same member", gzipMember(tar + tar, 9),
         "The archive is damaged (data follows the end of the archive)"},
        {"a megabyte of zeros after the tar end marker", gzipMember(tar + QByteArray(1 << 20, '\0'), 9),
         "The archive is damaged (data follows the end of the archive)"},
        {"a byte after the tar end marker", gzipMember(tar + QByteArray(1, 'x'), 9),
         "The archive is damaged (data follows the end of the archive)"},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dir.filePath(c.name);
        // A text file is asked for although the damage may lie far behind it: the stream has to be
        // checked to its end even when the wanted entry has been found.
        const ReadOutcome outcome = readTarGzip(c.bytes, target, "show/name.txt");
        // A null error text marks the cases that have to read, by all three ways alike.
        const bool reads = c.error == nullptr;
        EXPECT_EQ(outcome.listed, reads);
        EXPECT_EQ(outcome.extracted, reads);
        EXPECT_EQ(outcome.extractedOne, reads);
        if (reads) {
            EXPECT_EQ(readFileBytes(target + "/all/show/name.txt"), "P4-left");
            EXPECT_EQ(readFileBytes(target + "/one/show/name.txt"), "P4-left");
        } else {
            EXPECT_EQ(outcome.error.toStdString(), c.error);
            // Finding the file is not enough: it may stay on disk only if the rest of the stream
            // proves sound.
            EXPECT_FALSE(QFileInfo::exists(target + "/one/show/name.txt")) << "one file from a damaged stream";
        }
    }
}

TEST(FileArchiveTest, NoSingleBitFlipPastTheGzipHeaderReads)
{
    // Stored blocks inflate whatever their content: only the trailer can tell. The header's time,
    // flags for extra data and operating system byte are not checked by gzip either, nor the padding
    // bits of the first stored block's header byte (offset 10).
    const QByteArray stored = gzipMember(buildRawTar({fileEntry("p", "P4-left")}, false), 0);
    // Counts instead of failing at once, so that a regression gives one number and not thousands
    // of messages.
    int readAfterFlip = 0;
    for (int offset = 11; offset < stored.size(); ++offset) {
        // Bits 0, 3 and 6 of each byte: a sample that keeps the number of full reads down.
        for (int bit = 0; bit < 8; bit += 3) {
            QByteArray bytes = stored;
            bytes[offset] = char(bytes[offset] ^ (1 << bit));
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            FileArchive archive;
            QStringList entries;
            // A flip may be noticed on opening or while listing; both count as refused.
            if (archive.open(FileArchive::Read, &buffer, FileArchive::TarGzip) && archive.listEntries(entries))
                ++readAfterFlip;
        }
    }
    EXPECT_EQ(readAfterFlip, 0);
}

TEST(FileArchiveTest, UncompressedTarStillReadsAsTarGzip)
{
    QTemporaryDir dir;
    // The opposite of GzipTarIsNotReadAsPlainTar: TarGzip also takes a tar that was never
    // compressed, by all three ways of reading.
    const ReadOutcome outcome = readTarGzip(buildRawTar({fileEntry("p", "x")}, false), dir.path(), "p");
    EXPECT_TRUE(outcome.listed && outcome.extracted && outcome.extractedOne) << outcome.error.toStdString();
}

// An archive with what follows its end, and whether it still reads.
struct TrailingCase
{
    // Names the trace and also the target folder, so it has to be unique within a table.
    const char *name;
    QByteArray bytes;
    bool reads;
};

// After an uncompressed tar's end marker only the zero padding of its last record may follow, read
// as Tar (listing seeks over the entries' data), as TarGzip or through a read function.
TEST(FileArchiveTest, OnlyItsPaddingMayFollowAnUncompressedTar)
{
    // The large entry matters for listing, which jumps over its data: the end of the archive has
    // to be checked after such a jump as well.
    const QByteArray tar = buildRawTar({fileEntry("p", "x"), fileEntry("big", patternBytes(200 * 1024))}, false);
    // Tar is written in records of 10240 bytes, so there is padding behind the end marker. The
    // cases below build on that.
    ASSERT_EQ(tar.size() % 10240, 0);
    // Two headers, the data of both in whole blocks, the two zero blocks of the end marker.
    const int markerEnd = 512 + 512 + 512 + 200 * 1024 + 2 * 512;
    // The marker ends at 1536 + 204800 + 1024 = 207360, and the file is padded to 21 records,
    // 215040 bytes. The second case therefore removes 7680 bytes of padding, which may be absent.
    // A further record is more than padding, even if it is all zeros.
    const TrailingCase cases[] = {
        {"as written", tar, true},
        {"cut after its end marker", tar.left(markerEnd), true},
        {"a byte appended", tar + "x", false},
        {"a record of zeros appended", tar + QByteArray(10240, '\0'), false},
        {"a megabyte of zeros appended", tar + QByteArray(1 << 20, '\0'), false},
        {"a second copy appended", tar + tar, false},
    };
    QTemporaryDir dir;
    const std::string damage = "The archive is damaged (data follows the end of the archive)";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dir.filePath(c.name);
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        FileArchive archive;
        QStringList entries;
        EXPECT_EQ(archive.open(FileArchive::Read, &buffer, FileArchive::Tar) && archive.listEntries(entries), c.reads);
        if (!c.reads) {
            EXPECT_EQ(archive.errorString().toStdString(), damage);
            // Lets a caller tell a damaged archive from other failures without comparing the text.
            EXPECT_TRUE(archive.isDamaged());
        }
        archive.close();
        QString error;
        // Each way of reading gets its own folder below the target, so none can profit from the
        // files of another.
        EXPECT_EQ(extractBytes(c.bytes, target + "/tar", FileArchive::Tar, nullptr, &error), c.reads);
        const ReadOutcome outcome = readTarGzip(c.bytes, target, "p");
        EXPECT_EQ(outcome.listed, c.reads);
        EXPECT_EQ(outcome.extracted, c.reads);
        EXPECT_EQ(outcome.extractedOne, c.reads);
        int offset = 0;
        const FileArchive::ReadFunction read = [&](const void **data) -> int64_t {
            // At most 4096 bytes per call, so the end marker and what follows it arrive in
            // different blocks. Once all is handed out n is 0, which signals the end.
            const int n = std::min(4096, c.bytes.size() - offset);
            *data = c.bytes.constData() + offset;
            offset += n;
            return n;
        };
        EXPECT_EQ(FileArchive::extractArchive(target + "/function", read, FileArchive::Tar), c.reads);
        if (!c.reads) {
            EXPECT_EQ(error.toStdString(), damage);
            EXPECT_EQ(outcome.error.toStdString(), damage);
        }
    }
}

// A 7-zip archive ends with the header its start names: only zero padding may follow it, here in a
// file where the archive starts after a header of its own.
TEST(FileArchiveTest, OnlyItsPaddingMayFollowASevenZipArchive)
{
    // Both compression modes are tried, because the end of the archive has to be found whichever
    // was used.
    QTemporaryDir dir;
    for (int compression : {int(FileArchive::Default), int(FileArchive::Lzma2)}) {
        SCOPED_TRACE(compression);
        const QString written = dir.filePath("written.7z");
        ASSERT_TRUE(writeArchive(written, FileArchive::SevenZip, compression, [](FileArchive &archive) {
            return archive.addData(patternBytes(3000), "data") && archive.addData("x", "p");
        }));
        // The archive is written once and then changed in memory, so the cases differ only in what
        // follows it.
        const QByteArray archive = readFileBytes(written);
        const QByteArray prefix(30, 'h');
        // A little zero padding is accepted, 512 bytes here, but a megabyte of zeros is not: the
        // length counts as well as the content.
        const TrailingCase cases[] = {
            {"as written", archive, true},
            {"zero padding appended", archive + QByteArray(512, '\0'), true},
            {"a byte appended", archive + "x", false},
            {"a megabyte of zeros appended", archive + QByteArray(1 << 20, '\0'), false},
            {"a second copy appended", archive + archive, false},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            const QString path = dir.filePath("case.7z");
            // The same file is overwritten for each case, with the foreign header in front.
            ASSERT_TRUE(writeFileBytes(path, prefix + c.bytes));
            QStringList entries;
            // Listing and extraction both start behind the prefix, and both have to notice the
            // bytes that follow.
            EXPECT_EQ(listFile(path, FileArchive::SevenZip, entries, prefix.size()), c.reads);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly) && file.seek(prefix.size()));
            FileArchive reader;
            // A folder for each mode and case, so that no extraction meets files left by an
            // earlier one.
            EXPECT_EQ(reader.open(FileArchive::Read, &file, FileArchive::SevenZip) &&
                          reader.extractAll(dir.filePath(QString("out-%1-%2").arg(compression).arg(c.name))),
                      c.reads);
            if (!c.reads) {
                EXPECT_EQ(reader.errorString().toStdString(),
                          "The archive is damaged (data follows the end of the archive)");
            }
        }
    }
}

TEST(FileArchiveTest, NonAsciiNames)
{
    QTemporaryDir dir;
    // Spelled as UTF-8 bytes so that the encoding of the source file does not matter. Each escape
    // sequence ends before a character that is no hex digit, such as the h, so the literal needs
    // no splitting.
    const QString name = QString::fromUtf8("B\xc3\xbchne/\xe6\x98\xa0\xe5\x83\x8f.txt");
    const QString path = dir.filePath("names.tar.gz");
    ASSERT_TRUE(writeArchive(path, FileArchive::TarGzip, 0, [&](FileArchive &a) { return a.addData("x", name); }));
    QStringList entries;
    ASSERT_TRUE(FileArchive::listArchive(path, entries));
    // The name has to come back as the same characters, folder part included, whatever way the
    // archive stores it.
    EXPECT_EQ(entries, QStringList{name});
    ASSERT_TRUE(FileArchive::extractArchive(dir.filePath("out"), path, FileArchive::TarGzip));
    // Read by its original name, which shows that the name on disk is right and not only the one
    // in the listing.
    EXPECT_EQ(readFileBytes(dir.filePath("out/") + name), "x");
}

} // namespace
