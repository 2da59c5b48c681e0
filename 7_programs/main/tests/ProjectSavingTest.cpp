// Auto-save, save as, save copy, backup and the name prompt of the application object, on real
// folders: the project files are listed and extracted with bsdtar, failures are made with file
// calls that fail or stall, and, as root, on a full or read-only tmpfs.
#include "main/tests/TestManagementApp.h"

#include "main/tests/TestPlatform.h"
#include "main/tests/UnitFileSystem.h"

#include "appengine/notifications/NotificationController.h"
#include "appengine/settings/PersistentRecentFiles.h"
#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "archive/Database.h"
#include "archive/EditTransaction.h"
#include "comm/MessageConduit.h"
#include "comm/NetController.h"
#include "comm/Replication.h"
#include "comm/Synchro.h"
#include "main/ProjectSaving.h"
#include "os/files/FileCalls.h"
#include "testing/Bytes.h"
#include "testing/FaultyFileCalls.h"
#include "testing/Files.h"
#include "testing/LogCapture.h"
#include "testing/PrivateTmpfs.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/ProjectLibrary.h"
#include "zentavo_session_data/StorageLocations.h"
#include "zentavo_session_data/ZentavoProject.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>

namespace saving_test {

using testing_support::LogCapture;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

void addLayer()
{
    Archive::EditTransaction transaction;
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(LAYER_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<Layer>()));
    transaction.commit();
}

// Layers of the open project, the one given to a project without layers included.
int layersOfOpenProject()
{
    int count = 0;
    for (auto iterator = Archive::ConstArrayIterator::committed(LAYER_ARRAY_ID); iterator.next();)
        ++count;
    return count;
}

// The boxes shown so far (queued reports included), as "title: text".
QStringList boxesShown()
{
    QCoreApplication::processEvents();
    QStringList shown;
    for (const auto &box : headless().boxes())
        shown << box.title + QStringLiteral(": ") + box.text;
    return shown;
}

// The index of the first log line holding the text; -1 when none does.
int lineIndex(const LogCapture &log, const std::string &text)
{
    const std::vector<std::string> lines = log.lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(text) != std::string::npos)
            return int(i);
    }
    return -1;
}

int lineCount(const LogCapture &log, const std::string &text)
{
    int count = 0;
    for (const std::string &line : log.lines())
        count += line.find(text) != std::string::npos;
    return count;
}

