// The reporter's session on the test's application, with recorders for the unit and the user and
// a manual clock: the switch-off launch, the unattended save and restart, the crash page with its
// countdown and what cancels it, the question before a restart, saving at a chosen path, a crash
// without a dump, and the watchdog's tickles.
#include "crash_reporter/CrashReport.h"
#include "crash_reporter/CrashReporterSession.h"
#include "crash_reporter/CrashWidget.h"
#include "crash_reporter/ReportWidget.h"
#include "crash_reporter/ReporterServices.h"

#include "appengine/notifications/NotificationController.h"
#include "crash_monitor/CrashInformation.h"
#include "os/threads/WaitClock.h"
#include "processor_status/SharedClientInfo.h"
#include "testing/Grabs.h"
#include "widgets/menu/MenuWidget.h"
#include "widgets/notifications/NotificationWidget.h"
#include "widgets/pages/ShutdownWidget.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QUuid>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Plays whole runs of the reporter's session against doubles: the fixture fills a client record,
// builds a CrashReport that reads it through a callback, and hands that report, two recorders and
// a manual clock to the session. A test sets fields of the record, launches with a crash
// information file, triggers actions or advances the clock, then compares the recorded calls, the
// files in the temporary folder and the widgets. The recorders' lists are mostly compared whole,
// so an extra or reordered call fails too. Report, recorders and clock are passed by reference and
// must outlive the session.
class RecordingHardware : public ReporterHardware
{
public:
    void startCoprocessorLink() override { calls << QStringLiteral("startCoprocessorLink"); }
    bool coprocessorLinkUp() override { return true; }
    // The bool goes into the text as a number, so switching on is recorded as "watchdog 1".
    void setWatchdogEnabled(bool enabled) override { calls << QStringLiteral("watchdog %1").arg(enabled); }
    void setWatchdogTimeout(int seconds) override { calls << QStringLiteral("timeout %1").arg(seconds); }
    // Counted apart from the calls, so that periodic tickles don't disturb the comparisons of the
    // whole call list.
    void tickleWatchdog() override { ++tickles; }
    // Returns to the caller, unlike a real restart, so a test can go on using the same session and
    // look at its state after the "reboot".
    bool reboot() override
    {
        calls << QStringLiteral("reboot");
        return true;
    }
    void prepareShutdown() override { calls << QStringLiteral("prepareShutdown"); }
    // The path is ignored: every file system appears to have the same free space.
    uint64_t freeDiskSpaceKiB(const QString &) override { return freeKiB; }
    QString systemPartitionPath() override { return systemPartition; }

    QStringList calls;
    int tickles = 0;
    // 1u << 20 KiB is 1 GiB, far above the 100 KiB at which the full-disk test sees a save
    // succeed.
    uint64_t freeKiB = 1u << 20;
    QString systemPartition;
};

// Answers at once from preset fields instead of opening a dialog, which would block the test. The
// parent widget is ignored; the other arguments are recorded, so a test can check the wording as
// well as the fact that something was asked.
class ScriptedDialogs : public ReporterDialogs
{
public:
    bool question(QWidget *, const QString &title, const QString &text) override
    {
        // The two-argument form of arg() replaces both places in one pass, so a percent sign in
        // the title is not taken for a place of its own.
        calls << QStringLiteral("question %1: %2").arg(title, text);
        return answer;
    }
    void critical(QWidget *, const QString &title, const QString &text) override
    {
        calls << QStringLiteral("critical %1: %2").arg(title, text);
    }
    QString getSaveFileName(QWidget *, const QString &caption, const QString &fileType, const QString &extension,
                            const QString &proposedName, const QString &settingsKey) override
    {
        // Joined into one string, so that a single comparison covers the caption, file type,
        // extension, proposed name and settings key in their order.
        calls << QStringList{QStringLiteral("save"), caption, fileType, extension, proposedName, settingsKey}.join(
            QLatin1Char('|'));
        return chosen;
    }

    QStringList calls;
    bool answer = false;
    // Left null, it stands for a file dialog closed without a choice.
    QString chosen;
};

const QDateTime crashTime(QDate(2026, 3, 1), QTime(14, 3, 9));
// The file name carries crashTime as date and time, 14:03:09 becoming 14-03-09; the two constants
// must be changed together.
const char *const reportName = "crash_report_2026-03-01_14-03-09.cdp";

class ReporterSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // A new UUID in the key gives each set-up a segment of its own, so no values arrive from
        // another test or from a run at the same time.
        info = openSharedClientInfo(QStringLiteral("ReporterSessionTest-") + QUuid::createUuid().toString());
        ASSERT_TRUE(info);
        std::strcpy(info->productName, "Corvane");
        std::strcpy(info->buildRevision, "abc123");
        info->softwareVersion = SoftwareVersion::fromString(QStringLiteral("4.2.1"));
        const QByteArray dumps = dumpFolder().toLocal8Bit();
        // Copies at most one byte less than the array holds, which leaves the last byte for the
        // terminator.
        std::strncpy(info->crashDumpDirectory, dumps.constData(), sizeof info->crashDumpDirectory - 1);
        info->processorStatus.productType = 7;
        hardware.systemPartition = folder.filePath(QStringLiteral("data"));
        // The callback looks up the member at each call, so the report follows the record of the
        // current set-up instead of keeping a pointer from its construction.
        report = std::make_unique<CrashReport>([this] { return info.get(); });
        session = std::make_unique<CrashReporterSession>(*report, hardware, dialogs, clock);
    }
    // The session goes first because it was given a reference to the report. Notifications are
    // kept in a static controller and would otherwise outlast the session. Some tests call this
    // and SetUp() by hand in the middle; resetting an empty pointer does nothing, so the
    // framework's own call at the end does no harm.
    void TearDown() override
    {
        session.reset();
        report.reset();
        NotificationController::clearAll();
    }

    // A name only: the fixture never creates this folder, so a report found in it also shows that
    // the save made the folder.
    QString dumpFolder() const { return folder.filePath(QStringLiteral("crash_dumps")); }
    QString savedReport() const { return dumpFolder() + QLatin1Char('/') + QLatin1String(reportName); }
    QString marker() const { return dumpFolder() + QStringLiteral("/.unclean_exit"); }
    // A crash information file; withDump: a dump file that exists, named in it.
    QString informationFile(bool withDump)
    {
        // Without a dump the path keeps its default, which is the record of a crash that produced
        // no dump file.
        CrashInformation crash;
        if (withDump) {
            crash.dumpPath = folder.filePath(QStringLiteral("5b0e9f0c.dmp"));
            QFile dump(crash.dumpPath);
            EXPECT_TRUE(dump.open(QIODevice::WriteOnly));
            dump.write("MDMP");
        }
        crash.crashTime = crashTime;
        crash.outputLines = {QStringLiteral("last line")};
        const QString path = folder.filePath(QStringLiteral("crash_information"));
        QFile file(path);
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. The file
        // is closed when this function returns, so its content is complete before a launch reads
        // it.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(writeCrashInformation(&file, crash));
        return path;
    }
    // Moves the manual clock and then delivers the events posted meanwhile, so that their effects
    // are visible to the next check without running an event loop or really waiting.
    void advance(uint64_t ms)
    {
        clock.advanceMs(ms);
        QCoreApplication::sendPostedEvents();
    }
    QString notificationText() const
    {
        // The notification holds a function for its text, called here anew, so the result is the
        // text at this moment. A notification that is gone or has no such function gives a null
        // string.
        const std::shared_ptr<Notification> shown =
            NotificationController::notification(session->autoSaveNotificationId());
        return shown && shown->text ? shown->text() : QString();
    }
    // Brings the session to the crash page in a window of known size. The record is filled before
    // the launch, since the launch decides by it whether there is a page and a countdown. A
    // failing ASSERT leaves this helper only, not the test that called it.
    void launchWithPage(uint32_t countdown, bool withDump = true)
    {
        info->showCrashDialog = 1;
        info->crashRestartTimeout = countdown;
        session->launch({QStringLiteral("corvane_crash_reporter"), informationFile(withDump)});
        ASSERT_TRUE(session->crashPage());
        // The window leaves its full-screen state first, so that the size set next can take
        // effect; the events processed afterwards settle the layout before mouse positions or
        // grabs are used.
        session->mainWindow()->setWindowState(Qt::WindowNoState);
        session->mainWindow()->resize(1280, 800);
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order: the session goes before the report, clock and
    // recorders it refers to, and the folder goes last, when nothing uses its files any more.
    QTemporaryDir folder;
    std::shared_ptr<SharedClientInfo> info;
    RecordingHardware hardware;
    ScriptedDialogs dialogs;
    ManualWaitClock clock;
    std::unique_ptr<CrashReport> report;
    std::unique_ptr<CrashReporterSession> session;
};

