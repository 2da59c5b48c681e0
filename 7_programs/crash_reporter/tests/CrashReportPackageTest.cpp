// The crash report package against tar: its members in order, the project snapshot's header and
// inner archive, packages without a dump, and failures that leave nothing behind.
#include "crash_reporter/CrashReportPackage.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "main/ProjectDatabase.h"
#include "processor_status/SharedClientInfo.h"
#include "testing/Bytes.h"
#include "testing/PrivateTmpfs.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <linux/capability.h>
#include <mutex>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Collects the Qt debug lines while it lives.
class DebugLines
{
public:
    // The message handler is a plain function and finds its collector through s_current, so one
    // collector may live at a time. The pointer is set before the handler is installed, so that
    // the first line already has a place to go.
    DebugLines()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&DebugLines::handle);
    }
    ~DebugLines()
    {
        // The earlier handler goes back before the pointer is cleared, so lines that come later
        // take their usual way again.
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        // The text is collected and not passed on to the earlier handler, so these lines do not
        // show in the test's output.
        if (s_current) {
            // Qt calls the handler on the thread that logs, so the list is locked here and in
            // lines().
            std::lock_guard<std::mutex> lock(s_current->m_mutex);
            s_current->m_lines << text;
        }
    }
    static inline DebugLines *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

// Fills a fixed character field of the shared client information. At most N - 1 bytes are copied
// after the whole field is zeroed, so the text stays terminated and a longer one is cut. An empty
// text just clears the field, which is how a test closes the project.
template<size_t N> void putText(char (&field)[N], const QByteArray &text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.constData(), std::min<size_t>(N - 1, size_t(text.size())));
}

