/*
 * Checks how pack bundles, a short header followed by a compressed archive, are read and unpacked
 * over an existing pack directory. Tests build a bundle in a temporary folder and open it onto a
 * target that already holds an earlier pack. The returned id, the collected messages and the pack
 * then found on disk tell whether the target was replaced whole or left as it was. Inputs run from
 * malformed headers and damaged archives to archives made by other tools, members that try to
 * leave the pack, and a process that ends in the middle of extracting.
 */
#include "fixture_library/FixturePack.h"

#include "fixture_library/tests/PackBuilder.h"

#include "vortan_core/FileArchive.h"
#include "vortan_core/MessageHandler.h"
#include "vortan_core/ProgressReporter.h"

#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include <gtest/gtest.h>

using namespace pack_test;

namespace {

// This id is written into the headers and must come back from a successful open. A failed open
// returns a default-constructed id instead.
const FixturePack::Id BundleId(PackUuid, SoftwareVersion(3, 7, 1), 1);

struct Opened
{
    FixturePack::Id id;
    QStringList messages;
};

// Each call gets its own collector, so the messages belong to this open alone and a test can
// require exactly one of them.
Opened openBundle(const QString &bundle, const QString &target)
{
    Opened opened;
    CollectedMessages messages;
    ProgressReporter progress;
    opened.id = FixturePack::openBundle(bundle, target, progress, &messages);
    opened.messages = messages.texts;
    return opened;
}

// A folder with a pack directory ("source"), the bundle made of it and a target holding an
// earlier pack.
class BundleFolder
{
public:
    // The checks are EXPECT because ASSERT returns from the function and so cannot be used in a
    // constructor. The two packs differ in name, which is how later checks tell them apart.
    BundleFolder()
    {
        EXPECT_TRUE(writePackDirectory(source()));
        FixturePack earlier = packRecord();
        earlier.name = QStringLiteral("Earlier");
        EXPECT_TRUE(writePackDirectory(target(), earlier));
    }
    QString path(const QString &name) const { return m_folder.filePath(name); }
    QString source() const { return path(QStringLiteral("source")); }
    // The target sits one level down, in a folder of its own, so anything left beside it can be
    // told from what is left beside the bundle.
    QString target() const { return path(QStringLiteral("packs/target")); }
    QString bundle() const { return path(QStringLiteral("pack.ldx")); }
    bool writeBundle(const QByteArray &bytes) const { return writeBytes(bundle(), bytes); }
    // The target still holds the earlier pack.
    bool targetIsEarlierPack() const
    {
        FixturePack pack;
        ProgressReporter progress;
        // The pack is really loaded, not just looked for, so a target that was emptied or half
        // overwritten fails here too.
        return pack.load(target(), progress, nullptr) && pack.name == QStringLiteral("Earlier");
    }
    // Nothing but the bundle and the two folders were left in the folder and beside the target.
    QStringList strays() const
    {
        // Hidden entries are listed as well, so a temporary folder whose name starts with a dot
        // would still be noticed.
        QStringList found = QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        found.removeAll(QStringLiteral("source"));
        found.removeAll(QStringLiteral("packs"));
        found.removeAll(QStringLiteral("pack.ldx"));
        // Tests that need files outside the pack keep them in this folder, so it does not count as
        // left behind.
        found.removeAll(QStringLiteral("work"));
        QStringList beside =
            QDir(path(QStringLiteral("packs"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        beside.removeAll(QStringLiteral("target"));
        // The names are returned rather than a yes or no, so a failed comparison prints what was
        // left.
        return found + beside;
    }

private:
    // Its destructor deletes the folder with its contents, so each object starts clean. A child
    // process must not run that destructor while the parent still uses the folder.
    QTemporaryDir m_folder;
};

bool packLoads(const QString &directory, const QString &name)
{
    FixturePack pack;
    ProgressReporter progress;
    return pack.load(directory, progress, nullptr) && pack.name == name;
}

} // namespace

TEST(FixturePackBundleTest, HeadersAsATable)
{
    // A complete header in format 0, from which the first two cases are cut or altered.
    const QByteArray good = bundleHeader(0, BundleId);
    struct Case
    {
        const char *what;
        QByteArray bytes;
        // A valid header and a readable id are separate results: a format that is too new is
        // recognised as a bundle, but no id is given for it.
        bool valid;
        bool hasId;
        const char *message; // %1: the bundle path
    };
    // The first case swaps the four magic bytes and keeps the rest, so nothing else can cause the
    // refusal. 0x0100 is 1 with its bytes exchanged: a reader using the wrong byte order would
    // take it for the supported format 1. The format 2 case has a good header and id, so it fails
    // later, when the archive is opened.
    const Case cases[] = {
        {"magic in the other byte order", QByteArray::fromHex("0800002a") + good.mid(4), false, false,
         "'%1' is not a valid fixture pack."},
        {"ten bytes", good.left(10), false, false, "'%1' is not a valid fixture pack."},
        {"format 3", bundleHeader(3, BundleId), true, false,
         "'%1' is in a more recent format version than this application supports."},
        {"format 0x0100", bundleHeader(0x0100, BundleId), true, false,
         "'%1' is in a more recent format version than this application supports."},
        {"no archive behind a format 2 header", bundleHeader(2, BundleId), true, true, "Unable to "},
        {"empty file", QByteArray(), false, false, "File '%1' has zero size"},
    };
    for (const Case &c : cases) {
        BundleFolder folder;
        ASSERT_TRUE(folder.writeBundle(c.bytes));
        QFile file(folder.bundle());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const FixturePack::BundleHeader header = FixturePack::readBundleHeader(&file);
        EXPECT_EQ(header.valid, c.valid) << c.what;
        if (c.valid) {
            // The archive starts right behind the header, so reading the header must leave the
            // file exactly there.
            EXPECT_EQ(file.pos(), FixturePack::BundleHeader::Size) << c.what;
        }
        EXPECT_EQ(FixturePack::readBundleId(folder.bundle()), c.hasId ? BundleId : FixturePack::Id()) << c.what;
        const Opened opened = openBundle(folder.bundle(), folder.target());
        EXPECT_EQ(opened.id, FixturePack::Id()) << c.what;
        ASSERT_EQ(opened.messages.size(), 1) << c.what;
        // The start of the message is compared because the archive case gives just its opening
        // words. The path is put in with replace, not arg, since that message has no placeholder
        // and arg would warn about it.
        EXPECT_TRUE(opened.messages.front().startsWith(
            QString(QString::fromLatin1(c.message)).replace(QStringLiteral("%1"), folder.bundle())))
            << c.what << ": " << opened.messages.front().toStdString();
        // A bad bundle leaves the previous pack as it was.
        EXPECT_TRUE(folder.targetIsEarlierPack()) << c.what;
        EXPECT_EQ(folder.strays(), QStringList()) << c.what;
    }
    // The three reserved bytes do not count.
    BundleFolder folder;
    // The length 3 is given explicitly and the header is followed by a real archive, so the bundle
    // must open in full despite the odd bytes.
    ASSERT_TRUE(folder.writeBundle(bundleHeader(1, BundleId, QByteArray("\xff\xee\xdd", 3)) +
                                   archiveOf(folder.source(), FileArchive::TarGzip)));
    EXPECT_EQ(FixturePack::readBundleId(folder.bundle()), BundleId);
    EXPECT_EQ(openBundle(folder.bundle(), folder.target()).id, BundleId);
    const Opened missing = openBundle(folder.path(QStringLiteral("none.ldx")), folder.target());
    EXPECT_EQ(missing.messages,
              QStringList{QStringLiteral("Cannot open '%1'").arg(folder.path(QStringLiteral("none.ldx")))});
    EXPECT_EQ(FixturePack::readBundleId(folder.path(QStringLiteral("none.ldx"))), FixturePack::Id());
    // A null device is accepted and gives an invalid header.
    EXPECT_EQ(FixturePack::readBundleHeader(nullptr).valid, false);
}

// Formats 0 and 1 carry a gzip-compressed tar archive, format 2 a 7z archive. Each is opened once
// properly and once with the other kind of archive behind the same header.
TEST(FixturePackBundleTest, BundlesOfEachFormatOpenIntoThePackDirectory)
{
    struct Case
    {
        quint16 formatVersion;
        int archiveFormat;
    };
    for (const Case c :
         {Case{0, FileArchive::TarGzip}, Case{1, FileArchive::TarGzip}, Case{2, FileArchive::SevenZip}}) {
        BundleFolder folder;
        const QByteArray archive = archiveOf(folder.source(), c.archiveFormat);
        ASSERT_FALSE(archive.isEmpty());
        ASSERT_TRUE(folder.writeBundle(bundleHeader(c.formatVersion, BundleId) + archive));
        EXPECT_EQ(FixturePack::readBundleId(folder.bundle()), BundleId) << c.formatVersion;
        const Opened opened = openBundle(folder.bundle(), folder.target());
        EXPECT_EQ(opened.id, BundleId) << c.formatVersion;
        EXPECT_EQ(opened.messages, QStringList()) << c.formatVersion;
        EXPECT_TRUE(packLoads(folder.target(), QStringLiteral("Test Panels"))) << c.formatVersion;
        // The content is compared as well as the name, because loading the pack by itself would
        // not show that an image file was unpacked correctly.
        EXPECT_EQ(fileBytes(folder.target() + QStringLiteral("/032c010a_4.fpga")), QByteArray("image 032c010a_4.fpga"));
        EXPECT_EQ(folder.strays(), QStringList()) << c.formatVersion;

        // An archive of the other kind than its header names fails; the pack opened before stays.
        const QByteArray other = archiveOf(
            folder.source(), c.archiveFormat == FileArchive::TarGzip ? FileArchive::SevenZip : FileArchive::TarGzip);
        ASSERT_TRUE(folder.writeBundle(bundleHeader(c.formatVersion, BundleId) + other));
        const Opened wrong = openBundle(folder.bundle(), folder.target());
        EXPECT_EQ(wrong.id, FixturePack::Id());
        ASSERT_EQ(wrong.messages.size(), 1);
        EXPECT_TRUE(wrong.messages.front().startsWith(QStringLiteral("Unable to ")))
            << wrong.messages.front().toStdString();
        // The pack that must remain is the one opened just above, not the earlier one from the
        // setup, so the check uses its name.
        EXPECT_TRUE(packLoads(folder.target(), QStringLiteral("Test Panels")));
        EXPECT_EQ(folder.strays(), QStringList()) << c.formatVersion;
    }
}

// A bundle whose archive is damaged, or is followed by more than its padding, is refused as
// damaged; the pack opened before stays.
TEST(FixturePackBundleTest, ADamagedGzipBundleIsRefusedAsDamaged)
{
    BundleFolder folder;
    const QByteArray archive = archiveOf(folder.source(), FileArchive::TarGzip);
    ASSERT_FALSE(archive.isEmpty());
    const QByteArray bundle = bundleHeader(1, BundleId) + archive;
    // A gzip file ends with a four-byte CRC-32 followed by a four-byte length, so the byte at size
    // - 7 is the second one of the CRC. Flipping a single bit there is sure to change the value
    // while the compressed data stays intact.
    QByteArray checkFlipped = bundle;
    // The trailer's CRC-32: every block still inflates, only the check tells.
    checkFlipped[checkFlipped.size() - 7] = char(checkFlipped[checkFlipped.size() - 7] ^ 0x01);
    // The other cases add data behind a sound archive. The last is the subtle one: gzip allows
    // several members in a row, so a lenient reader would accept the second archive, yet it has to
    // be refused. The case before it repeats the header too.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"the trailer's CRC flipped", checkFlipped},
        {"a megabyte of zeros appended", bundle + QByteArray(1 << 20, '\0')},
        {"a second copy appended", bundle + bundle},
        {"a second copy of the archive appended", bundle + archive},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(folder.writeBundle(c.bytes));
        const Opened opened = openBundle(folder.bundle(), folder.target());
        EXPECT_EQ(opened.id, FixturePack::Id());
        ASSERT_EQ(opened.messages.size(), 1);
        EXPECT_TRUE(opened.messages.front().contains(QStringLiteral("The archive is damaged")))
            << opened.messages.front().toStdString();
        // The archive's own files could be unpacked in each case before the fault shows at the
        // end, so this proves that the target is not replaced until the whole archive has been
        // checked.
        EXPECT_TRUE(folder.targetIsEarlierPack());
        EXPECT_EQ(folder.strays(), QStringList());
    }
}

TEST(FixturePackBundleTest, BundlesOfTheSystemsToolsOpenAndOursListWithThem)
{
    const QString tar = QStandardPaths::findExecutable(QStringLiteral("tar"));
    const QString bsdtar = QStandardPaths::findExecutable(QStringLiteral("bsdtar"));
    const QString sevenZip = sevenZipProgram();
    // The test is skipped, not failed, where one of the programs is missing, even though the
    // others could have run.
    if (tar.isEmpty() || bsdtar.isEmpty() || sevenZip.isEmpty())
        GTEST_SKIP() << "GNU tar, bsdtar (libarchive-tools) and 7-Zip (7zip) are needed";
    struct Tool
    {
        const char *what;
        quint16 formatVersion;
        QString program;
        QStringList arguments; // run in the pack directory, writing ../made
    };
    // GNU tar packs "." and so stores names with a leading "./", while bsdtar is given the bare
    // file names. Both spellings must end up as the same files in the target.
    const Tool tools[] = {
        {"GNU tar", 1, tar, {QStringLiteral("-czf"), QStringLiteral("../made"), QStringLiteral(".")}},
        {"bsdtar",
         0,
         bsdtar,
         {QStringLiteral("-czf"), QStringLiteral("../made"), QStringLiteral("manifest.xml"),
          QStringLiteral("manufacturers.xml"), QStringLiteral("revision_log.xml"), QStringLiteral("032c010a.ldd"),
          QStringLiteral("032c010b.ldd"), QStringLiteral("032c010a.ldc"), QStringLiteral("032c010b.ldc"),
          QStringLiteral("032c010a_0.fpga"), QStringLiteral("032c010a_4.fpga"), QStringLiteral("032c010b_0.fpga"),
          QStringLiteral("032c010b_4.fpga")}},
        {"7-Zip",
         2,
         sevenZip,
         {QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("../made.7z"), QStringLiteral(".")}},
    };
    for (const Tool &tool : tools) {
        BundleFolder folder;
        std::string output;
        // The program runs inside the pack directory and writes one level up, so the archive being
        // made does not become part of itself.
        ASSERT_TRUE(runProgram(tool.program, tool.arguments, folder.source(), &output)) << tool.what << output;
        const QString made = folder.path(tool.formatVersion == 2 ? QStringLiteral("made.7z") : QStringLiteral("made"));
        ASSERT_TRUE(folder.writeBundle(bundleHeader(tool.formatVersion, BundleId) + fileBytes(made)));
        QFile::remove(made);
        const Opened opened = openBundle(folder.bundle(), folder.target());
        EXPECT_EQ(opened.id, BundleId) << tool.what << opened.messages.join('|').toStdString();
        EXPECT_TRUE(packLoads(folder.target(), QStringLiteral("Test Panels"))) << tool.what;
    }

    // The archives written here list with the tools.
    BundleFolder folder;
    ASSERT_TRUE(writeBytes(folder.path(QStringLiteral("ours.tgz")), archiveOf(folder.source(), FileArchive::TarGzip)));
    ASSERT_TRUE(writeBytes(folder.path(QStringLiteral("ours.7z")), archiveOf(folder.source(), FileArchive::SevenZip)));
    // This is the reverse direction: archives written by FileArchive must be readable elsewhere.
    // bsdtar reads both kinds, the other two one each.
    for (const auto &[program, arguments] :
         {std::pair{tar, QStringList{QStringLiteral("-tzf"), QStringLiteral("ours.tgz")}},
          std::pair{bsdtar, QStringList{QStringLiteral("-tf"), QStringLiteral("ours.tgz")}},
          std::pair{bsdtar, QStringList{QStringLiteral("-tf"), QStringLiteral("ours.7z")}},
          std::pair{sevenZip, QStringList{QStringLiteral("l"), QStringLiteral("ours.7z")}}}) {
        std::string output;
        EXPECT_TRUE(runProgram(program, arguments, folder.path(QString()), &output)) << program.toStdString() << output;
        // A name from the start of the pack's file list and one from its end are looked for, so a
        // listing that breaks off early is noticed.
        EXPECT_NE(output.find("manifest.xml"), std::string::npos) << program.toStdString() << output;
        EXPECT_NE(output.find("032c010b_4.fpga"), std::string::npos) << program.toStdString() << output;
    }
}

// Archives made with Python's tarfile: the pack's own files, then one hostile member.
TEST(FixturePackBundleTest, HostileTarBundlesWriteNothingOutsideThePack)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "Python 3 is needed to make the archives";
    // The pack's own files go in first, so the extraction has already written them when it meets
    // the bad member. Links and the device pass size=0, which replaces the size taken from the
    // default data, because they have no content. The symlink case adds a second member below the
    // link's name, which would write through the link if it had been created.
    const QString maker = QStringLiteral(R"(
import io, os, sys, tarfile
source, out, kind, outside = sys.argv[1:5]
with tarfile.open(out, 'w:gz', format=tarfile.GNU_FORMAT) as t:
    for name in sorted(os.listdir(source)):
        t.add(os.path.join(source, name), arcname=name)
    def member(name, data=b'x', **fields):
        info = tarfile.TarInfo(name)
        info.size = len(data)
        for key, value in fields.items():
            setattr(info, key, value)
        t.addfile(info, io.BytesIO(data) if info.isfile() else None)
    if kind == 'dotdot': member('../x')
    elif kind == 'absolute': member(outside + '/abs')
    elif kind == 'climb': member('a/../../x')
    elif kind == 'symlink':
        member('evil', type=tarfile.SYMTYPE, linkname=outside + '/x', size=0)
        member('evil/x')
    elif kind == 'hardlink': member('hard', type=tarfile.LNKTYPE, linkname=outside + '/x', size=0)
    elif kind == 'device': member('dev', type=tarfile.CHRTYPE, devmajor=1, devminor=3, size=0)
    elif kind == 'setuid': member('suid.bin', data=b'run', mode=0o4755)
)");
    struct Case
    {
        const char *kind;
        // False means the whole bundle is refused, true that it opens with the bad member left out
        // or made harmless.
        bool opens;
    };
    // Names that lead out of the pack refuse the bundle: "a/../../x", for instance, comes to
    // "../x" once resolved. Links and devices are passed over, and the setuid file is unpacked as
    // an ordinary one.
    const Case cases[] = {{"dotdot", false},  {"absolute", false}, {"climb", false}, {"symlink", true},
                          {"hardlink", true}, {"device", true},    {"setuid", true}};
    for (const Case &c : cases) {
        BundleFolder folder;
        const QString outside = folder.path(QStringLiteral("work"));
        ASSERT_TRUE(QDir().mkpath(outside));
        // The links point at this file, so a write through one of them would change its content
        // from "keep".
        ASSERT_TRUE(writeBytes(outside + QStringLiteral("/x"), "keep"));
        const QString made = folder.path(QStringLiteral("made.tgz"));
        std::string output;
        ASSERT_TRUE(runPython(maker, {folder.source(), made, QString::fromLatin1(c.kind), outside}, &output)) << output;
        ASSERT_TRUE(folder.writeBundle(bundleHeader(1, BundleId) + fileBytes(made)));
        // The archive is removed before the open, so the later check for strays sees just what the
        // open left.
        QFile::remove(made);
        const Opened opened = openBundle(folder.bundle(), folder.target());
        EXPECT_EQ(opened.id == BundleId, c.opens) << c.kind << opened.messages.join('|').toStdString();
        EXPECT_EQ(fileBytes(outside + QStringLiteral("/x")), QByteArray("keep")) << c.kind;
        EXPECT_FALSE(QFileInfo::exists(folder.path(QStringLiteral("x")))) << c.kind;
        EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/abs"))) << c.kind;
        EXPECT_EQ(folder.strays(), QStringList()) << c.kind;
        // For a refused bundle the target is still the earlier pack, so the checks below, which
        // expect the new one, do not apply.
        if (!c.opens) {
            EXPECT_TRUE(folder.targetIsEarlierPack()) << c.kind;
            continue;
        }
        EXPECT_TRUE(packLoads(folder.target(), QStringLiteral("Test Panels"))) << c.kind;
        EXPECT_FALSE(QFileInfo(folder.target() + QStringLiteral("/hard")).exists()) << c.kind;
        EXPECT_FALSE(QFileInfo(folder.target() + QStringLiteral("/dev")).exists()) << c.kind;
        EXPECT_FALSE(QFileInfo(folder.target() + QStringLiteral("/evil")).isSymLink()) << c.kind;
        if (QString::fromLatin1(c.kind) == QLatin1String("setuid")) {
            // The mode is read with stat because Qt's permission flags do not include the set-user
            // and set-group bits. The member was stored with mode 4755, so the leading 4 must be
            // gone.
            struct stat status = {};
            ASSERT_EQ(::stat(QFile::encodeName(folder.target() + QStringLiteral("/suid.bin")).constData(), &status), 0);
            EXPECT_EQ(status.st_mode & (S_ISUID | S_ISGID), 0u);
        }
    }
}

TEST(FixturePackBundleTest, HostileSevenZipBundleAndManifestStayInsideThePack)
{
    const QString sevenZip = sevenZipProgram();
    if (sevenZip.isEmpty())
        GTEST_SKIP() << "7-Zip (7zip) is needed";
    BundleFolder folder;
    // A link stored as a link (-snl) that leads out of the pack: passed over.
    ASSERT_TRUE(writeBytes(folder.path(QStringLiteral("work/secret")), "secret"));
    // On Unix this creates a symbolic link in the source folder, pointing at the file outside. It
    // has to exist before the archive is made.
    ASSERT_TRUE(QFile::link(folder.path(QStringLiteral("work/secret")),
                            folder.source() + QStringLiteral("/032c010a_0.fpga.lnk")));
    // A manifest whose panel type names files outside the pack.
    FixturePack hostile = packRecord();
    // Three ways out are tried: an absolute path, a path that climbs to a neighbouring folder, and
    // the name of the link above.
    hostile.fixtures[PanelKey].parts = {
        FixturePack::FirmwarePart{FixturePack::Config, {{-1, QStringLiteral("/etc/shadow")}}},
        FixturePack::FirmwarePart{FixturePack::Fpga, {{-1, QStringLiteral("../other/x.fpga")}}},
        FixturePack::FirmwarePart{FixturePack::NiosFw, {{-1, QStringLiteral("032c010a_0.fpga.lnk")}}}};
    ASSERT_TRUE(saveXml(FixturePackStreamer(), folder.source() + QStringLiteral("/manifest.xml"), hostile));
    // Seen from the target, "../other/x.fpga" is exactly this file. Since it exists, an empty
    // result below means that the name was refused, not that the file was missing.
    ASSERT_TRUE(writeBytes(folder.path(QStringLiteral("packs/other/x.fpga")), "other"));
    std::string output;
    ASSERT_TRUE(runProgram(sevenZip,
                           {QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-snl"),
                            QStringLiteral("../made.7z"), QStringLiteral(".")},
                           folder.source(), &output))
        << output;
    ASSERT_TRUE(folder.writeBundle(bundleHeader(2, BundleId) + fileBytes(folder.path(QStringLiteral("made.7z")))));
    QFile::remove(folder.path(QStringLiteral("made.7z")));
    const Opened opened = openBundle(folder.bundle(), folder.target());
    ASSERT_EQ(opened.id, BundleId) << opened.messages.join('|').toStdString();
    EXPECT_FALSE(QFileInfo(folder.target() + QStringLiteral("/032c010a_0.fpga.lnk")).isSymLink());
    FixturePack pack;
    ProgressReporter progress;
    // The manifest as a whole still loads. The bad names take effect when images are asked for,
    // and then they give nothing.
    ASSERT_TRUE(pack.load(folder.target(), progress, nullptr));
    EXPECT_TRUE(pack.readFirmwareImages(PanelKey, 0).empty());
    EXPECT_TRUE(pack.firmwareImage(PanelKey, 0).isNull());
    QDir(folder.path(QStringLiteral("packs/other"))).removeRecursively();
}

namespace {

// Counts down to the crash and is set in the child. Left at 0 it does nothing, because the first
// decrement gives -1 and the hook acts just on reaching 0.
std::atomic<int> s_entriesBeforeCrash{0};

// Ends the process as a power cut would end the unit: at once, in the middle of the extraction.
void crashAfterSomeEntries(const QString &)
{
    // _exit ends the process without running destructors or exit handlers, so no cleanup code gets
    // a chance to tidy up the half-made extraction.
    if (--s_entriesBeforeCrash == 0)
        _exit(0);
}

} // namespace

// A crash while a bundle extracts (in a child process, ended by the hook after some of its
// entries) leaves the earlier pack in place and never a part of the new one under the target's
// name; the next open of the bundle then replaces it whole.
TEST(FixturePackBundleTest, ACrashMidExtractionNeverPublishesAHalfPack)
{
    // The pack has at least the eleven files that the bsdtar case names, so a stop after 1, 3 or 6
    // entries falls inside the extraction.
    for (const int entries : {1, 3, 6}) {
        BundleFolder folder;
        ASSERT_TRUE(folder.writeBundle(bundleHeader(1, BundleId) + archiveOf(folder.source(), FileArchive::TarGzip)));
        // The child works on the same folder on disk but has its own memory, so the counter and
        // the hook it sets are not present in the parent, which opens the bundle normally later.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            s_entriesBeforeCrash = entries;
            FileArchive::setEntryWrittenHook(crashAfterSomeEntries);
            openBundle(folder.bundle(), folder.target());
            // Returning here would run the folder object's destructor in the child and delete the
            // folder that the parent goes on to check.
            _exit(3); // the extraction ended before the hook fired
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal is rejected first. After that, exit status 0 can come from
        // the hook, while 3 means that the open finished before the count ran out.
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0) << "the crash did not come mid-extraction, after " << entries;
        EXPECT_TRUE(folder.targetIsEarlierPack()) << entries;

        // The second open runs over whatever the ended process left on disk, and that must not
        // stop it from succeeding.
        const Opened opened = openBundle(folder.bundle(), folder.target());
        EXPECT_EQ(opened.id, BundleId) << entries;
        EXPECT_TRUE(packLoads(folder.target(), QStringLiteral("Test Panels"))) << entries;
    }
}