TEST_F(ReporterSessionTest, WithoutArgumentsTheUnitIsPreparedForSwitchingOffAndThePageShown)
{
    ::testing::internal::CaptureStdout();
    session->launch({QStringLiteral("corvane_crash_reporter")});
    // The whole output is compared, so any other text on standard output during the launch fails
    // the test.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "connected\n");
    EXPECT_EQ(hardware.calls, QStringList{"prepareShutdown"});
    EXPECT_TRUE(dialogs.calls.isEmpty()) << "no report: no question";
    EXPECT_EQ(session->mainWindow()->currentWidget(), session->shutdownPage());
    EXPECT_TRUE(session->mainWindow()->isVisible());
    const QPixmap picture = session->shutdownPage()->renderLabel()->pixmap(Qt::ReturnByValue);
    ASSERT_FALSE(picture.isNull()) << "type 7 has the Varro picture";
    // Compared as images because QPixmap has no comparison of its pixels.
    EXPECT_EQ(picture.toImage(), QPixmap(QStringLiteral(":/renders/Varro_640x180.png")).toImage());
}

TEST_F(ReporterSessionTest, UnattendedTheReportIsSavedMarkedAndTheUnitRestartedWithoutAQuestion)
{
    info->showCrashDialog = 0;
    const QString information = informationFile(true);
    session->launch({QStringLiteral("corvane_crash_reporter"), information});
    EXPECT_FALSE(QFile::exists(information)) << "the information file is deleted";
    EXPECT_TRUE(QFile::exists(savedReport()));
    EXPECT_TRUE(QFile::exists(marker()));
    EXPECT_EQ(QFileInfo(marker()).size(), 0);
    EXPECT_EQ(hardware.calls, QStringList{"reboot"});
    EXPECT_TRUE(dialogs.calls.isEmpty());
    EXPECT_FALSE(report->unsavedReport());
    EXPECT_EQ(session->crashPage(), nullptr);
}

// A crash that left no dump (killed, out of memory, a handler that failed) is shown and saved.
TEST_F(ReporterSessionTest, ACrashWithoutADumpIsShownAndSaved)
{
    info->showCrashDialog = 0;
    session->launch({QStringLiteral("corvane_crash_reporter"), informationFile(false)});
    EXPECT_TRUE(QFile::exists(savedReport()));
    EXPECT_TRUE(QFile::exists(marker()));

    // Removes the report of the unattended launch, so that the check at the end can be met only by
    // the save from the page.
    QFile::remove(savedReport());
    launchWithPage(0, false);
    EXPECT_TRUE(session->crashPage()->isVisible());
    EXPECT_TRUE(session->doAutoSave());
    EXPECT_TRUE(QFile::exists(savedReport()));
}

TEST_F(ReporterSessionTest, AnUnreadableInformationFileStillShowsTheReport)
{
    info->showCrashDialog = 1;
    session->launch({QStringLiteral("corvane_crash_reporter"), folder.filePath(QStringLiteral("missing"))});
    ASSERT_TRUE(session->crashPage());
    EXPECT_EQ(session->mainWindow()->currentWidget(), session->crashPage());
    EXPECT_TRUE(report->unsavedReport());
    // No crash time could be read, so the part between the underscore and the extension stays
    // empty.
    EXPECT_EQ(session->proposedFileName(), QStringLiteral("crash_report_.cdp"));
}