// bsdtar on the archive behind a project file's header: the listing of `-t`, or with a folder the
// extraction into it; "<failed>" when bsdtar failed.
QString bsdtar(const QString &projectFile, const QString &extractTo = QString())
{
    QTemporaryDir scratch;
    const QString archive = scratch.filePath(QStringLiteral("body.tar.gz"));
    writeFileBytes(archive, readFileBytes(projectFile).mid(ZentavoProject::HeaderBytes));
    QStringList arguments{extractTo.isEmpty() ? QStringLiteral("-tzf") : QStringLiteral("-xzf"), archive};
    if (!extractTo.isEmpty())
        arguments << QStringLiteral("-C") << extractTo;
    QProcess process;
    process.start(QStringLiteral("bsdtar"), arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<failed>");
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// A peer that takes every message, so that replication builds its controllers.
class QuietConduit : public Comm::MessageConduit
{
public:
    bool send(const QVariant &, Comm::MessageWriter &) override { return true; }
};

// Replication of the project database is on, under the UUID.
bool replicatingWith(const QUuid &uuid)
{
    const std::shared_ptr<Comm::NetController> controller =
        Comm::Replication::instance().controllerOf(Archive::currentDatabaseId());
    return controller && controller->isActive() && controller->databaseUuid() == uuid;
}

// Replication has a conduit while it lives.
class ScopedConduit
{
public:
    ScopedConduit() { Comm::attachMessageConduit(&m_conduit); }
    ~ScopedConduit() { Comm::detachMessageConduit(); }

private:
    QuietConduit m_conduit;
};

// Holds every compression before it reads the database files while the gate is closed, so that
// it stalls where a slow or stuck disk would stall it, with the database writes waiting.
class DatabaseReadStall
{
public:
    DatabaseReadStall()
    {
        app().beforeDatabaseRead = [this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_stalls;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
        };
    }
    ~DatabaseReadStall()
    {
        open();
        app().waitForAutoSaveIdle();
        app().beforeDatabaseRead = nullptr;
    }
    // Waits until a compression stalls.
    bool waitForStall()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_stalls > 0; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_stalls = 0;
    bool m_open = false;
};

// Refuses to open or make the paths that the predicate names, with EIO.
class RefusingFileCalls : public FileCalls
{
public:
    explicit RefusingFileCalls(std::function<bool(const QString &)> refused) : m_refused(std::move(refused)) { }
    int open(const char *path, int flags, mode_t mode) override
    {
        return refused(path) ? fail() : FileCalls::open(path, flags, mode);
    }
    int mkdir(const char *path, mode_t mode) override { return refused(path) ? fail() : FileCalls::mkdir(path, mode); }

private:
    bool refused(const char *path) const { return m_refused(QFile::decodeName(path)); }
    static int fail()
    {
        errno = EIO;
        return -1;
    }
    std::function<bool(const QString &)> m_refused;
};

class ProjectSavingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_unit = std::make_unique<UnitFileSystem>(app());
        ASSERT_TRUE(m_unit->isValid());
        app().closeProjectPrivate();
        app().platformOverride = PlatformInfo{false, false, std::make_shared<TestPlatform>(0)};
        app().setAutoSaveTiming(AutoSaveTiming());
        QCoreApplication::processEvents();
        headless().clear();
    }

    void TearDown() override
    {
        app().setAutoSaveEnabled(false);
        app().waitForAutoSaveIdle();
        app().closeProjectPrivate();
        QCoreApplication::processEvents();
        app().platformOverride.reset();
        app().setAutoSaveTiming(AutoSaveTiming());
        headless().clear();
        m_unit.reset();
    }

    static QString inProjects(const QString &name) { return projectsDirectory() + QLatin1Char('/') + name; }
    static QStringList workingFolders()
    {
        return QDir(storageDirectory() + QStringLiteral("/working_folder"))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Creates and opens a project at path with extra layers; true when it is open.
    static bool openNewProject(const QString &path, int extraLayers)
    {
        NewProjectData data;
        data.filePath = path;
        if (!app().newProject(data))
            return false;
        for (int i = 0; i < extraLayers; ++i)
            addLayer();
        headless().clear();
        return true;
    }

    // The layers a project file holds, read by opening it (and closing it again).
    static int layersInFile(const QString &path)
    {
        app().closeProjectPrivate();
        if (!app().openProjectFile(path, false, true))
            return -1;
        const int layers = layersOfOpenProject();
        app().closeProjectPrivate();
        return layers;
    }

    // A write of the database as its timer makes it, on the main thread.
    static void writeDatabase() { Archive::saveDatabase(true); }

    // Starts an auto-save whose compression stalls in the file calls.
    static bool startStalledAutoSave(DatabaseReadStall &calls)
    {
        app().setAutoSaveEnabled(true);
        addLayer();
        writeDatabase();
        return calls.waitForStall();
    }

    // Adds a layer whose auto-save runs, and another whose write lands while that save compresses
    // the rest of the folder: the project file holds the first alone, and is newer than the
    // second. The auto-save the second write asks for is turned off, as a close turns it off.
    static bool writeDuringAnAutoSave()
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool reached = false;
        bool released = false;
        app().afterDatabaseArchived = [&] {
            std::unique_lock<std::mutex> lock(mutex);
            reached = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
        };
        app().setAutoSaveEnabled(true);
        addLayer();
        writeDatabase();
        bool held = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            held = changed.wait_for(lock, std::chrono::seconds(30), [&] { return reached; });
        }
        app().setAutoSaveEnabled(false);
        if (held) {
            addLayer();
            writeDatabase();
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
            changed.notify_all();
        }
        app().waitForAutoSaveIdle();
        app().afterDatabaseArchived = nullptr;
        return held;
    }

    std::unique_ptr<UnitFileSystem> m_unit;
};

TEST(ProjectSavingRules, FileNames)
{
    struct BackupRow
    {
        const char *path;
        const char *version;
        const char *expected;
    };
    for (const BackupRow &row :
         std::vector<BackupRow>{{"Show.zvb", "v1.3.2", "Show.bck_v1.3.2.zvb"},
                                {"/data/projects/Show.v2.zvb", "v1.3.2", "Show.v2.bck_v1.3.2.zvb"},
                                {"/data/projects/Show", "501", "Show.bck_501.zvb"}})
        EXPECT_EQ(backupFileName(QString::fromUtf8(row.path), QString::fromUtf8(row.version)), row.expected)
            << row.path;

    struct EntryRow
    {
        const char *entry;
        const char *expected;
    };
    for (const EntryRow &row : std::vector<EntryRow>{{"My:Show", "My_Show.zvb"},
                                                     {"Show.ZVB", "Show.ZVB.zvb"},
                                                     {"Show.zvb", "Show.zvb"},
                                                     {"a/b\\c?d|e*f^g<h>i\"j", "a_b_c_d_e_f_g_h_i_j.zvb"},
                                                     {"..Show", "Show.zvb"},
                                                     {"....", ""},
                                                     {"", ""}})
        EXPECT_EQ(projectFileNameFromEntry(QString::fromUtf8(row.entry)), row.expected) << row.entry;
}

TEST(ProjectSavingRules, CopyProjectFileNeitherReplacesNorCreatesFolders)
{
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("a.zvb"));
    writeFileBytes(source, QByteArray("project"));
    EXPECT_TRUE(copyProjectFile(source, folder.filePath(QStringLiteral("b.zvb"))));
    EXPECT_EQ(readFileBytes(folder.filePath(QStringLiteral("b.zvb"))), QByteArray("project"));
    writeFileBytes(folder.filePath(QStringLiteral("c.zvb")), QByteArray("other"));
    EXPECT_FALSE(copyProjectFile(source, folder.filePath(QStringLiteral("c.zvb"))));
    EXPECT_EQ(readFileBytes(folder.filePath(QStringLiteral("c.zvb"))), QByteArray("other"));
    EXPECT_FALSE(copyProjectFile(source, folder.filePath(QStringLiteral("missing/d.zvb"))));
}

