/*
 * Checks that a project survives being saved to one file and opened again: a 22-byte header, then
 * a gzip tar of the working folder. The fixture gives each test its own root, with project files
 * under /mnt/projects and working folders under /mnt/working_folder. Files to open are either
 * saved by the class or built by a Python script, which can also make headers and archives that
 * must be refused. A project needs a working folder, from createWorkingFolder or openProjectFile,
 * before a save can succeed. Later tests make saves fail through permissions, a full disk, single
 * file calls or a kill, and compare the old file byte for byte.
 */
#include "zentavo_session_data/ZentavoProject.h"

#include "SessionDataTestSupport.h"
#include "archive/Archive.h"
#include "archive/DatabaseSettings.h"
#include "os/files/FileCalls.h"
#include "testing/Bytes.h"
#include "testing/FaultyFileCalls.h"
#include "testing/Files.h"
#include "testing/PrivateTmpfs.h"
#include "vortan_core/ProgressReporter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

using session_data_testing::runPython;
using session_data_testing::runShell;
using testing_support::bytes;
using testing_support::folderEntries;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

// All sixteen bytes differ, so a swapped byte order or a shifted field shows up in the header
// comparison.
const QUuid ProjectTestUuid("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}");

// A project whose identity is fixed rather than taken from a project database.
class FixedIdProject : public ZentavoProject
{
public:
    // Public so that a test can give an object another identity, as the stale-folder test does for
    // its second project.
    QUuid uuid = ProjectTestUuid;

protected:
    // The header's UUID comes through this override, so most tests can save without creating a
    // project database.
    QUuid projectUuid() const override { return uuid; }
};

// Writes a project file with Python: the header packed with struct (magic, version, then the
// UUID's RFC 4122 bytes), cut to `length` bytes (and the file ends there) when it is not
// negative, else followed by a gzip GNU tar made with tarfile of the entries: "file:NAME", "dir:NAME" or
// "link:NAME:TARGET".
const char ProjectFileWriter[] = R"(
import io, struct, sys, tarfile, uuid
path, magic, order, version, length = sys.argv[1], int(sys.argv[2], 16), sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
header = struct.pack(order + 'ih', magic, version) + uuid.UUID(sys.argv[6]).bytes
if length >= 0:
    header = header[:length]
body = b''
if length < 0 and len(sys.argv) > 7:
    buf = io.BytesIO()
    with tarfile.open(fileobj=buf, mode='w:gz', format=tarfile.GNU_FORMAT) as tar:
        for entry in sys.argv[7:]:
            kind, name = entry.split(':', 2)[:2]
            info = tarfile.TarInfo(name)
            if kind == 'dir':
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            elif kind == 'link':
                info.type = tarfile.SYMTYPE
                info.linkname = entry.split(':', 2)[2]
                tar.addfile(info)
            else:
                data = b'written by the archive'
                info.size = len(data)
                tar.addfile(info, io.BytesIO(data))
    body = buf.getvalue()
open(path, 'wb').write(header + body)
)";

// Project files whose header cannot be read, and the text their open fails with.
struct HeaderCase
{
    const char *name;
    // Hexadecimal digits as text; the script parses them with base 16.
    const char *magic;
    // A prefix for Python's struct: ">" packs big-endian, "<" little-endian. Either one also turns
    // padding off, so "ih" takes 4 + 2 bytes and the header comes to 22 with the UUID.
    const char *order;
    int version;
    int length; // -1: whole header, then an archive
    // Empty for the truncated headers: those opens fail too, but without setting a text.
    const char *errorText;
};
// The short lengths stop at telling places: 0 before everything, 3 inside the magic, 6 right after
// the version, 21 one byte before the end of the UUID. The last three rows have a whole header
// that is wrong in one respect each.
const HeaderCase headerCases[] = {
    {"empty file", "4376516A", ">", 0, 0, ""},
    {"three bytes", "4376516A", ">", 0, 3, ""},
    {"magic and version only", "4376516A", ">", 0, 6, ""},
    {"21 bytes", "4376516A", ">", 0, 21, ""},
    {"version 1", "4376516A", ">", 1, -1, "File format is too new"},
    {"little-endian magic", "4376516A", "<", 0, -1, "Unrecognised file format"},
    {"another magic", "4376516B", ">", 0, -1, "Unrecognised file format"},
};

} // namespace