TEST_F(ReporterSessionTest, TheCountdownCountsDownThenSavesAndRestarts)
{
    launchWithPage(30);
    EXPECT_TRUE(session->countdownRunning());
    EXPECT_EQ(notificationText(), QStringLiteral("Auto-save and restart in 30 seconds"));
    EXPECT_TRUE(session->crashPage()->notificationArea()->isVisible());
    advance(1000);
    EXPECT_EQ(notificationText(), QStringLiteral("Auto-save and restart in 29 seconds"));
    // One large step has to count like many small ones: 1 s and 28 s have passed of the 30, so 1
    // is left, and nothing has been saved or restarted yet.
    advance(28000);
    EXPECT_EQ(notificationText(), QStringLiteral("Auto-save and restart in 1 seconds"));
    EXPECT_TRUE(hardware.calls.isEmpty());
    // The thirtieth second ends the countdown: the notification goes, the report and its marker
    // are written and the reboot is requested, all within this step.
    advance(1000);
    EXPECT_FALSE(session->countdownRunning());
    EXPECT_FALSE(NotificationController::contains(session->autoSaveNotificationId()));
    EXPECT_FALSE(session->crashPage()->notificationArea()->isVisible());
    EXPECT_TRUE(QFile::exists(savedReport()));
    EXPECT_TRUE(QFile::exists(marker()));
    EXPECT_EQ(hardware.calls, QStringList{"reboot"});
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

// The countdown ran out and the save failed: the unit restarts all the same, without the question
// that nobody would answer.
TEST_F(ReporterSessionTest, AFailedAutoSaveAfterTheCountdownRestartsWithoutAQuestion)
{
    launchWithPage(2);
    QFile::remove(folder.filePath(QStringLiteral("5b0e9f0c.dmp"))); // named but gone: the package fails
    advance(2000);
    EXPECT_FALSE(QFile::exists(savedReport()));
    EXPECT_FALSE(QFile::exists(marker()));
    EXPECT_EQ(hardware.calls, QStringList{"reboot"});
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

// Zero switches the countdown off instead of letting it expire at once; even ten minutes later no
// restart has been requested.
TEST_F(ReporterSessionTest, ACountdownOfZeroShowsNoNotificationAndDoesNothing)
{
    launchWithPage(0);
    EXPECT_FALSE(session->countdownRunning());
    EXPECT_FALSE(NotificationController::contains(session->autoSaveNotificationId()));
    advance(600000);
    EXPECT_TRUE(hardware.calls.isEmpty());
}

TEST_F(ReporterSessionTest, SmallMouseMovesKeepTheCountdownLargerOnesAKeyOrAClickCancelIt)
{
    enum Action { Moves, Key, Click };
    const struct
    {
        const char *name;
        Action action;
        QVector<QPoint> moves;
        bool cancelled;
    } cases[] = {
        {"under 9 px", Moves, {{100, 100}, {105, 104}, {96, 104}, {109, 100}}, false},
        {"exactly 9 px", Moves, {{100, 100}, {104, 105}}, false},
        {"10 px", Moves, {{100, 100}, {105, 105}}, true},
        {"far", Moves, {{100, 100}, {300, 100}}, true},
        {"key", Key, {}, true},
        {"click", Click, {}, true},
    };
    for (const auto &test : cases) {
        // Each case needs a new session with a running countdown. The recorders and the clock are
        // not renewed by this, so the reboot recorded by an earlier case is cleared by hand.
        TearDown();
        SetUp();
        hardware.calls.clear();
        launchWithPage(30);
        // Mouse moves go to the native window, so Qt finds the widget under the pointer as it does
        // for real input. The handle exists only once the window has been created.
        QWindow *window = session->mainWindow()->windowHandle();
        ASSERT_TRUE(window);
        for (const QPoint &point : test.moves)
            QTest::mouseMove(window, point);
        if (test.action == Key)
            QTest::keyClick(session->crashPage()->reportWidget()->commentsEdit(), Qt::Key_A);
        // A text edit receives its mouse events through its viewport, so the click has to be sent
        // there.
        if (test.action == Click)
            QTest::mouseClick(session->crashPage()->reportWidget()->commentsEdit()->viewport(), Qt::LeftButton);
        EXPECT_EQ(session->countdownRunning(), !test.cancelled) << test.name;
        EXPECT_EQ(NotificationController::contains(session->autoSaveNotificationId()), !test.cancelled) << test.name;
        // Twice the countdown of 30 s: a countdown that still runs must have ended in a reboot,
        // and a cancelled one must have left the list empty.
        advance(60000);
        EXPECT_EQ(hardware.calls.isEmpty(), test.cancelled) << test.name << ": nothing happens after a cancel";
    }
}

TEST_F(ReporterSessionTest, RestartWithAnUnsavedReportAsksFirst)
{
    launchWithPage(0);
    dialogs.answer = false;
    // Goes through the page's action instead of calling doRestart(), which also checks that the
    // action is connected to the session.
    session->crashPage()->restartAction()->trigger();
    EXPECT_EQ(dialogs.calls,
              QStringList{"question Crash report is not saved: Do you want to save the crash report on "
                          "the processor?"});
    EXPECT_EQ(hardware.calls, QStringList{"reboot"});
    EXPECT_FALSE(QFile::exists(savedReport())) << "No restarts without saving";

    dialogs.calls.clear();
    hardware.calls.clear();
    dialogs.answer = true;
    EXPECT_TRUE(session->doRestart());
    EXPECT_EQ(dialogs.calls.size(), 1);
    EXPECT_TRUE(QFile::exists(savedReport()));
    dialogs.calls.clear();
    // The save made for the restart has cleared the unsaved state, so this second way out asks
    // nothing. The list was emptied before doRestart() and therefore holds one call from each of
    // the two.
    EXPECT_TRUE(session->doShutdown());
    EXPECT_TRUE(dialogs.calls.isEmpty()) << "a saved report asks nothing";
    EXPECT_EQ(hardware.calls, (QStringList{"reboot", "prepareShutdown"}));
    EXPECT_EQ(session->mainWindow()->currentWidget(), session->shutdownPage());
}

TEST_F(ReporterSessionTest, SaveReportWritesWhereTheUserChoosesAndReportsAFailure)
{
    launchWithPage(0);
    session->crashPage()->reportWidget()->commentsEdit()->setPlainText(QStringLiteral("it froze"));
    // A cancelled choice returns false without an error message: the whole list compared next
    // holds the file dialog and nothing else.
    EXPECT_FALSE(session->doSave()) << "no choice";
    EXPECT_EQ(
        dialogs.calls,
        QStringList{QStringLiteral("save|Save crash report|Crash reports|cdp|%1|File/LastSavePath").arg(reportName)});
    dialogs.chosen = folder.filePath(QStringLiteral("copy.cdp"));
    session->crashPage()->saveAction()->trigger();
    EXPECT_TRUE(QFile::exists(dialogs.chosen));
    EXPECT_FALSE(report->unsavedReport());
    EXPECT_FALSE(QFile::exists(marker())) << "the marker is for the unit's own save";

    dialogs.calls.clear();
    // The parent folders do not exist, so the package cannot be created there. That the report was
    // saved before does not keep doSave() from trying again and reporting the failure.
    dialogs.chosen = folder.filePath(QStringLiteral("no/such/folder/copy.cdp"));
    EXPECT_FALSE(session->doSave());
    EXPECT_EQ(dialogs.calls.last(), QStringLiteral("critical Error: There was a problem saving the crash report."));
}

TEST_F(ReporterSessionTest, AFullCrashDumpFileSystemDeletesTheNewPackage)
{
    launchWithPage(0);
    // The limit lies between the two values: with 99 KiB free the save fails and leaves neither
    // package nor marker, while exactly 100 KiB is enough. The second call also shows that a
    // failed save can be repeated.
    hardware.freeKiB = 99;
    EXPECT_FALSE(session->doAutoSave());
    EXPECT_FALSE(QFile::exists(savedReport()));
    EXPECT_FALSE(QFile::exists(marker()));
    hardware.freeKiB = 100;
    EXPECT_TRUE(session->doAutoSave());
    EXPECT_TRUE(QFile::exists(savedReport()));
}

// Without a record the session cannot learn that a page is wanted: it shows none, saves nothing
// although a dump is there, and still requests the reboot.
TEST_F(ReporterSessionTest, WithoutSharedClientInformationNothingIsSaved)
{
    report = std::make_unique<CrashReport>([] { return nullptr; });
    session = std::make_unique<CrashReporterSession>(*report, hardware, dialogs, clock);
    session->launch({QStringLiteral("corvane_crash_reporter"), informationFile(true)});
    EXPECT_EQ(session->crashPage(), nullptr);
    EXPECT_FALSE(QFile::exists(savedReport()));
    EXPECT_EQ(hardware.calls, QStringList{"reboot"});
}

// A record that the application never filled (the segment of another key file, left zeroed) has
// no crash-dump folder: the package must not land in the file system's root as "/<name>".
TEST_F(ReporterSessionTest, ARecordWithoutACrashDumpFolderSavesNothingAndSaysSo)
{
    // A relative folder name is refused like a missing one; both must give the same message and
    // the same restart.
    for (const char *folderText : {"", "crash_dumps"}) {
        SCOPED_TRACE(folderText);
        // The whole array is cleared first, because the fixture's longer path would otherwise
        // leave its tail behind the new terminator.
        std::memset(info->crashDumpDirectory, 0, sizeof info->crashDumpDirectory);
        std::strcpy(info->crashDumpDirectory, folderText);
        info->showCrashDialog = 0;
        hardware.calls.clear();
        // The machine's root is shared with every other program: what this launch must not do is
        // write there, so each file's state before it is the reference.
        const QString rootReport = QLatin1Char('/') + QLatin1String(reportName);
        const QString rootMarker = QStringLiteral("/.unclean_exit");
        const auto stateOf = [](const QString &path) {
            // A missing file gives -1 and an existing one its time of change, so a file that is
            // created and one that is rewritten both alter the value.
            const QFileInfo file(path);
            return file.exists() ? file.lastModified().toMSecsSinceEpoch() : -1;
        };
        const qint64 reportBefore = stateOf(rootReport);
        const qint64 markerBefore = stateOf(rootMarker);
        ::testing::internal::CaptureStderr();
        session->launch({QStringLiteral("corvane_crash_reporter"), informationFile(true)});
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("There was a problem auto-saving the crash report: the crash client information names no "
                           "crash-dump folder"),
                  std::string::npos)
            << log;
        EXPECT_EQ(stateOf(rootReport), reportBefore) << "a package written into the file system's root";
        EXPECT_EQ(stateOf(rootMarker), markerBefore) << "a marker written into the file system's root";
        EXPECT_FALSE(QFile::exists(QDir::current().filePath(QLatin1String(reportName))));
        EXPECT_TRUE(report->unsavedReport());
        EXPECT_EQ(hardware.calls, QStringList{"reboot"}) << "the unit restarts all the same";
        EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("5b0e9f0c.dmp")))) << "an unsaved dump stays";
    }
}