TEST(ProjectSavingRules, TheAutoSaveThreadKeepsOneRequestWaiting)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    int runs = 0;
    AutoSaveThread thread([&] {
        std::unique_lock<std::mutex> lock(mutex);
        ++runs;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    });
    thread.request();
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return runs == 1; }));
    }
    // Requests made while a run compresses merge into one more run.
    for (int i = 0; i < 5; ++i)
        thread.request();
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
        changed.notify_all();
    }
    thread.waitUntilIdle();
    EXPECT_EQ(runs, 2);
}

TEST_F(ProjectSavingTest, ABurstOfEditsGivesOneWriteAndOneCompression)
{
    const QString path = inProjects(QStringLiteral("show.zvb"));
    ASSERT_TRUE(openNewProject(path, 0));
    LogCapture log;
    app().setAutoSaveEnabled(true);
    // The database's own timer: one write 5 s after the last of the edits.
    for (int i = 0; i < 3; ++i) {
        addLayer();
        const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < next)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (lineIndex(log, "Auto Save operation succeeded") < 0 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    app().waitForAutoSaveIdle();
    EXPECT_EQ(lineCount(log, "Commencing Auto Save operation"), 1) << log.text();
    EXPECT_EQ(lineCount(log, "Auto Save operation succeeded"), 1) << log.text();

    // The project file holds the edits without a close: what an unclean end would leave.
    const QString listing = bsdtar(path);
    EXPECT_TRUE(listing.contains(QStringLiteral("archive.zvb/.corvane_project"))) << listing.toStdString();
    QTemporaryDir extracted;
    ASSERT_NE(bsdtar(path, extracted.path()), QStringLiteral("<failed>"));
    EXPECT_TRUE(QFileInfo::exists(extracted.filePath(QStringLiteral("archive.zvb/.corvane_project"))));
    const int layers = layersOfOpenProject();
    app().setAutoSaveEnabled(false);
    const QByteArray packed = readFileBytes(path);
    const QString copy = inProjects(QStringLiteral("as-packed.zvb"));
    writeFileBytes(copy, packed);
    EXPECT_EQ(layersInFile(copy), layers);
}

TEST_F(ProjectSavingTest, WithTheFlagOffAWriteQueuesNothing)
{
    ASSERT_TRUE(openNewProject(inProjects(QStringLiteral("show.zvb")), 1));
    LogCapture log;
    app().setAutoSaveEnabled(false);
    addLayer();
    writeDatabase();
    app().waitForAutoSaveIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(lineIndex(log, "Commencing Auto Save operation"), -1) << log.text();
}

// The compression stalls before it has read the database files: the write waits for that read,
// and asks for one more auto-save.
TEST_F(ProjectSavingTest, AWriteWaitsWhileACompressionReadsTheDatabase)
{
    const QString path = inProjects(QStringLiteral("show.zvb"));
    ASSERT_TRUE(openNewProject(path, 1));
    const int layers = layersOfOpenProject();
    DatabaseReadStall calls;
    LogCapture log;
    ASSERT_TRUE(startStalledAutoSave(calls));
    // The compression goes on once the write waits for it: the write feeds the watchdog between
    // its attempts at the project, and nothing else feeds it meanwhile (at most 30 s, against a
    // hang).
    std::atomic<int> fedWhileWaiting{0};
    app().setAutoSaveTiming(AutoSaveTiming{20, 60000});
    installWatchdogCallbacks([&fedWhileWaiting] { ++fedWhileWaiting; }, {}, {});
    setWatchdogClientEnabled(WatchdogClient::Interface, true);
    std::thread opener([&calls, &fedWhileWaiting] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (fedWhileWaiting.load() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        calls.open();
    });
    addLayer();
    writeDatabase();
    opener.join();
    setWatchdogClientEnabled(WatchdogClient::Interface, false);
    installWatchdogCallbacks({}, {}, {});
    EXPECT_GT(fedWhileWaiting.load(), 0) << "the write did not wait";
    app().waitForAutoSaveIdle();
    EXPECT_GE(lineIndex(log, "The database write waited"), 0) << log.text();
    EXPECT_EQ(lineCount(log, "Auto Save operation succeeded"), 2) << log.text();
    EXPECT_EQ(layersInFile(path), layers + 2);
}

// Once the database files are in the project file, the rest of the compression goes on beside a
// write: the write does not wait, the file of the running save holds the state it read, and the
// edit lands in the next save.
TEST_F(ProjectSavingTest, AWriteDuringTheRestOfACompressionGoesOn)
{
    const QString path = inProjects(QStringLiteral("show.zvb"));
    ASSERT_TRUE(openNewProject(path, 1));
    const int layers = layersOfOpenProject();
    const QString resources = app().currentProject()->workingFolder() + QStringLiteral("/resources");
    ASSERT_TRUE(QDir().mkpath(resources));
    writeFileBytes(resources + QStringLiteral("/image.bin"), QByteArray(256 * 1024, 'r'));

    // Every save stops once its database files are read until released; the second one copies
    // the file the first has written before it replaces it.
    std::mutex mutex;
    std::condition_variable changed;
    int reached = 0;
    bool released = false;
    const QString firstSave = inProjects(QStringLiteral("first-save.zvb"));
    app().afterDatabaseArchived = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        ++reached;
        changed.notify_all();
        if (reached == 2)
            QFile::copy(path, firstSave);
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
    };
    const auto waitUntilReached = [&](int count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return reached >= count; });
    };
    LogCapture log;
    app().setAutoSaveEnabled(true);
    addLayer();
    writeDatabase();
    ASSERT_TRUE(waitUntilReached(1));
    // The compression is held after its read: a write that waited for it would hang here until
    // the hook's bound.
    addLayer();
    writeDatabase();
    bool stillHeld = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stillHeld = !released && reached == 1;
        released = true;
        changed.notify_all();
    }
    EXPECT_TRUE(stillHeld);
    app().waitForAutoSaveIdle();
    app().setAutoSaveEnabled(false);
    app().afterDatabaseArchived = nullptr;

    EXPECT_EQ(lineIndex(log, "The database write waited"), -1) << log.text();
    EXPECT_EQ(lineCount(log, "Auto Save operation succeeded"), 2) << log.text();
    EXPECT_EQ(layersInFile(firstSave), layers + 1);
    EXPECT_EQ(layersInFile(path), layers + 2);
}