// Outside the anonymous namespace: the test classes derived from it have external linkage.
class ZentavoProjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against an
        // unusable root.
        ASSERT_TRUE(root.isValid());
        projects = root.path("/mnt/projects");
        ASSERT_TRUE(QDir().mkpath(projects));
    }

    // A working folder with a saved database and optionally resources.
    void fillWorkingFolder(ZentavoProject &project, bool withResources)
    {
        // The project must already have its working folder. With an empty path the names below
        // would start at the root of the real file system.
        const QString folder = project.workingFolder();
        writeFileBytes(folder + "/archive.zvb/fixtures.dat", "fixtures");
        writeFileBytes(folder + "/archive.zvb/layers/0.dat", "layer 0");
        writeFileBytes(folder + "/archive.zvb/.corvane_project", "index");
        if (withResources)
            writeFileBytes(folder + "/resources/logo.png", "png");
    }

    // The arguments follow the path in the order the script reads them: magic, byte order,
    // version, length, UUID, then the archive entries. A failed script is recorded without ending
    // the test, so the path is returned even then.
    QString writeProjectFile(const QString &name, const QStringList &arguments)
    {
        const QString path = projects + "/" + name;
        const session_data_testing::ProgramRun run = runPython(ProjectFileWriter, QStringList{path} + arguments);
        EXPECT_EQ(run.exitCode, 0) << run.output.constData();
        return path;
    }

    // "header.zvb" with the case's header, then an archive holding the database's index.
    QString writeHeaderFile(const HeaderCase &c)
    {
        // Each call overwrites the same file. The archive entry is passed for every case, but the
        // script uses it only when the length is negative.
        return writeProjectFile("header.zvb",
                                {c.magic, c.order, QString::number(c.version), QString::number(c.length),
                                 ProjectTestUuid.toString(QUuid::WithoutBraces), "file:archive.zvb/.corvane_project"});
    }

    // SetUp does not create this folder; the tests expect the class to put its working folders
    // here.
    QString workingRoot() const { return root.path("/mnt/working_folder"); }

    session_data_testing::UnitRoot root;
    QString projects;
};