// The monitor leaves each dump in the system's temporary folder; once a package holds it, it goes
// with the reporter's restart or switch-off. A dump in no package stays.
TEST_F(ReporterSessionTest, APackagedDumpIsRemovedAtTheRestartOrTheSwitchOff)
{
    // The same name that informationFile() gives its dump; the two must stay equal, or the checks
    // for its removal would look at a file that never existed.
    const QString dump = folder.filePath(QStringLiteral("5b0e9f0c.dmp"));
    info->showCrashDialog = 0;
    session->launch({QStringLiteral("corvane_crash_reporter"), informationFile(true)});
    EXPECT_TRUE(QFile::exists(savedReport()));
    EXPECT_FALSE(QFile::exists(dump)) << "unattended: saved, then the restart";

    const struct
    {
        const char *name;
        bool saveFirst;
        bool shutdown;
    } cases[] = {
        {"restart, saved on the question", false, false},
        {"shutdown after Save Report", true, true},
        {"restart after Save Report", true, false},
    };
    // In the first case the restart itself asks and the answer Yes saves into the crash-dump
    // folder. In the other two the report is already saved to the chosen path, and the dump must
    // last until the session leaves.
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        TearDown();
        SetUp();
        launchWithPage(0);
        ASSERT_TRUE(QFile::exists(dump));
        dialogs.answer = true;
        if (test.saveFirst) {
            dialogs.chosen = folder.filePath(QStringLiteral("copy.cdp"));
            ASSERT_TRUE(session->doSave());
            EXPECT_TRUE(QFile::exists(dump)) << "a second package may still be made";
        }
        if (test.shutdown)
            session->doShutdown();
        else
            session->doRestart();
        EXPECT_FALSE(QFile::exists(dump));
    }

    TearDown();
    SetUp();
    // The temporary folder outlives TearDown() and SetUp(), so the package saved by the first case
    // is still there and would spoil the check below.
    QFile::remove(savedReport());
    launchWithPage(0);
    dialogs.answer = false;
    session->doRestart();
    EXPECT_FALSE(QFile::exists(savedReport()));
    EXPECT_TRUE(QFile::exists(dump)) << "declined: no package holds it";
}