// A write made while an auto-save compresses the rest of the folder is older than the file that
// save writes, and the file does not hold it: the close packs it all the same. The auto-save that
// write would ask for is turned off, as a close turns it off.
TEST_F(ProjectSavingTest, AWriteDuringACompressionReachesTheFileAtTheClose)
{
    const QString path = inProjects(QStringLiteral("show.zvb"));
    ASSERT_TRUE(openNewProject(path, 1));
    const int layers = layersOfOpenProject();
    ASSERT_TRUE(writeDuringAnAutoSave());
    EXPECT_EQ(layersInFile(path), layers + 2);
}

// A Save A Copy (a backup) packs another file: what the copy holds tells nothing of the project's
// own file. A write that file lacks, older than it, still reaches it at the close.
TEST_F(ProjectSavingTest, ACopyLeavesTheCloseAWriteTheProjectFileLacks)
{
    const QString path = inProjects(QStringLiteral("show.zvb"));
    ASSERT_TRUE(openNewProject(path, 1));
    const int layers = layersOfOpenProject();
    ASSERT_TRUE(writeDuringAnAutoSave());
    const QString copy = inProjects(QStringLiteral("copy.zvb"));
    ASSERT_TRUE(app().saveProjectCopy(copy));
    EXPECT_EQ(layersInFile(path), layers + 2);
    EXPECT_EQ(layersInFile(copy), layers + 2);
}