TEST_F(ZentavoProjectTest, FilesAreAHeaderAndAStoredGnuTarThatRealToolsRead)
{
    struct Case
    {
        bool withResources;
        // The names are sorted before the comparison, so the order in which the archive was packed
        // does not matter.
        const char *listing;
    } cases[] = {
        {false,
         "archive.zvb/ archive.zvb/.corvane_project archive.zvb/fixtures.dat archive.zvb/layers/ "
         "archive.zvb/layers/0.dat"},
        {true,
         "archive.zvb/ archive.zvb/.corvane_project archive.zvb/fixtures.dat archive.zvb/layers/ "
         "archive.zvb/layers/0.dat resources/ resources/logo.png"},
    };
    for (const Case &c : cases) {
        // Both rounds save to the same path, so the second one also replaces an existing file.
        FixedIdProject project;
        ASSERT_TRUE(project.createWorkingFolder(project.uuid, projects + "/show.zvb"));
        EXPECT_TRUE(project.workingFolder().startsWith(workingRoot() + "/"));
        fillWorkingFolder(project, c.withResources);
        const QString file = projects + "/show.zvb";
        ASSERT_TRUE(project.saveToFile(file)) << qPrintable(project.errorText());

        // 4 bytes of magic, 2 of version and 16 of UUID make 22.
        const QByteArray header = readFileBytes(file).left(22);
        EXPECT_BYTES(header, bytes({0x43, 0x76, 0x51, 0x6A, // "CvQj", big-endian
                                    0x00, 0x00, // version 0
                                    0x0f, 0x1e, 0x2d, 0x3c, 0x4b, 0x5a, 0x69, 0x78, // UUID, RFC 4122 order
                                    0x87, 0x96, 0xa5, 0xb4, 0xc3, 0xd2, 0xe1, 0xf0}));

        // tail counts bytes from 1, so +23 starts at the first byte after the 22-byte header.
        const auto gnuTar = runShell("tail -c +23 '" + file + "' | tar -tzv --full-time");
        ASSERT_EQ(gnuTar.exitCode, 0) << gnuTar.output.constData();
        // Without pipefail a pipeline ends with the exit code of its last command, here tr, so
        // tar's own success is established by the listing above.
        const auto names = runShell("tail -c +23 '" + file + "' | tar -tz | sort | tr '\\n' ' '");
        EXPECT_EQ(names.output.trimmed(), c.listing) << gnuTar.output.constData();
        const auto bsdtar = runShell("tail -c +23 '" + file + "' | bsdtar -tf - | sort | tr '\\n' ' '");
        EXPECT_EQ(bsdtar.exitCode, 0);
        EXPECT_EQ(bsdtar.output.trimmed(), c.listing);
        const auto content = runShell("tail -c +23 '" + file + "' | tar -xzO archive.zvb/layers/0.dat");
        EXPECT_EQ(content.output, "layer 0");
        // Level 0: the gzip stream stores the bytes as they are.
        EXPECT_TRUE(readFileBytes(file).contains("fixtures"));
    }
}

TEST_F(ZentavoProjectTest, TheHeaderCarriesTheProjectDatabasesIdentityOnEverySave)
{
    Archive::DatabaseSettings settings;
    settings.name = "project";
    const Archive::DatabaseId id = Archive::createDatabase(settings, {});
    const QUuid uuid = QUuid::createUuid();
    Archive::setDatabaseUuid(uuid, id);

    ZentavoProject project;
    // The plain class is used here, without the test override, so the UUID has to come from the
    // database named by this id.
    project.databaseId = id;
    ASSERT_TRUE(project.createWorkingFolder(uuid, projects + "/show.zvb"));
    fillWorkingFolder(project, false);
    QBuffer first, second;
    first.open(QIODevice::WriteOnly);
    second.open(QIODevice::WriteOnly);
    ASSERT_TRUE(project.writeProjectFile(&first));
    ASSERT_TRUE(project.writeProjectFile(&second));
    // The UUID starts at offset 6, behind the magic and the version.
    EXPECT_BYTES(first.data().mid(6, 16), uuid.toRfc4122());
    EXPECT_BYTES(second.data().left(22), first.data().left(22)) << "two saves give one header";
    Archive::destroyDatabase(id);
}

TEST_F(ZentavoProjectTest, HeadersAreCheckedBeforeTheBody)
{
    for (const HeaderCase &c : headerCases) {
        const QString file = writeHeaderFile(c);
        FixedIdProject project;
        // Set when the open calls back with its question. A bad header has to be turned down
        // before that point.
        bool asked = false;
        // The callback would answer yes, so the failure cannot stem from a declined question.
        EXPECT_EQ(project.openProjectFile(file, [&] { return asked = true; }), 1) << c.name;
        EXPECT_EQ(project.errorText(), c.errorText) << c.name;
        EXPECT_FALSE(asked) << c.name;
        EXPECT_TRUE(project.workingFolder().isEmpty()) << c.name;
        EXPECT_EQ(folderEntries(workingRoot()).join(' '), "") << c.name << ": the body is not read";
    }

    // The same kind of file with a correct header has to open, which shows that the refusals above
    // come from the header and not from the archive behind it.
    const QString good = writeProjectFile("good.zvb",
                                          {"4376516A", ">", "0", "-1", ProjectTestUuid.toString(QUuid::WithoutBraces),
                                           "file:archive.zvb/.corvane_project"});
    FixedIdProject project;
    ASSERT_EQ(project.openProjectFile(good, [] { return true; }), 0) << qPrintable(project.errorText());
    EXPECT_EQ(project.workingFolder(), workingRoot() + "/" + ProjectWorkingFolder::folderName(good, ProjectTestUuid));
    // This is the fixed content the script gives every file entry, so the file was really unpacked
    // from the archive.
    EXPECT_EQ(readFileBytes(project.workingFolder() + "/archive.zvb/.corvane_project"), "written by the archive");
}