TEST_F(ReporterSessionTest, TheWatchdogIsTickledEveryThirtySeconds)
{
    session->startWatchdog();
    // The timeout is twice the interval of the tickles, so a tickle that comes somewhat late does
    // not yet reset the unit.
    EXPECT_EQ(hardware.calls, (QStringList{"watchdog 1", "timeout 60"}));
    // Checks both sides of the limit: none after 29,999 ms, one after 30,000 ms, and three after
    // 90,000 ms in all.
    advance(29999);
    EXPECT_EQ(hardware.tickles, 0);
    advance(1);
    EXPECT_EQ(hardware.tickles, 1);
    advance(60000);
    EXPECT_EQ(hardware.tickles, 3);
    // The tickles go on while the report waits for the user.
    launchWithPage(0);
    // Another 300 s bring ten more tickles, 3 + 10 = 13. The countdown is zero, so no restart
    // interferes.
    advance(300000);
    EXPECT_EQ(hardware.tickles, 13);
}

// The crash page top to bottom: the picture, the line, the menu with its three actions (all
// enabled) above the report form and the notification area with the countdown on its blue.
TEST_F(ReporterSessionTest, TheCrashPageLayout)
{
    launchWithPage(30);
    CrashWidget *page = session->crashPage();
    const QPixmap picture = page->pictureLabel()->pixmap(Qt::ReturnByValue);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(640, 180));
    const QList<QToolButton *> buttons = page->menu()->toolBar()->actionButtons();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons.at(0)->text(), QStringLiteral("Save Report"));
    EXPECT_EQ(buttons.at(1)->text(), QStringLiteral("Restart"));
    EXPECT_EQ(buttons.at(2)->text(), QStringLiteral("Shutdown"));
    for (QToolButton *button : buttons)
        EXPECT_TRUE(button->isEnabled() && button->isVisible()) << qPrintable(button->text());
    EXPECT_FALSE(page->menu()->backButton()->isVisible());

    ReportWidget *form = page->reportWidget();
    EXPECT_EQ(form->versionDisplay()->text(), QStringLiteral("4.2.1 (Revision abc123)"));
    // Formatted with the system's locale here too, so the expected text fits whatever language the
    // test runs in.
    EXPECT_EQ(form->dateTimeDisplay()->text(), QLocale::system().toString(crashTime, QLocale::LongFormat));
    EXPECT_EQ(form->versionDisplay()->property("label_style").toInt(), 2);
    EXPECT_EQ(page->notificationArea()->textLabel()->text(), QStringLiteral("Auto-save and restart in 30 seconds"));

    // Gives the top edge in the page's coordinates; the compared widgets have different parents,
    // so their own y positions would not be comparable.
    const auto top = [page](QWidget *widget) { return widget->mapTo(page, QPoint(0, 0)).y(); };
    QFrame *line = nullptr;
    // Direct children only, so that horizontal lines inside the menu or the form are not taken for
    // the page's own separator.
    for (QFrame *frame : page->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly))
        if (frame->frameShape() == QFrame::HLine)
            line = frame;
    ASSERT_TRUE(line);
    EXPECT_LT(top(page->pictureLabel()), top(line));
    EXPECT_LT(top(line), top(page->menu()));
    EXPECT_LT(top(form), top(page->notificationArea()));
    // The buttons stand in a column left of the form.
    EXPECT_LT(top(buttons.at(0)), top(buttons.at(1)));
    EXPECT_LT(top(buttons.at(1)), top(buttons.at(2)));
    EXPECT_LT(buttons.at(0)->mapTo(page, QPoint()).x(), form->mapTo(page, QPoint()).x());

    const QImage grab = Grabs::image(session->mainWindow()->grab());
    Grabs::keep(grab, QStringLiteral("crash_page"));
    const QRect area(page->notificationArea()->mapTo(session->mainWindow(), QPoint()),
                     page->notificationArea()->size());
    // One pixel in from the corner lies on the background, clear of the text, so its colour is
    // that of the area itself.
    EXPECT_TRUE(Grabs::pixelIs(grab, area.topLeft() + QPoint(1, 1), QColor(32, 64, 128), QStringLiteral("crash_page")));

    session->cancelCountdown();
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->notificationArea()->isVisible());
    EXPECT_TRUE(session->doShutdown());
    const QImage switchOff = Grabs::image(session->mainWindow()->grab());
    Grabs::keep(switchOff, QStringLiteral("switch_off_page"));
    // The window's grab must equal that of the page alone, so the page fills the window with no
    // margin and nothing of the crash page shows.
    EXPECT_TRUE(
        Grabs::sameImage(switchOff, Grabs::image(session->shutdownPage()->grab()), QStringLiteral("switch_off_page")));
}

} // namespace