TEST_F(ProjectSavingTest, AStalledCompressionStopsFeedingTheWatchdog)
{
    ASSERT_TRUE(openNewProject(inProjects(QStringLiteral("show.zvb")), 1));
    std::atomic<int> tickles{0};
    installWatchdogCallbacks([&tickles] { ++tickles; }, {}, {});
    setWatchdogClientEnabled(WatchdogClient::Interface, true);
    app().setAutoSaveTiming(AutoSaveTiming{20, 300});
    DatabaseReadStall calls;
    LogCapture log;
    ASSERT_TRUE(startStalledAutoSave(calls));

    // Released only once the wait has given up on the compression and the watchdog has gone
    // unfed for a while: the stuck disk of a real unit is left to the watchdog's restart.
    int ticklesAtStall = -1;
    int ticklesAtRelease = -1;
    std::thread watcher([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (lineIndex(log, "has made no progress") < 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ticklesAtStall = tickles;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ticklesAtRelease = tickles;
        calls.open();
    });
    addLayer();
    writeDatabase();
    watcher.join();
    // The write asked for one more auto-save, which passes the opened stall.
    app().waitForAutoSaveIdle();
    setWatchdogClientEnabled(WatchdogClient::Interface, false);
    installWatchdogCallbacks({}, {}, {});

    EXPECT_EQ(lineCount(log, "has made no progress"), 1) << log.text();
    EXPECT_GT(ticklesAtStall, 0) << "the watchdog was not fed while the compression could still go on";
    EXPECT_EQ(ticklesAtRelease, ticklesAtStall);
}

TEST_F(ProjectSavingTest, AnAutoSaveQueuedBeforeACloseFindsNoProject)
{
    const QString path = inProjects(QStringLiteral("show.zvb"));
    ASSERT_TRUE(openNewProject(path, 2));
    const int layers = layersOfOpenProject();
    LogCapture log;
    app().setAutoSaveEnabled(true);
    // Held here, the mutex keeps the requested auto-save waiting until the close has run.
    app().projectMutex()->lock();
    addLayer();
    writeDatabase();
    app().closeProjectPrivate();
    app().projectMutex()->unlock();
    app().waitForAutoSaveIdle();
    EXPECT_GE(lineIndex(log, "Auto Save operation failed (project unspecified or not open)"), 0) << log.text();
    app().setAutoSaveEnabled(false);
    EXPECT_EQ(layersInFile(path), layers + 1);
}

TEST_F(ProjectSavingTest, FailingAutoSavesRaiseOneNoticeUntilOneSucceeds)
{
    const QString path = inProjects(QStringLiteral("show.zvb"));
    ASSERT_TRUE(openNewProject(path, 1));
    LogCapture log;
    const QUuid &notice = ManagementApp::autoSaveFailureNotificationId();
    const auto autoSaveTo = [](const QString &target) {
        app().currentProject()->projectFilePath = target;
        app().autoSave();
        QCoreApplication::processEvents();
    };
    const QString unreachable = inProjects(QStringLiteral("missing/show.zvb"));
    autoSaveTo(unreachable);
    EXPECT_TRUE(NotificationController::contains(notice));
    EXPECT_GE(lineIndex(log, "Auto Save operation failed (failed to compress working folder)"), 0) << log.text();
    // Dismissed by the user, it is not raised again during the same failing run.
    NotificationController::remove(notice);
    autoSaveTo(unreachable);
    EXPECT_FALSE(NotificationController::contains(notice));

    autoSaveTo(path);
    EXPECT_FALSE(NotificationController::contains(notice));
    autoSaveTo(unreachable);
    EXPECT_TRUE(NotificationController::contains(notice)) << "a new failing run is told again";
    autoSaveTo(path);
    EXPECT_FALSE(NotificationController::contains(notice)) << "the success withdraws the notice";
}

TEST_F(ProjectSavingTest, AFailingTargetKeepsThePreviousFile)
{
    SKIP_UNLESS_ROOT("mount a small tmpfs");
    app().waitForAutoSaveIdle();
    enum class Target { Full, ReadOnly };
    for (const Target target : {Target::Full, Target::ReadOnly}) {
        SCOPED_TRACE(target == Target::Full ? "out of space" : "read-only");
        RUN_ON_PRIVATE_TMPFS(1 << 20, [&](const QString &mountPoint) -> std::string {
            const QString path = mountPoint + QStringLiteral("/show.zvb");
            if (!openNewProject(path, 1))
                return "the project was not created";
            const QByteArray before = readFileBytes(path);
            addLayer();
            writeDatabase();
            if (target == Target::Full) {
                writeFileBytes(app().currentProject()->workingFolder() + QStringLiteral("/archive.zvb/big.dat"),
                               QByteArray(1536 * 1024, 'b'));
            } else if (::mount(nullptr, QFile::encodeName(mountPoint).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                               nullptr) != 0) {
                return std::string("remount read-only failed: ") + std::strerror(errno);
            }
            // The task itself, on this thread: the forked child has no auto-save thread.
            app().autoSave();
            QCoreApplication::processEvents();
            app().autoSave();
            QCoreApplication::processEvents();
            if (readFileBytes(path) != before)
                return "the previous file changed";
            if (!NotificationController::contains(ManagementApp::autoSaveFailureNotificationId()))
                return "the user was not told";
            if (NotificationController::notification(ManagementApp::autoSaveFailureNotificationId())->level !=
                Notification::Error)
                return "the notice is not an error";
            return std::string();
        });
    }
}

TEST_F(ProjectSavingTest, SaveAsContinuesUnderTheNewPath)
{
    const ScopedConduit conduit;
    const QString oldPath = inProjects(QStringLiteral("show.zvb"));
    ASSERT_TRUE(openNewProject(oldPath, 2));
    const int layers = layersOfOpenProject();
    const QUuid oldUuid = Archive::databaseUuid();
    const QString oldFolder = app().currentProject()->workingFolder();
    const QString newPath = inProjects(QStringLiteral("renamed.zvb"));
    writeFileBytes(newPath, QByteArray("an older file"));
    QStringList announced;
    const auto connection = QObject::connect(&app(), &ManagementApp::projectNameChanged,
                                             [&announced](const QString &path) { announced << path; });
    LogCapture log;

    EXPECT_TRUE(app().saveProjectAs(newPath));
    QObject::disconnect(connection);
    EXPECT_TRUE(boxesShown().isEmpty()) << boxesShown().join('\n').toStdString();
    EXPECT_EQ(app().projectPath(), newPath);
    EXPECT_EQ(announced, QStringList{newPath});
    EXPECT_NE(Archive::databaseUuid(), oldUuid);
    EXPECT_TRUE(replicatingWith(Archive::databaseUuid()));
    EXPECT_TRUE(app().recentFiles()->files().contains(RecentFiles::normalisedPath(newPath)));
    EXPECT_FALSE(QFileInfo::exists(oldFolder));
    EXPECT_EQ(workingFolders().size(), 1);
    EXPECT_GE(lineIndex(log, "Commencing Save As operation"), 0);
    EXPECT_GT(lineIndex(log, "Save As operation succeeded"), lineIndex(log, "Commencing Save As operation"));
    EXPECT_TRUE(bsdtar(newPath).contains(QStringLiteral("archive.zvb/.corvane_project")));
    // The header names the new identity.
    EXPECT_EQ(QUuid::fromRfc4122(readFileBytes(newPath).mid(6, 16)), Archive::databaseUuid());

    // Later edits reach the new file through the auto-save.
    addLayer();
    writeDatabase();
    app().autoSave();
    EXPECT_EQ(layersInFile(newPath), layers + 1);
}

// The file a Save As wrote holds every write made before it: the close leaves it as it is. The
// file is replaced whole when written, so a write at the close gives it another inode.
TEST_F(ProjectSavingTest, AFileJustSavedAsIsNotPackedAgainAtTheClose)
{
    const auto inodeOf = [](const QString &path) {
        struct stat status
        { };
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : ino_t(0);
    };
    ASSERT_TRUE(openNewProject(inProjects(QStringLiteral("show.zvb")), 1));
    addLayer();
    writeDatabase();
    const QString newPath = inProjects(QStringLiteral("renamed.zvb"));
    ASSERT_TRUE(app().saveProjectAs(newPath));
    const ino_t written = inodeOf(newPath);
    ASSERT_NE(written, ino_t(0));
    app().closeProjectPrivate();
    EXPECT_EQ(inodeOf(newPath), written) << "the close wrote the file again";
}

TEST_F(ProjectSavingTest, AFailedSaveAsKeepsTheOldProjectWorking)
{
    enum class Refuse { Nothing, NewWorkingFolder, ProjectsFolder };
    struct Row
    {
        const char *name;
        const char *target; // in the projects folder
        Refuse refuse;
        bool existingFile; // the target holds a file that must stay
        const char *logLine;
    };
    const std::vector<Row> rows = {
        {"the folder of the target does not exist", "missing/other.zvb", Refuse::Nothing, false,
         "Save As operation failed (could not compress working folder)"},
        {"the target is a folder", "folder.zvb", Refuse::Nothing, false,
         "Save As operation failed (could not compress working folder)"},
        {"the new file cannot be written over an existing one", "other.zvb", Refuse::ProjectsFolder, true,
         "Save As operation failed (could not compress working folder)"},
        {"the database cannot be written into the new folder", "other.zvb", Refuse::NewWorkingFolder, true,
         "Save As operation failed (an archive exception occurred)"},
    };
    const ScopedConduit conduit;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = inProjects(QStringLiteral("show.zvb"));
        ASSERT_TRUE(openNewProject(path, 1));
        QDir().mkpath(inProjects(QStringLiteral("folder.zvb")));
        const int layers = layersOfOpenProject();
        const QUuid uuid = Archive::databaseUuid();
        const QStringList folders = workingFolders();
        const QString oldFolder = app().currentProject()->workingFolder();
        const QString target = inProjects(QString::fromUtf8(row.target));
        if (row.existingFile)
            writeFileBytes(target, QByteArray("previous"));
        LogCapture log;
        {
            const QString projects = projectsDirectory() + QLatin1Char('/');
            RefusingFileCalls refusing([&row, &oldFolder, &projects](const QString &name) {
                if (row.refuse == Refuse::ProjectsFolder)
                    return name.startsWith(projects);
                return name.contains(QStringLiteral("/working_folder/")) && !name.startsWith(oldFolder);
            });
            std::optional<ScopedFileCalls> installed;
            if (row.refuse != Refuse::Nothing)
                installed.emplace(refusing);
            EXPECT_FALSE(app().saveProjectAs(target));
        }
        const QStringList boxes = boxesShown();
        ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
        EXPECT_TRUE(boxes.front().startsWith(QStringLiteral("Save As: "))) << boxes.front().toStdString();
        EXPECT_GE(lineIndex(log, row.logLine), 0) << log.text();
        EXPECT_EQ(app().projectPath(), path);
        EXPECT_EQ(Archive::databaseUuid(), uuid);
        EXPECT_TRUE(replicatingWith(uuid));
        EXPECT_EQ(workingFolders(), folders);
        if (row.existingFile)
            EXPECT_EQ(readFileBytes(target), QByteArray("previous"));
        else
            EXPECT_FALSE(QFileInfo(target).isFile());

        // The old working folder takes the later edits, and its auto-save the old file.
        addLayer();
        writeDatabase();
        app().autoSave();
        EXPECT_EQ(layersInFile(path), layers + 1);
        headless().clear();
        QDir(projectsDirectory()).removeRecursively();
        QDir().mkpath(projectsDirectory());
    }
}

