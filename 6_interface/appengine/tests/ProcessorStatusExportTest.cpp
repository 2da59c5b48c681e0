// The processor status export: the archive as zipinfo lists it and unzip extracts it, names from
// hostile serial numbers, the listing seam (text, error line, a hang while the main thread runs
// on), folders that take no file, and moving the archive to its place.

#include "engine_record/ProcessorStatusExport.h"

#include "processor_status/ProcessorStatus.h"

#include "testing/LogCapture.h"
#include "testing/PrivateTmpfs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <future>

namespace {

// Handed to the exports through options(), so the date and time in the file names are known
// beforehand, and two exports in one test share the same second without any timing luck.
const QDateTime exportTime(QDate(2026, 12, 14), QTime(16, 30, 5));

// Returns what the program printed, or a text starting with "failed: " plus its error output.
// Callers compare the returned text, so a tool that went wrong shows its own message in the test's
// failure.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished() is also false when the program could not be started, so an absent tool
    // takes this path too. The exit code means something only once the process has ended, hence
    // the order.
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A file that cannot be opened reads as the word "missing", so a comparison with expected bytes
// fails visibly and an absent file is not mistaken for an empty one.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

// GoogleTest builds a new fixture for each test, so a test may change the status or fill the
// folder without affecting the next one.
class ProcessorStatusExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test goes on with a
        // folder that could not be made.
        ASSERT_TRUE(folder.isValid());
        status.productType = 3;
        status.setSerialNumber(QStringLiteral("NR-0042"));
    }

    ProcessorStatusExport::Options options(QByteArray listing = QByteArray("nerin/ports\n==> a <==\n1\n"))
    {
        ProcessorStatusExport::Options o;
        o.directory = folder.path();
        // The listing is captured by copy, so the function stays valid after options() has
        // returned, also when the export calls it later on another thread.
        o.dump = [listing] { return listing; };
        o.time = exportTime;
        return o;
    }

    // Removes itself and its content when the fixture is destroyed, which is after the test body
    // has ended.
    QTemporaryDir folder;
    ProcessorStatus status;
};