// Replaces what the path held before; a file that cannot be opened and a short write both give
// false.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Gives the archive's member names in their stored order. When tar fails, the list holds one entry
// with tar's own error text, so a comparison with the expected names fails and shows the reason.
QStringList tarList(const QString &path, const QStringList &extra = {})
{
    QProcess tar;
    tar.start(QStringLiteral("tar"), QStringList{QStringLiteral("tzf"), path} + extra);
    tar.waitForFinished(60000);
    if (tar.exitCode() != 0)
        return {QStringLiteral("tar failed: ") + QString::fromLocal8Bit(tar.readAllStandardError())};
    return QString::fromLocal8Bit(tar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Runs the body on a project database of its own, current meanwhile, at the folder: a new one
// when create, else the one stored there.
template<typename Body> void onProjectDatabase(const QString &folder, bool create, Body body)
{
    ZentavoObjects::registerTypes();
    // The body's calls that name no database act on the current one, so the former current
    // database is remembered here and restored at the end.
    const Archive::DatabaseId previous = Archive::currentDatabaseId();
    const Archive::DatabaseId id = Archive::createDatabase(projectDatabaseSettings(), projectDirectoryTable());
    Archive::setCurrentDatabaseId(id);
    Archive::DatabaseFileSettings settings;
    settings.path = folder;
    settings.streamVersion = ProjectStreamVersion;
    settings.openExisting = !create;
    Archive::openDatabase(settings, id);
    body(id);
    Archive::destroyDatabase(id);
    Archive::setCurrentDatabaseId(previous);
}

// A project database whose camera synchronisation has the password.
void storeProject(const QString &folder, const QString &cameraPassword)
{
    onProjectDatabase(folder, true, [&](Archive::DatabaseId id) {
        auto video = std::make_unique<VideoProperties>();
        video->quentSettings.cameraPassword = cameraPassword;
        // The object is added within a transaction that is committed before the save, so that the
        // saved database holds it.
        Archive::EditTransaction transaction;
        // The object is stored under the well-known id by which storedCameraPassword() looks it
        // up.
        Archive::ObjectId objectId = videoPropertiesRef.objectId;
        Archive::addObject(MISC_ARRAY_ID, objectId, Archive::ObjectPtr(std::move(video)));
        transaction.commit();
        Archive::saveDatabase(true, id);
    });
}

QString storedCameraPassword(const QString &folder)
{
    // Starting with this text tells a database without video properties from one whose password is
    // empty; a test that expects an empty password would otherwise pass on a lost object.
    QString password = QStringLiteral("(no video properties)");
    onProjectDatabase(folder, false, [&](Archive::DatabaseId) {
        const Archive::ConstObjectPtr stored = Archive::getObject(videoPropertiesRef);
        if (const auto *video = stored.as<VideoProperties>())
            password = video->quentSettings.cameraPassword;
    });
    return password;
}

// A unit that crashed with a project open: the shared client information, a dump and the
// project's working folder with its database.
class CrashedUnit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The fixture leaves the structure uninitialised; zeroing it gives the fields that are not
        // set below a defined, empty value.
        std::memset(static_cast<void *>(&info), 0, sizeof info);
        putText(info.productName, "Corvane");
        putText(info.buildRevision, "a1b2c3d");
        info.softwareVersion = SoftwareVersion::fromString(QStringLiteral("7.2"));
        working = folder.filePath(QStringLiteral("working"));
        ASSERT_TRUE(QDir().mkpath(working));
        storeProject(working + QStringLiteral("/archive.zvb"), QStringLiteral("camera-secret"));
        putText(info.projectWorkingFolder, working.toUtf8());
        // The id goes in as its 16 bytes in RFC 4122 order, the same bytes that the snapshot's
        // header is expected to hold.
        std::memcpy(info.projectUuid, projectId.toRfc4122().constData(), 16);
        dumpPath = folder.filePath(QStringLiteral("5b0e9f0c.dmp"));
        // The dump's base name matters: the snapshot is expected in the package as 5b0e9f0c.zvb.
        ASSERT_TRUE(writeFile(dumpPath, QByteArray("MDMP") + QByteArray(2000, 'd')));
    }

    CrashReportPackageInputs inputs()
    {
        // The snapshot is made at the first call and kept by the fixture, because a QTemporaryFile
        // removes its file when it is destroyed and the inputs carry just the path. A test that
        // changes the project's folder must do so before this call.
        if (!snapshot)
            snapshot = createProjectSnapshotFile(&info);
        CrashReportPackageInputs made;
        made.info = &info;
        made.dumpPath = dumpPath;
        made.report =
            crashReportData(info, QDateTime(QDate(2026, 3, 1), QTime(14, 3, 9)), {QStringLiteral("last")}, QString());
        // Without an open project there is no snapshot, and the empty path stands for that.
        made.snapshotPath = snapshot ? snapshot->fileName() : QString();
        return made;
    }

    QTemporaryDir folder;
    QString working;
    SharedClientInfo info;
    const QUuid projectId = QUuid(QStringLiteral("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}"));
    QString dumpPath;
    std::unique_ptr<QTemporaryFile> snapshot;
};

// The snapshot lies in a temporary file of another name, yet its member is named after the dump,
// so that the two can be matched.
TEST_F(CrashedUnit, APackageHoldsTheDumpTheReportAndTheSnapshotInOrder)
{
    const QString target = folder.filePath(QStringLiteral("crash_report_2026-03-01_14-03-09.cdp"));
    ASSERT_TRUE(buildCrashReportPackage(inputs(), target));
    EXPECT_EQ(
        tarList(target),
        (QStringList{QStringLiteral("5b0e9f0c.dmp"), QStringLiteral("report.xml"), QStringLiteral("5b0e9f0c.zvb")}));
    // GNU tar under gzip.
    QFile package(target);
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    EXPECT_EQ(package.read(2), QByteArray("\x1f\x8b"));
    // Nothing else is left in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(CrashedUnit, TheSnapshotIsAProjectFileOfTheProjectsDatabase)
{
    snapshot = createProjectSnapshotFile(&info);
    ASSERT_TRUE(snapshot);
    QFile file(snapshot->fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 22);
    // The header is 4 bytes of mark, 2 zero bytes and the 16 of the project id, 22 in all. The
    // lengths are given because a QByteArray made from a plain literal would end at the first
    // zero.
    EXPECT_BYTES(bytes.left(22), QByteArray("CvQj", 4) + QByteArray("\0\0", 2) + projectId.toRfc4122());
    const QString inner = folder.filePath(QStringLiteral("inner.tar.gz"));
    // What follows the header is a gzipped tar of its own, which tar can read once the 22 bytes
    // are cut off.
    ASSERT_TRUE(writeFile(inner, bytes.mid(22)));
    QStringList entries = tarList(inner);
    EXPECT_TRUE(entries.contains(QStringLiteral("archive.zvb/"))) << qPrintable(entries.join(QLatin1Char(' ')));
    EXPECT_TRUE(entries.contains(QStringLiteral("archive.zvb/.corvane_project")))
        << qPrintable(entries.join(QLatin1Char(' ')));

    // The copy in the snapshot has no camera password; the stored project keeps it.
    const QString unpacked = folder.filePath(QStringLiteral("unpacked"));
    ASSERT_TRUE(QDir().mkpath(unpacked));
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("xzf"), inner, QStringLiteral("-C"), unpacked});
    ASSERT_TRUE(tar.waitForFinished(60000));
    ASSERT_EQ(tar.exitCode(), 0);
    EXPECT_EQ(storedCameraPassword(unpacked + QStringLiteral("/archive.zvb")), QString());
    EXPECT_EQ(storedCameraPassword(working + QStringLiteral("/archive.zvb")), QStringLiteral("camera-secret"));
}