// An object that had a working folder and fails to read the header of the next file has no
// folder afterwards: a save does not pack the earlier project's content under a new name.
TEST_F(ZentavoProjectTest, AFileWhoseHeaderCannotBeReadLeavesNoFolderOfTheFileBefore)
{
    const QString good = writeProjectFile("good.zvb",
                                          {"4376516A", ">", "0", "-1", ProjectTestUuid.toString(QUuid::WithoutBraces),
                                           "file:archive.zvb/.corvane_project"});
    for (const HeaderCase &c : headerCases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, which first opens the good file so that there is a folder to
        // lose.
        FixedIdProject project;
        ASSERT_EQ(project.openProjectFile(good, [] { return true; }), 0) << qPrintable(project.errorText());
        ASSERT_FALSE(project.workingFolder().isEmpty());
        EXPECT_EQ(project.openProjectFile(writeHeaderFile(c), [] { return true; }), ProjectWorkingFolder::OpenFailed);
        EXPECT_TRUE(project.workingFolder().isEmpty()) << qPrintable(project.workingFolder());
        const QString saved = projects + "/saved.zvb";
        // Without a working folder there is nothing to pack. The save must fail, and it must not
        // leave an empty file at the new path either.
        EXPECT_FALSE(project.saveToFile(saved));
        EXPECT_FALSE(QFileInfo::exists(saved));
        // The earlier file opens again on a new object.
        FixedIdProject again;
        EXPECT_EQ(again.openProjectFile(good, [] { return true; }), 0) << qPrintable(again.errorText());
    }
}

TEST_F(ZentavoProjectTest, AHostileArchiveWritesNothingOutsideItsFolder)
{
    const QString outside = root.path("/mnt/outside");
    struct Case
    {
        const char *name;
        // Entries in the script's notation. The target is a folder directly below
        // /mnt/working_folder, so "../../outside/evil" climbs two levels to /mnt and ends at
        // /mnt/outside/evil, inside the folder that is watched.
        QStringList entries;
        // True when the whole open must fail. False makes no demand on the result: only the link
        // has to be dropped.
        bool refused;
    } cases[] = {
        {"climbing name", {"file:archive.zvb/ok", "file:../../outside/evil"}, true},
        {"absolute name", {"file:" + outside + "/evil"}, true},
        {"link out, then a file through it", {"link:archive.zvb/out:" + outside, "file:archive.zvb/out/evil"}, false},
    };
    for (const Case &c : cases) {
        // Each case starts with an empty outside folder and no working folders, so that leftovers
        // of the case before can neither cause nor hide a failure.
        QDir(outside).removeRecursively();
        QDir().mkpath(outside);
        QDir(workingRoot()).removeRecursively();
        const QString file = writeProjectFile(
            "hostile.zvb",
            QStringList{"4376516A", ">", "0", "-1", ProjectTestUuid.toString(QUuid::WithoutBraces)} + c.entries);
        FixedIdProject project;
        const int result = project.openProjectFile(file, [] { return true; });
        // Holds for every case, whether the open was refused or not.
        EXPECT_EQ(folderEntries(outside).join(' '), "") << c.name;
        // Computed from the file and the UUID rather than asked of the project, which may have no
        // folder after a refusal.
        const QString target = workingRoot() + "/" + ProjectWorkingFolder::folderName(file, ProjectTestUuid);
        if (c.refused) {
            EXPECT_EQ(result, 1) << c.name;
            // The climbing archive has a harmless entry first, so something may already have been
            // unpacked when the bad name is met.
            EXPECT_FALSE(QFileInfo::exists(target)) << c.name << ": the half-unpacked folder is removed";
        } else {
            // Links are passed over: the file lands in a real folder inside the target.
            EXPECT_FALSE(QFileInfo(target + "/archive.zvb/out").isSymLink()) << c.name;
        }
    }
}