// Reads the archive back with outside tools, then exports again under the same time to reach a
// name that is already taken.
TEST_F(ProcessorStatusExportTest, ArchiveHoldsTheListingThenTheStateAsZipinfoAndUnzipSee)
{
    const QString path = exportProcessorStatus(status, options());
    EXPECT_EQ(path, folder.filePath(QStringLiteral("NR-0042_processor_status_2026-12-14_16-30-05.zip")));

    // With -1 zipinfo prints one name per line in archive order, so comparing the lists checks the
    // order of the entries too. The final newline would add an empty last part, hence
    // SkipEmptyParts.
    const QStringList lines =
        run(QStringLiteral("/usr/bin/zipinfo"), {QStringLiteral("-1"), path}).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, QStringList({QStringLiteral("NR-0042_debugfs.txt"), QStringLiteral("NR-0042_state.xml")}));
    // The long listing shows each entry's permissions; two matches mean that both entries are
    // marked 0644.
    const QString detail = run(QStringLiteral("/usr/bin/zipinfo"), {QStringLiteral("-l"), path});
    EXPECT_EQ(detail.count(QStringLiteral("-rw-r--r--")), 2) << detail.toStdString();

    QTemporaryDir out;
    ASSERT_FALSE(run(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-q"), path, QStringLiteral("-d"), out.path()})
                     .startsWith(QStringLiteral("failed")));
    EXPECT_EQ(contentOf(out.filePath(QStringLiteral("NR-0042_debugfs.txt"))), "nerin/ports\n==> a <==\n1\n");
    const QByteArray xml = contentOf(out.filePath(QStringLiteral("NR-0042_state.xml")));
    EXPECT_TRUE(xml.startsWith("<?xml")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<SerialNumber>NR-0042</SerialNumber>")) << xml.toStdString();

    // The error line of an unmountable debugfs is the listing's entry as it is.
    const QString second = exportProcessorStatus(status, options("Error mounting debugfs\n"));
    // Both exports carry exportTime, so the wanted name is taken and the second one gets _2 before
    // its extension.
    EXPECT_EQ(second, folder.filePath(QStringLiteral("NR-0042_processor_status_2026-12-14_16-30-05_2.zip")))
        << "a second export in the same second keeps the first";
    // A second folder, because this archive holds the same entry names: unzip asks before it
    // overwrites a file, and nobody would answer here.
    QTemporaryDir out2;
    run(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-q"), second, QStringLiteral("-d"), out2.path()});
    EXPECT_EQ(contentOf(out2.filePath(QStringLiteral("NR-0042_debugfs.txt"))), "Error mounting debugfs\n");
    EXPECT_EQ(contentOf(path).size() > 0, true);
}

// The serial number goes two ways: into the file and entry names with characters replaced, and
// into the XML unchanged.
TEST_F(ProcessorStatusExportTest, SerialNumbersNeverLeadOutOfTheFolder)
{
    struct Case
    {
        const char *serial;
        const char *part;
    };
    // Dots, slashes, blanks and asterisks each become one underscore: in "../../etc/x" the six
    // characters before etc give six underscores and the later slash one more. An empty serial
    // number leaves an empty part, so that file name begins with _processor_status.
    const Case cases[] = {{"../../etc/x", "______etc_x"}, {"a/b", "a_b"}, {"..", "__"}, {"", ""}, {"S N*1", "S_N_1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serial);
        status.setSerialNumber(QString::fromLatin1(c.serial));
        const QString path = exportProcessorStatus(status, options());
        const QString part = QString::fromLatin1(c.part);
        EXPECT_EQ(path, folder.filePath(part + QStringLiteral("_processor_status_2026-12-14_16-30-05.zip")));
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(folder.path()).absolutePath());
        const QStringList entries =
            run(QStringLiteral("/usr/bin/zipinfo"), {QStringLiteral("-1"), path}).split('\n', Qt::SkipEmptyParts);
        // The entry names need the same replacement as the file name, since unzip makes paths out
        // of them.
        EXPECT_EQ(entries, QStringList({part + QStringLiteral("_debugfs.txt"), part + QStringLiteral("_state.xml")}));
        // With -p unzip writes the entry to its standard output, so nothing is extracted into the
        // folder under test.
        const QByteArray xml =
            run(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-p"), path, part + QStringLiteral("_state.xml")})
                .toUtf8();
        EXPECT_TRUE(xml.contains(QByteArray("<SerialNumber>") + QByteArray(c.serial).replace("&", "&amp;")) ||
                    (c.serial[0] == 0 && xml.contains("<SerialNumber></SerialNumber>")))
            << "the XML keeps the serial number as it is: " << xml.toStdString();
        // Leaves the folder empty for the next case. Two serial numbers that reduce to the same
        // part would otherwise meet, and the later export would get the _2 suffix.
        QFile::remove(path);
    }
}

// The listing hangs (its commands wait up to 30 s each): the export runs on a pool thread while
// the main thread's timers keep firing; the result comes back to the main thread.
TEST_F(ProcessorStatusExportTest, AHangingListingLeavesTheMainThreadRunning)
{
    // The dump blocks on this until set_value(). A shared_future is used because the lambda
    // holding it must be copyable, which a plain future is not.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Atomic, as the dump sets it on the pool thread while the main thread's loop reads it.
    std::atomic<bool> dumpStarted{false};
    ProcessorStatusExport::Options o = options();
    o.dump = [released, &dumpStarted] {
        dumpStarted = true;
        released.wait();
        return QByteArray("late\n");
    };
    QObject context;
    // Stands for "no callback yet". A failed export would deliver a null path, which differs from
    // it, so the wait below ends on failure as well.
    QString result = QStringLiteral("none");
    Qt::HANDLE resultThread = nullptr;
    exportProcessorStatusInBackground(
        status, &context,
        [&](const QString &path) {
            result = path;
            resultThread = QThread::currentThreadId();
        },
        o);
    // Changing the status now changes nothing of the export.
    status.setSerialNumber(QStringLiteral("changed"));

    // The main thread's timer goes on ticking while the listing hangs, however long each tick
    // takes on a busy machine (its longest stall is a benchmark).
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    QElapsedTimer elapsed;
    elapsed.start();
    // Waits for both: more than 20 ticks alone could pass before the pool thread reached the dump,
    // and would then prove nothing about a hang. The 20 s only bound a failing run.
    while ((ticks <= 20 || !dumpStarted) && elapsed.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(dumpStarted);
    EXPECT_GT(ticks, 20) << "the main thread kept running while the listing hung";
    EXPECT_EQ(result, QStringLiteral("none"));

    // Lets the dump return. The result can arrive only while this thread processes events, so the
    // loop below has to keep doing that.
    release.set_value();
    elapsed.restart();
    while (result == QStringLiteral("none") && elapsed.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The name still holds NR-0042 although the status was changed after the call, so the export
    // worked on the values it was given.
    EXPECT_EQ(result, folder.filePath(QStringLiteral("NR-0042_processor_status_2026-12-14_16-30-05.zip")));
    EXPECT_EQ(resultThread, QThread::currentThreadId());
}

TEST_F(ProcessorStatusExportTest, AFolderThatTakesNoFileGivesANullPath)
{
    ProcessorStatusExport::Options o = options();
    // Two missing levels: the export is expected to fail here, not to create the folders.
    o.directory = folder.filePath(QStringLiteral("absent/deeper"));
    // Has to exist before the export so that it catches the message logged during the call.
    testing_support::LogCapture log;
    EXPECT_TRUE(exportProcessorStatus(status, o).isNull());
    EXPECT_TRUE(log.contains("Processor status export failed")) << log.text();
    EXPECT_FALSE(writeProcessorStateXml(status, folder.filePath(QStringLiteral("absent/state.xml"))));
}

// A read-only file system under the folder, in a mount namespace of this thread's own.
TEST_F(ProcessorStatusExportTest, AReadOnlyFolderGivesANullPathAndLeavesNothing)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root for a mount namespace and a read-only remount";
    // Only the calling thread moves to the new mount namespace, and it stays there after the test,
    // so the mount made below has to be undone at the end.
    if (unshare(CLONE_NEWNS) != 0)
        GTEST_SKIP() << "no mount namespace: " << strerror(errno);
    // A new namespace inherits how mounts propagate, and on many systems the root is shared.
    // Without this step the tmpfs below would appear in the system's own namespace too.
    ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << strerror(errno);
    const QByteArray target = QFile::encodeName(folder.path());
    ASSERT_EQ(mount("corvane-test", target.constData(), "tmpfs", 0, "size=1m"), 0) << strerror(errno);
    // Has to be written before the remount, and closed as well: the kernel refuses to make a file
    // system read-only while a file on it is open for writing.
    QFile existing(folder.filePath(QStringLiteral("existing.zip")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    ASSERT_EQ(mount(nullptr, target.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << strerror(errno);

    EXPECT_TRUE(exportProcessorStatus(status, options()).isNull());
    EXPECT_FALSE(writeProcessorStateXml(status, folder.filePath(QStringLiteral("state.xml"))));
    // Lies outside the read-only mount, so the source could be deleted; that it is still there
    // afterwards is the move's own doing.
    QTemporaryDir other;
    const QString source = other.filePath(QStringLiteral("a.zip"));
    QFile sourceFile(source);
    ASSERT_TRUE(sourceFile.open(QIODevice::WriteOnly));
    sourceFile.write("new");
    sourceFile.close();
    EXPECT_FALSE(moveProcessorStatusExport(source, existing.fileName()));
    EXPECT_EQ(contentOf(source), "new") << "a failed move keeps the source";
    EXPECT_EQ(contentOf(existing.fileName()), "old") << "and the target";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList({"existing.zip"}));

    // The fixture removes its folder after this body, and a directory that is still a mount point
    // cannot be removed.
    ASSERT_EQ(umount(target.constData()), 0) << strerror(errno);
}

// Three moves in turn: onto an existing file, to a null target, and into a folder that does not
// exist. Only the last one fails.
TEST_F(ProcessorStatusExportTest, MoveReplacesTheTargetOrWithANullTargetOnlyRemovesTheSource)
{
    const QString archive = exportProcessorStatus(status, options());
    const QByteArray bytes = contentOf(archive);
    const QString target = folder.filePath(QStringLiteral("chosen.zip"));
    {
        // The inner scope closes the file, so its old content is on disk before the move has to
        // replace it.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older export");
    }
    EXPECT_TRUE(moveProcessorStatusExport(archive, target));
    EXPECT_EQ(contentOf(target), bytes);
    EXPECT_FALSE(QFile::exists(archive));

    const QString again = exportProcessorStatus(status, options());
    // A null target counts as success: the source is deleted and no file takes its place.
    EXPECT_TRUE(moveProcessorStatusExport(again, QString()));
    EXPECT_FALSE(QFile::exists(again));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList({"chosen.zip"}));

    // A target that cannot be written keeps the source.
    // (Compared with its own bytes: an export made in another second differs in its zip times.)
    const QString third = exportProcessorStatus(status, options());
    const QByteArray thirdBytes = contentOf(third);
    ASSERT_FALSE(thirdBytes.isEmpty());
    EXPECT_FALSE(moveProcessorStatusExport(third, folder.filePath(QStringLiteral("absent/chosen.zip"))));
    EXPECT_EQ(contentOf(third), thirdBytes);
}

TEST_F(ProcessorStatusExportTest, StateXmlAloneOrNothingForACancelledChoice)
{
    const QString path = folder.filePath(QStringLiteral("state.xml"));
    EXPECT_TRUE(writeProcessorStateXml(status, path));
    EXPECT_TRUE(contentOf(path).contains("<SerialNumber>NR-0042</SerialNumber>"));
    // A null path returns true and writes nothing, so true means that nothing failed, not that a
    // file exists. The listing below finds only the first call's file.
    EXPECT_TRUE(writeProcessorStateXml(status, QString()));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList({"state.xml"}));
}

TEST_F(ProcessorStatusExportTest, AFullDiskIsAFailureAndLeavesNothing)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root for a private tmpfs";
    QTemporaryDir other;
    const QString source = other.filePath(QStringLiteral("a.zip"));
    {
        QFile sourceFile(source);
        ASSERT_TRUE(sourceFile.open(QIODevice::WriteOnly));
        sourceFile.write("a small bundle");
    }
    // The body reports through its return value: an empty string when every step held, otherwise
    // the step that did not.
    RUN_ON_PRIVATE_TMPFS(64 << 10, [&](const QString &mount) -> std::string {
        // Fills the disk, so that what the writes buffer fails only when it is flushed.
        QFile filler(mount + QStringLiteral("/filler"));
        // Unbuffered, so each write reaches the file system and its result tells whether the block
        // fitted; a buffered write could report success for data still in memory.
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return "no filler";
        const QByteArray block(4096, 'x');
        // Ends at the first write that stores less than 4096 bytes or returns -1.
        while (filler.write(block) == block.size()) { }
        filler.close();
        QString error;
        if (writeProcessorStateXml(status, mount + QStringLiteral("/state.xml"), &error))
            return "the state XML was reported written";
        if (error.isEmpty())
            return "no reason for the XML";
        // Without this the reason left by the XML attempt would satisfy the check after the move.
        error.clear();
        if (moveProcessorStatusExport(source, mount + QStringLiteral("/chosen.zip"), &error))
            return "the move was reported done";
        if (error.isEmpty())
            return "no reason for the move";
        if (contentOf(source) != "a small bundle")
            return "the source was not kept";
        // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
        // Only the filler may remain.
        const QStringList left = QDir(mount).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        if (left != QStringList({"filler"}))
            return "left behind: " + left.join(' ').toStdString();
        return std::string();
    });
}

} // namespace