TEST_F(ProjectSavingTest, SaveCopyLeavesTheProjectAsItWas)
{
    LogCapture log;
    EXPECT_FALSE(app().saveProjectCopy(inProjects(QStringLiteral("copy.zvb"))));
    EXPECT_GE(lineIndex(log, "Save Copy operation failed (project is unspecified or may not be open)"), 0);
    EXPECT_TRUE(boxesShown().isEmpty());

    const QString path = inProjects(QStringLiteral("show.zvb"));
    ASSERT_TRUE(openNewProject(path, 3));
    const int layers = layersOfOpenProject();
    const QUuid uuid = Archive::databaseUuid();
    const QString copy = inProjects(QStringLiteral("copy.zvb"));
    EXPECT_TRUE(app().saveProjectCopy(copy));
    EXPECT_TRUE(boxesShown().isEmpty());
    EXPECT_EQ(app().projectPath(), path);
    EXPECT_EQ(Archive::databaseUuid(), uuid);
    EXPECT_TRUE(bsdtar(copy).contains(QStringLiteral("archive.zvb/.corvane_project")));

    const QString unreachable = inProjects(QStringLiteral("missing/copy.zvb"));
    EXPECT_FALSE(app().saveProjectCopy(unreachable));
    EXPECT_EQ(boxesShown(), QStringList{QStringLiteral("Save error: %1 failed to save").arg(unreachable)});
    EXPECT_GE(lineIndex(log, "Save Copy operation failed (could not compress working folder)"), 0);

    // The pending changes cannot reach the working folder.
    headless().clear();
    addLayer();
    {
        const QString folder = app().currentProject()->workingFolder();
        RefusingFileCalls refusing([&folder](const QString &name) { return name.startsWith(folder); });
        const ScopedFileCalls installed(refusing);
        EXPECT_FALSE(app().saveProjectCopy(inProjects(QStringLiteral("other.zvb"))));
    }
    const QStringList boxes = boxesShown();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.front().startsWith(
        QStringLiteral("Save error: %1 failed to save\n").arg(inProjects(QStringLiteral("other.zvb")))))
        << boxes.front().toStdString();
    EXPECT_GE(lineIndex(log, "Save Copy operation failed (an archive exception occurred)"), 0);
    EXPECT_FALSE(QFileInfo::exists(inProjects(QStringLiteral("other.zvb"))));
    EXPECT_EQ(layersInFile(copy), layers);
}