TEST_F(ZentavoProjectTest, OpeningOverAnOldFolderClearsItsDatabaseFirst)
{
    FixedIdProject saved;
    ASSERT_TRUE(saved.createWorkingFolder(saved.uuid, ""));
    fillWorkingFolder(saved, false);
    const QString file = projects + "/show.zvb";
    ASSERT_TRUE(saved.saveToFile(file));

    // The folder that opening show.zvb will use, worked out in advance so that a leftover can be
    // planted in it.
    const QString target = workingRoot() + "/" + ProjectWorkingFolder::folderName(file, ProjectTestUuid);
    writeFileBytes(target + "/archive.zvb/stale.dat", "from a crashed run");
    FixedIdProject project;
    ASSERT_EQ(project.openProjectFile(file, [] { return true; }), 0);
    // The archive has no entry of this name, so unpacking alone would leave the file in place. It
    // is gone only if the old database was removed.
    EXPECT_FALSE(QFileInfo::exists(target + "/archive.zvb/stale.dat"));
    EXPECT_EQ(readFileBytes(target + "/archive.zvb/fixtures.dat"), "fixtures");
}

TEST_F(ZentavoProjectTest, ANewProjectClearsEveryStaleFolderButTheOpenOnes)
{
    // Stays alive to the end of the test, so its folder is in use while the next project cleans
    // up.
    FixedIdProject open;
    ASSERT_TRUE(open.createWorkingFolder(open.uuid, projects + "/open.zvb"));
    fillWorkingFolder(open, false);
    // One leftover has the database's index file and the other lacks it, so the cleaning must not
    // depend on that file.
    const QString crashedDated = workingRoot() + "/{dated}";
    const QString crashedUndated = workingRoot() + "/{undated}";
    writeFileBytes(crashedDated + "/archive.zvb/.corvane_project");
    writeFileBytes(crashedUndated + "/archive.zvb/fixtures.dat");

    FixedIdProject fresh;
    fresh.uuid = QUuid::createUuid();
    ASSERT_TRUE(fresh.createWorkingFolder(fresh.uuid, ""));
    EXPECT_FALSE(QFileInfo::exists(crashedDated));
    EXPECT_FALSE(QFileInfo::exists(crashedUndated));
    // The content is read, not just the folder's existence, since a folder that had been emptied
    // would still exist.
    EXPECT_EQ(readFileBytes(open.workingFolder() + "/archive.zvb/fixtures.dat"), "fixtures");
}