TEST_F(CrashedUnit, ADatabaseThatCannotBeReadLeavesTheSnapshotWithItsHeaderOnly)
{
    // Overwrites a file inside the stored database with seven bytes that are no project; the
    // snapshot is still expected.
    ASSERT_TRUE(writeFile(working + QStringLiteral("/archive.zvb/.corvane_project"), "damaged"));
    snapshot = createProjectSnapshotFile(&info);
    ASSERT_TRUE(snapshot);
    QFile file(snapshot->fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // An archive without members still takes some bytes, so the file is longer than its header.
    ASSERT_GT(bytes.size(), 22);
    const QString inner = folder.filePath(QStringLiteral("inner.tar.gz"));
    ASSERT_TRUE(writeFile(inner, bytes.mid(22)));
    // tarList() would return tar's error text for a broken archive, so the empty list proves an
    // archive that is valid and has no members.
    EXPECT_EQ(tarList(inner), QStringList());
}

// A snapshot written to a full disk is no snapshot: a project file cut short would go into the
// package as if it were the project.
TEST_F(CrashedUnit, ASnapshotThatCannotBeWrittenWholeIsNone)
{
    SKIP_UNLESS_ROOT("mount a small tmpfs");
    // The body answers with an empty string when all went well and otherwise with what went wrong.
    RUN_ON_PRIVATE_TMPFS(64 * 1024, [&](const QString &mountPoint) -> std::string {
        QFile filler(mountPoint + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return "cannot fill the disk";
        const QByteArray block(4096, 'f');
        // Fills the disk in blocks of 4096 bytes until one fails; 64 KiB hold at most 16 of them.
        // The flush is needed because QFile buffers its writes, and a full disk shows when the
        // buffer is written out.
        while (filler.write(block) == block.size() && filler.flush()) { }
        filler.close();
        // Qt takes its folder for temporary files from TMPDIR, so a snapshot made there meets the
        // full disk.
        qputenv("TMPDIR", QFile::encodeName(mountPoint));
        const std::unique_ptr<QTemporaryFile> made = createProjectSnapshotFile(&info);
        // No snapshot is the expected outcome. One that was made all the same passes below if its
        // archive is whole.
        if (!made)
            return {};
        QFile file(made->fileName());
        if (!file.open(QIODevice::ReadOnly))
            return "the snapshot cannot be read";
        const QByteArray bytes = file.readAll();
        if (bytes.size() <= 22)
            return "a snapshot of " + std::to_string(bytes.size()) + " bytes was made";
        QProcess gzip;
        gzip.start(QStringLiteral("gzip"), {QStringLiteral("-t")});
        // gzip -t reads the stream to its end and checks the closing checksum and length, so a cut
        // archive fails. Closing the channel gives gzip the end of input that it waits for.
        gzip.write(bytes.mid(22));
        gzip.closeWriteChannel();
        if (!gzip.waitForFinished(60000) || gzip.exitCode() != 0)
            return "the snapshot's archive is cut";
        return {};
    });
}

TEST_F(CrashedUnit, WithoutAnOpenProjectThereIsNoSnapshotAndNoSnapshotMember)
{
    putText(info.projectWorkingFolder, QByteArray());
    EXPECT_FALSE(createProjectSnapshotFile(&info));
    // Missing client information counts as no open project.
    EXPECT_FALSE(createProjectSnapshotFile(nullptr));
    const QString target = folder.filePath(QStringLiteral("plain.cdp"));
    ASSERT_TRUE(buildCrashReportPackage(inputs(), target));
    EXPECT_EQ(tarList(target), (QStringList{QStringLiteral("5b0e9f0c.dmp"), QStringLiteral("report.xml")}));
}

TEST_F(CrashedUnit, ACrashWithoutADumpGetsAPackageWithoutTheDump)
{
    CrashReportPackageInputs made = inputs();
    made.dumpPath.clear();
    const QString target = folder.filePath(QStringLiteral("crash_report_2026-03-01_14-03-09.cdp"));
    ASSERT_TRUE(buildCrashReportPackage(made, target));
    // With no dump to take the name from, the snapshot's member is named after the package file.
    EXPECT_EQ(tarList(target),
              (QStringList{QStringLiteral("report.xml"), QStringLiteral("crash_report_2026-03-01_14-03-09.zvb")}));
}

// A path that leads to no file is an error, unlike an empty path, which stands for a crash without
// a dump.
TEST_F(CrashedUnit, ANamedDumpThatIsGoneFailsAndCreatesNothing)
{
    const CrashReportPackageInputs made = inputs();
    ASSERT_TRUE(QFile::remove(dumpPath));
    const QString target = folder.filePath(QStringLiteral("report.cdp"));
    DebugLines debug;
    EXPECT_FALSE(buildCrashReportPackage(made, target));
    EXPECT_TRUE(debug.lines().contains(QStringLiteral("Error: dump file not found")));
    EXPECT_FALSE(QFile::exists(target));
}

// A dump that the reporter cannot read fails the package rather than leaving the dump out. Run by
// a child without root's right to read any file, for which the dump's permissions hold.
TEST_F(CrashedUnit, ADumpThatCannotBeReadFailsThePackage)
{
    SKIP_UNLESS_ROOT("read the dump without root's rights");
    CrashReportPackageInputs made = inputs();
    // Without a snapshot the dump is the one input file left, so the failure must come from it.
    made.snapshotPath.clear();
    const QString target = folder.filePath(QStringLiteral("report.cdp"));
    ASSERT_TRUE(writeFile(target, "earlier"));
    // Takes all permission bits from the dump; root could still read it, hence the child.
    ASSERT_TRUE(QFile::setPermissions(dumpPath, QFileDevice::Permissions()));
    const pid_t child = ::fork();
    // The child gives up the rights, so the test's own process keeps them, and it reports through
    // its exit code. It leaves by _exit(), which runs no destructors; the fixture's would delete
    // the folder that the parent still looks at.
    if (child == 0) {
        // Process id 0 means the caller. This version of the interface splits the capabilities
        // into two 32-bit words, hence the array of two.
        __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        if (::syscall(SYS_capget, &header, data) != 0)
            ::_exit(2);
        // Both capabilities have numbers below 32 (1 and 2), so they lie in the first word; the
        // mask clears bits 1 and 2.
        data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        if (::syscall(SYS_capset, &header, data) != 0)
            ::_exit(2);
        DebugLines debug;
        if (buildCrashReportPackage(made, target))
            ::_exit(1);
        ::_exit(debug.lines().contains(QStringLiteral("Error: cannot write archive file")) ? 0 : 3);
    }
    int status = 0;
    // A signal can interrupt the wait, which is then repeated.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    // A child that was killed by a signal has no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    const int exitCode = WEXITSTATUS(status);
    if (exitCode == 2)
        GTEST_SKIP() << "the capabilities to read any file cannot be dropped here";
    EXPECT_EQ(exitCode, 0) << "1: a package without its dump was built; 3: it failed for another reason";
    QFile earlier(target);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    // The pattern and the hidden files are there to catch a half-written package left beside the
    // target under a name that begins with the target's.
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("report.cdp*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("report.cdp")});
}

// A member that cannot be added after the others were fails the whole package: a package without
// its snapshot would be sent as if it were whole. The earlier file at the target stays.
TEST_F(CrashedUnit, ASnapshotThatCannotBeAddedFailsThePackage)
{
    // Two ways to spoil the snapshot: no file at its path, and a folder where the file was.
    struct Case
    {
        const char *name;
        std::function<bool(const QString &)> spoil;
    } cases[] = {
        {"gone", [](const QString &path) { return QFile::remove(path); }},
        {"a folder", [](const QString &path) { return QFile::remove(path) && QDir().mkpath(path); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CrashReportPackageInputs made = inputs();
        const QString spoilt = folder.filePath(QStringLiteral("snapshot.zvb"));
        // A copy is spoilt, because the fixture's snapshot serves both cases. QFile::copy() does
        // not overwrite, so the name must be free at the start of each round.
        ASSERT_TRUE(QFile::copy(made.snapshotPath, spoilt));
        ASSERT_TRUE(c.spoil(spoilt));
        made.snapshotPath = spoilt;
        const QString target = folder.filePath(QStringLiteral("report.cdp"));
        ASSERT_TRUE(writeFile(target, "earlier"));
        DebugLines debug;
        EXPECT_FALSE(buildCrashReportPackage(made, target));
        EXPECT_TRUE(debug.lines().contains(QStringLiteral("Error: cannot write archive file")));
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
        EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("report.cdp*")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("report.cdp")});
        // Clears the folder that the second case leaves; after the first case there is nothing to
        // remove.
        QDir(spoilt).removeRecursively();
    }
}

TEST_F(CrashedUnit, WithoutTheSharedClientInformationNothingIsBuilt)
{
    // The dump and the snapshot stay valid, so the missing information alone makes the build fail.
    CrashReportPackageInputs made = inputs();
    made.info = nullptr;
    const QString target = folder.filePath(QStringLiteral("report.cdp"));
    DebugLines debug;
    EXPECT_FALSE(buildCrashReportPackage(made, target));
    EXPECT_TRUE(debug.lines().contains(QStringLiteral("Error: cannot access shared memory segment")));
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(CrashedUnit, APackageBuiltTwiceReplacesTheFirst)
{
    const QString target = folder.filePath(QStringLiteral("again.cdp"));
    ASSERT_TRUE(writeFile(target, "an older file"));
    ASSERT_TRUE(buildCrashReportPackage(inputs(), target));
    ASSERT_TRUE(buildCrashReportPackage(inputs(), target));
    // Three members, not six: the second build starts afresh and does not append to the first.
    EXPECT_EQ(tarList(target).size(), 3);
}

TEST_F(CrashedUnit, APackageThatCannotBeWrittenLeavesNothingAndKeepsTheEarlierFile)
{
    SKIP_UNLESS_ROOT("mounting a small tmpfs");
    // The inputs are made here so that the snapshot lies outside the small file system and the
    // package alone meets its limit.
    const CrashReportPackageInputs made = inputs();
    // The dump does not fit the file system of the target.
    QByteArray noise(2 << 20, '\0');
    // 2 << 20 bytes are 2 MiB, filled as 524288 words of 4 bytes. Random bytes hardly compress, so
    // the package stays far above the 256 KiB of the target, where a repeated byte would shrink to
    // fit. The fixed seed gives the same dump on each run.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    ASSERT_TRUE(writeFile(dumpPath, noise));
    RUN_ON_PRIVATE_TMPFS(256 * 1024, [&](const QString &mountPoint) -> std::string {
        const QString target = mountPoint + QStringLiteral("/crash.cdp");
        if (!writeFile(target, "earlier"))
            return "cannot write the earlier file";
        if (buildCrashReportPackage(made, target))
            return "a package that does not fit was reported as built";
        QFile earlier(target);
        if (!earlier.open(QIODevice::ReadOnly) || earlier.readAll() != "earlier")
            return "the earlier file changed";
        // Hidden files are listed too, so a leftover temporary file of the build would show.
        const QStringList left = QDir(mountPoint).entryList(QDir::Files | QDir::Hidden);
        if (left != QStringList{QStringLiteral("crash.cdp")})
            return "left behind: " + left.join(QLatin1Char(' ')).toStdString();
        return {};
    });
}

} // namespace