// Each file call of a copy failing in turn, a folder's sync among them: the save reports the
// failure to its caller, or the copy it reports is whole and durable. The failure is met far
// below the save, in the archive's writer or in the copy's own file.
TEST_F(ProjectSavingTest, EveryFailedFileCallOfACopyReachesTheCaller)
{
    const QString copy = inProjects(QStringLiteral("copy.zvb"));
    int layers = 0;
    // A project with an edit not yet written, copied through the calls.
    const auto copyThrough = [&](testing_support::FaultyFileCalls &calls, int attempt) {
        EXPECT_TRUE(openNewProject(inProjects(QStringLiteral("show%1.zvb").arg(attempt)), 2));
        addLayer();
        layers = layersOfOpenProject();
        QFile::remove(copy);
        headless().clear();
        const ScopedFileCalls installed(calls);
        return app().saveProjectCopy(copy);
    };
    int calls = 0;
    {
        testing_support::FaultyFileCalls counting;
        ASSERT_TRUE(copyThrough(counting, 0));
        calls = counting.calls();
        EXPECT_TRUE(counting.violations().empty()) << counting.violations().front();
        EXPECT_TRUE(counting.unsyncedFolders().empty()) << counting.unsyncedFolders().front();
    }
    ASSERT_GT(calls, 0);
    ASSERT_EQ(layersInFile(copy), layers);
    for (int call = 1; call <= calls; ++call) {
        testing_support::FaultyFileCalls faulty;
        faulty.failAt(call);
        const bool saved = copyThrough(faulty, call);
        SCOPED_TRACE("failed call " + std::to_string(call) + ": " + faulty.injected());
        EXPECT_FALSE(faulty.injected().empty());
        EXPECT_TRUE(faulty.violations().empty()) << faulty.violations().front();
        if (saved) {
            EXPECT_TRUE(faulty.unsyncedFolders().empty()) << "a failed sync was reported as a saved copy";
            EXPECT_TRUE(boxesShown().isEmpty());
            EXPECT_EQ(layersInFile(copy), layers);
        } else {
            EXPECT_FALSE(boxesShown().isEmpty());
        }
    }
}

TEST_F(ProjectSavingTest, ACopyWhileEditsRunHoldsOneState)
{
    const QString path = inProjects(QStringLiteral("show.zvb"));
    ASSERT_TRUE(openNewProject(path, 2));
    const int layers = layersOfOpenProject();
    DatabaseReadStall calls;
    LogCapture log;
    // While the copy's compression stalls before its read of the database, an edit and the
    // database's write arrive on the main thread; the write must wait for that read, which goes on
    // once the write feeds the watchdog between its attempts (at most 30 s, against a hang).
    std::atomic<int> fedWhileWaiting{0};
    app().setAutoSaveTiming(AutoSaveTiming{20, 60000});
    QTimer::singleShot(0, [&calls, &fedWhileWaiting] {
        ASSERT_TRUE(calls.waitForStall());
        addLayer();
        installWatchdogCallbacks([&fedWhileWaiting] { ++fedWhileWaiting; }, {}, {});
        setWatchdogClientEnabled(WatchdogClient::Interface, true);
        std::thread opener([&calls, &fedWhileWaiting] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (fedWhileWaiting.load() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            calls.open();
        });
        writeDatabase();
        opener.join();
        setWatchdogClientEnabled(WatchdogClient::Interface, false);
        installWatchdogCallbacks({}, {}, {});
    });
    const QString copy = inProjects(QStringLiteral("copy.zvb"));
    EXPECT_TRUE(app().saveProjectCopy(copy));
    EXPECT_GT(fedWhileWaiting.load(), 0) << "the write did not wait";
    EXPECT_GE(lineIndex(log, "The database write waited"), 0) << log.text();
    EXPECT_GT(lineIndex(log, "The database write waited"), lineIndex(log, "Commencing Save Copy operation"));
    EXPECT_EQ(layersOfOpenProject(), layers + 1);
    EXPECT_EQ(layersInFile(copy), layers);
}