TEST_F(ZentavoProjectTest, AFailedSaveLeavesTheFileAndTheFolder)
{
    const QString file = projects + "/show.zvb";
    FixedIdProject project;
    ASSERT_TRUE(project.createWorkingFolder(project.uuid, file));
    fillWorkingFolder(project, true);
    ASSERT_TRUE(project.saveToFile(file));
    // The bytes that the failed saves to this path must leave unchanged.
    const QByteArray before = readFileBytes(file);

    // A resource that cannot be read: the file is not saved without it.
    writeFileBytes(project.workingFolder() + "/resources/secret.bin", "unreadable");
    // The save below runs in a child without privileges, which needs access to the whole tree.
    // This comes before secret.bin loses its permissions, because opening the tree afterwards
    // could give them back.
    session_data_testing::openTreeToAll(root.path("/"));
    // An empty set removes every permission. Root could still read the file, hence the
    // unprivileged child.
    QFile::setPermissions(project.workingFolder() + "/resources/secret.bin", QFileDevice::Permissions());
    const QString secret = project.workingFolder() + "/resources/secret.bin";
    // A check made inside the child process would not be counted in the parent, so the outcome
    // travels as an exit code: 0 for a save that succeeded, 1 for a failure with the expected
    // text, 2 for a failure with another text.
    const session_data_testing::ChildRun unreadable = session_data_testing::runUnprivileged([&]() {
        if (project.saveToFile(file))
            return 0;
        return project.errorText() == "Unable to open " + secret + ": Permission denied" ? 1 : 2;
    });
    EXPECT_TRUE(unreadable.exited);
    EXPECT_EQ(unreadable.exitCode, 1) << "reported as a failure that names the file and the reason";
    EXPECT_BYTES(readFileBytes(file), before);

    // No database in the folder.
    QDir(project.workingFolder() + "/archive.zvb").removeRecursively();
    EXPECT_FALSE(project.saveToFile(file));
    EXPECT_BYTES(readFileBytes(file), before);
    EXPECT_TRUE(QFileInfo::exists(project.workingFolder() + "/resources/logo.png"));

    EXPECT_FALSE(project.saveToFile(projects + "/missing/show.zvb"));
    EXPECT_TRUE(project.errorText().startsWith("Error ")) << qPrintable(project.errorText());
}

TEST_F(ZentavoProjectTest, AFullDiskFailsTheSaveAndKeepsTheOldFile)
{
    SKIP_UNLESS_ROOT("mount a small tmpfs");
    FixedIdProject project;
    // The working folder is not on the small disk, so it is the save that runs out of space and
    // not the writing of big.dat.
    ASSERT_TRUE(project.createWorkingFolder(project.uuid, ""));
    fillWorkingFolder(project, false);
    // 1 << 20 bytes is 1 MiB. The body reports by text: an empty string is success, anything else
    // is the reason for the failure.
    RUN_ON_PRIVATE_TMPFS(1 << 20, [&](const QString &mountPoint) -> std::string {
        const QString file = mountPoint + "/show.zvb";
        if (!project.saveToFile(file))
            return "the small save failed: " + project.errorText().toStdString();
        const QByteArray before = readFileBytes(file);
        // 1536 KiB of a single letter would compress to almost nothing, but the bodies are stored
        // as they are, so the new file cannot fit into 1 MiB.
        writeFileBytes(project.workingFolder() + "/archive.zvb/big.dat", QByteArray(1536 * 1024, 'b'));
        if (project.saveToFile(file))
            return "a save larger than the disk reported success";
        if (readFileBytes(file) != before)
            return "the old file changed";
        return std::string();
    });
}

// Each file call of a save failing in turn, the folder's sync among them: the save reports the
// failure and the old file stays, or the file it reports saved is the new one and durable.
TEST_F(ZentavoProjectTest, EachFailedFileCallOfASaveIsReportedOrTheSaveIsDurable)
{
    const QString file = projects + "/show.zvb";
    FixedIdProject project;
    ASSERT_TRUE(project.createWorkingFolder(project.uuid, file));
    fillWorkingFolder(project, true);
    ASSERT_TRUE(project.saveToFile(file));
    const QByteArray before = readFileBytes(file);
    // The bodies are stored uncompressed: the new file is the one holding the new layer.
    writeFileBytes(project.workingFolder() + "/archive.zvb/layers/1.dat", "layer 1");
    const auto isNew = [&] { return readFileBytes(file).contains("layer 1"); };
    int calls = 0;
    {
        // A first save without any failure counts the file calls, which gives the loop below its
        // range.
        testing_support::FaultyFileCalls counting;
        const ScopedFileCalls installed(counting);
        ASSERT_TRUE(project.saveToFile(file)) << qPrintable(project.errorText());
        calls = counting.calls();
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(counting.unsyncedFolders().empty()) << counting.unsyncedFolders().front();
    }
    // Also shows that isNew can become true; otherwise the checks in the loop would prove little.
    ASSERT_TRUE(isNew());
    // With a count of 0 the loop would not run and the test would pass without having tried a
    // failure.
    ASSERT_GT(calls, 0);
    for (int call = 1; call <= calls; ++call) {
        // Back to the old content, since the round before may have put the new file in place.
        ASSERT_TRUE(writeFileBytes(file, before));
        testing_support::FaultyFileCalls faulty;
        faulty.failAt(call);
        bool saved = false;
        {
            // Installed for the save alone, so that the checks afterwards read the file with the
            // ordinary calls.
            const ScopedFileCalls installed(faulty);
            saved = project.saveToFile(file);
        }
        SCOPED_TRACE("failed call " + std::to_string(call) + ": " + faulty.injected());
        EXPECT_TRUE(faulty.violations().empty()) << faulty.violations().front();
        if (saved) {
            EXPECT_TRUE(faulty.unsyncedFolders().empty()) << "a failed sync was reported as a save";
            EXPECT_TRUE(isNew());
        } else {
            EXPECT_FALSE(project.errorText().isEmpty());
            // A call can fail after the new file has taken its place, as the folder's sync does.
            // Either content is then allowed, but not a mixture, a cut file or none at all.
            EXPECT_TRUE(isNew() || readFileBytes(file) == before) << "neither the old file nor the new one";
        }
        // Whichever call failed, no temporary file may stay beside the project.
        EXPECT_EQ(folderEntries(projects), QStringList{"show.zvb"});
    }
}

TEST_F(ZentavoProjectTest, AHeaderThatCannotBeWrittenFailsTheWrite)
{
    FixedIdProject project;
    ASSERT_TRUE(project.createWorkingFolder(project.uuid, ""));
    fillWorkingFolder(project, false);
    QBuffer readOnly;
    // A buffer opened for reading only refuses every write, so the first bytes of the header
    // already fail.
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(project.writeProjectFile(&readOnly));
}

TEST_F(ZentavoProjectTest, AKillDuringASaveLeavesTheOldFile)
{
    const QString file = projects + "/show.zvb";
    FixedIdProject project;
    ASSERT_TRUE(project.createWorkingFolder(project.uuid, file));
    fillWorkingFolder(project, false);
    ASSERT_TRUE(project.saveToFile(file));
    const QByteArray before = readFileBytes(file);
    // Sixteen files of 256 KiB add 4 MiB to the folder, so the save still has plenty to write when
    // it is killed.
    for (int i = 0; i < 16; ++i)
        writeFileBytes(project.workingFolder() + QString("/archive.zvb/big%1.dat").arg(i),
                       QByteArray(256 * 1024, char('a' + i)));

    const session_data_testing::ChildRun killed = session_data_testing::runInChild([&]() {
        int reports = 0;
        ProgressReporter progress([&reports](uint64_t, uint64_t, void *) {
            // SIGKILL cannot be caught: no destructor or cleanup runs in the child, as in a power
            // cut or a crash. The eighth report places it in the middle of the work.
            if (++reports == 8)
                ::raise(SIGKILL);
        });
        progress.beginStage(1);
        project.saveToFile(file, &progress);
        return 3; // the save ran to its end without being killed
    });
    // Proves that the kill took place; an unchanged file would mean little otherwise.
    EXPECT_EQ(killed.signal, SIGKILL) << "exit code " << killed.exitCode;
    EXPECT_BYTES(readFileBytes(file), before);

    FixedIdProject reopened;
    // The old file must also still open, and not merely keep its bytes.
    ASSERT_EQ(reopened.openProjectFile(file, [] { return true; }), 0);
    EXPECT_EQ(readFileBytes(reopened.workingFolder() + "/archive.zvb/fixtures.dat"), "fixtures");
}