TEST_F(ProjectSavingTest, BackupProposesTheProjectsName)
{
    const QString path = inProjects(QStringLiteral("show.zvb"));
    ASSERT_TRUE(openNewProject(path, 1));
    app().ManagementApp::backupProject();
    EXPECT_EQ(headless().events(),
              std::vector<QString>{QStringLiteral("save dialog Choose a location for the backup "
                                                  "show.zvb")});
    EXPECT_EQ(QDir(projectsDirectory()).entryList(QDir::Files), QStringList{QStringLiteral("show.zvb")});

    const QString backup = m_unit->filePath(QStringLiteral("usb/show.zvb"));
    QDir().mkpath(QFileInfo(backup).path());
    headless().scriptFileChoice({backup, 0});
    app().ManagementApp::backupProject();
    EXPECT_TRUE(bsdtar(backup).contains(QStringLiteral("archive.zvb/.corvane_project")));
    EXPECT_EQ(app().projectPath(), path);
}

TEST_F(ProjectSavingTest, TheLocationPromptSavesAsTheChosenPath)
{
    const QString path = inProjects(QStringLiteral("show.zvb"));
    ASSERT_TRUE(openNewProject(path, 1));
    app().ManagementApp::promptSaveProjectAs();
    EXPECT_EQ(headless().events(),
              std::vector<QString>{QStringLiteral("save dialog Choose a location for the project ")});
    EXPECT_EQ(app().projectPath(), path);

    const QString chosen = inProjects(QStringLiteral("chosen.zvb"));
    headless().scriptFileChoice({chosen, 0});
    app().ManagementApp::promptSaveProjectAs();
    EXPECT_EQ(app().projectPath(), chosen);
    EXPECT_TRUE(QFileInfo(chosen).isFile());
}

TEST_F(ProjectSavingTest, TheNamePromptBuildsASafeName)
{
    EXPECT_TRUE(app().promptProjectName(QStringLiteral("Save Project As")).isNull()) << "no project";
    ASSERT_TRUE(openNewProject(inProjects(QStringLiteral("show.zvb")), 0));
    writeFileBytes(inProjects(QStringLiteral("My_Show.zvb")), QByteArray("taken"));
    ProjectLibrary::destroy();
    ProjectLibrary::create();

    struct Row
    {
        const char *name;
        std::vector<const char *> entries; // null: cancelled
        std::vector<int> overwriteChoices;
        const char *expected; // null: a null string
        std::vector<const char *> events;
    };
    const std::vector<Row> rows = {
        {"unsafe characters", {"Other:Show"}, {}, "Other_Show.zvb", {"text Title: show.zvb"}},
        {"the extension is compared case-sensitively", {"Show.ZVB"}, {}, "Show.ZVB.zvb", {"text Title: show.zvb"}},
        {"an empty name asks again",
         {"", "", "New"},
         {},
         "New.zvb",
         {
             "text Title: show.zvb",
             "box Save Project As: You must enter a project name",
             "text Title: ",
             "box Save Project As: You must enter a project name",
             "text Title: ",
         }},
        {"cancelled", {nullptr}, {}, nullptr, {"text Title: show.zvb"}},
        {"the sanitised name exists: overwrite",
         {"My:Show"},
         {0},
         "My_Show.zvb",
         {"text Title: show.zvb", "confirm overwrite My_Show.zvb"}},
        {"the sanitised name exists: cancelled",
         {"My:Show"},
         {2},
         nullptr,
         {"text Title: show.zvb", "confirm overwrite My_Show.zvb"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        headless().clear();
        for (const char *entry : row.entries)
            headless().scriptText(entry ? QString::fromUtf8(entry) : QString());
        for (int choice : row.overwriteChoices)
            headless().scriptOverwriteChoice(choice);
        const QString name = app().promptProjectName(QStringLiteral("Title"));
        if (row.expected)
            EXPECT_EQ(name, QString::fromUtf8(row.expected));
        else
            EXPECT_TRUE(name.isNull()) << name.toStdString();
        std::vector<QString> expectedEvents;
        for (const char *event : row.events)
            expectedEvents.push_back(QString::fromUtf8(event));
        EXPECT_EQ(headless().events(), expectedEvents);
    }
    ProjectLibrary::destroy();
}

} // namespace saving_test
