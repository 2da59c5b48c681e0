/*
 * Takes a crash from the launch arguments to a saved package and a reboot, or to the switch-off
 * page. The launch reads the crash information into the report and then either shows the crash
 * page or, unattended, saves and restarts at once. On the crash page a countdown ends in the same
 * unattended save unless an event seen by the application-wide filter cancels it. The page's
 * signals, the countdown and the launch all end in the same few actions, which share the report,
 * the seconds left and the notification id. The temporary files are removed only after the last
 * chance to save.
 */
#include "crash_reporter/CrashReporterSession.h"

#include "appengine/notifications/NotificationController.h"
#include "crash_reporter/CrashReport.h"
#include "crash_reporter/CrashWidget.h"
#include "crash_reporter/ReportWidget.h"
#include "crash_reporter/ReporterServices.h"
#include "os/files/FileSystem.h"
#include "os/threads/ClockTimer.h"
#include "processor_status/SharedClientInfo.h"
#include "vortan_widgets/FullScreen.h"
#include "widgets/pages/ShutdownWidget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSettings>
#include <QStackedWidget>
#include <QTextEdit>
#include <QUuid>

#include <cstdio>
#include <cstring>

namespace {

// The field may be filled to its last byte with no terminating zero, so the search stops at N: a
// char[4] holding "abcd" gives four characters and nothing behind it is read.
template<size_t N> QString clientInfoText(const char (&field)[N])
{
    return QString::fromLocal8Bit(field, int(strnlen(field, N)));
}

// Reads the single byte at the field's offset inside the shared record, so the result lies between
// 0 and 255.
int clientProcessorType(const SharedClientInfo &info)
{
    return reinterpret_cast<const uint8_t *>(
        &info)[SharedClientInfo::ProcessorStatusOffset + offsetof(ProcessorStatus, productType)];
}

} // namespace

CrashReporterSession::CrashReporterSession(CrashReport &report, ReporterHardware &hardware, ReporterDialogs &dialogs,
                                           WaitClock &clock)
    : m_report(report),
      m_hardware(hardware),
      m_dialogs(dialogs),
      m_mainWindow(std::make_unique<QStackedWidget>()),
      m_countdownTimer(new ClockTimer(clock, this)),
      m_watchdogTimer(new ClockTimer(clock, this)),
      m_autoSaveId(QUuid::createUuid())
{
    // The stacked widget becomes the parent of the page and deletes it. As the first page added it
    // is also the current one until another is chosen.
    m_shutdownPage = new ShutdownWidget(nullptr, [this] { return m_hardware.reboot(); });
    m_mainWindow->addWidget(m_shutdownPage);
    // Without tracking, the window would get mouse moves only while a button is held down.
    m_mainWindow->setMouseTracking(true);
    setFullScreen(*m_mainWindow);
    m_countdownTimer->setInterval(CountdownStepMs);
    m_countdownTimer->setTimerType(Qt::CoarseTimer);
    connect(m_countdownTimer, &ClockTimer::timeout, this, &CrashReporterSession::countdownStep);
    m_watchdogTimer->setInterval(WatchdogTickleMs);
    m_watchdogTimer->setTimerType(Qt::CoarseTimer);
    connect(m_watchdogTimer, &ClockTimer::timeout, this, [this] { m_hardware.tickleWatchdog(); });
    // On the application object the filter sees the events of all widgets, so a key typed into the
    // comments editor cancels the countdown too.
    qApp->installEventFilter(this);
}

// The window is a member and outlives this body, so a crash page is still there and listening when
// the notification is removed.
CrashReporterSession::~CrashReporterSession()
{
    qApp->removeEventFilter(this);
    NotificationController::remove(m_autoSaveId);
}

// The first tickle comes one interval after the start, at 30 s of the 60 s allowed. Tickles depend
// on the main thread's event loop: code that blocks it for too long lets the watchdog run out.
void CrashReporterSession::startWatchdog()
{
    m_hardware.setWatchdogEnabled(true);
    m_hardware.setWatchdogTimeout(WatchdogTimeoutSeconds);
    m_watchdogTimer->start();
}

void CrashReporterSession::launch(const QStringList &arguments)
{
    std::printf("connected\n");
    // Standard output is buffered when it goes to a pipe, so without the flush a reader could wait
    // long for the line.
    std::fflush(stdout);
    if (const SharedClientInfo *info = m_report.clientInfo())
        m_shutdownPage->setProcessorType(clientProcessorType(*info));
    // The first argument is the program itself; with no second one there is no crash to report.
    if (arguments.size() < 2) {
        doShutdown();
        return;
    }
    QFile file(arguments.at(1));
    if (file.open(QIODevice::ReadOnly)) {
        CrashInformation information;
        // A damaged file gives what was read before the fault; the report is shown all the same.
        if (!readCrashInformation(&file, information))
            qDebug("Error: the crash information file is damaged");
        m_report.setCrashInformation(information);
        file.close();
    }
    // The file is deleted whether or not it could be opened or read in full, and the report is
    // shown in each case.
    QFile::remove(arguments.at(1));
    showReport();
}

void CrashReporterSession::showReport()
{
    // This flag is what askToSave() looks at before a restart or a shutdown.
    m_report.setUnsavedReport(true);
    m_report.createProjectSnapshot();
    // setPath() affects only QSettings objects made afterwards, so it comes before the page and
    // its dialogs.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       m_hardware.systemPartitionPath() + QStringLiteral("/.reporter_config"));
    const SharedClientInfo *info = m_report.clientInfo();
    if (info && info->showCrashDialog) {
        m_crashPage = new CrashWidget(m_autoSaveId);
        m_crashPage->setPlatformPicture(clientProcessorType(*info));
        m_crashPage->setCrashTime(m_report.crashTime());
        m_crashPage->setVersion(info->softwareVersion.toString(false), clientInfoText(info->buildRevision));
        connect(m_crashPage, &CrashWidget::saveTriggered, this, &CrashReporterSession::doSave);
        connect(m_crashPage, &CrashWidget::restartTriggered, this, &CrashReporterSession::doRestart);
        connect(m_crashPage, &CrashWidget::shutdownTriggered, this, &CrashReporterSession::doShutdown);
        // The report follows each edit, so a save started by the countdown also holds the comments
        // typed so far.
        connect(m_crashPage->reportWidget()->commentsEdit(), &QTextEdit::textChanged, this,
                [this] { m_report.setComments(m_crashPage->reportWidget()->commentsEdit()->toPlainText()); });
        m_mainWindow->addWidget(m_crashPage);
        m_mainWindow->setCurrentWidget(m_crashPage);
        // A time-out of 0 means no countdown: the page waits for the user. With 30, the
        // notification starts at 30 and the thirtieth step saves and restarts.
        if (info->crashRestartTimeout != 0) {
            m_anchorSet = false;
            m_countdownTimer->start();
            m_secondsLeft = info->crashRestartTimeout;
            updateAutoSaveNotification();
        }
    } else {
        // Also taken when there is no client information; the save then fails at once and the unit
        // restarts all the same.
        doAutoSave();
        restart(false);
    }
    m_mainWindow->raise();
    m_mainWindow->show();
}

void CrashReporterSession::updateAutoSaveNotification()
{
    if (m_secondsLeft == 0) {
        NotificationController::remove(m_autoSaveId);
        return;
    }
    Notification notification;
    const uint32_t seconds = m_secondsLeft;
    // The number is captured by value, so a text asked for later still shows the second it was
    // posted for. Posting under the one id lets the crash page recognise it.
    notification.text = [seconds] {
        return QCoreApplication::translate("ZentavoCrashReporterApplication", "Auto-save and restart in %1 seconds")
            .arg(seconds);
    };
    NotificationController::post(notification, m_autoSaveId);
}

void CrashReporterSession::countdownStep()
{
    // The count is unsigned: taking one from 0 would wrap round to 4294967295 and the restart
    // would not come.
    if (m_secondsLeft > 0)
        --m_secondsLeft;
    updateAutoSaveNotification();
    if (m_secondsLeft != 0)
        return;
    // Stopped before the save: a further tick would find 0 again and start a second save and
    // restart.
    m_countdownTimer->stop();
    // Nobody cancelled: nobody is there to answer a question either.
    doAutoSave();
    restart(false);
}

bool CrashReporterSession::countdownRunning() const
{
    return m_countdownTimer->isActive();
}

void CrashReporterSession::cancelCountdown()
{
    if (!m_countdownTimer->isActive())
        return;
    m_countdownTimer->stop();
    // Zero makes the update below remove the notification instead of posting it.
    m_secondsLeft = 0;
    updateAutoSaveNotification();
}

// Only watches: the base class returns false, so the key or click that cancels the countdown still
// reaches its widget.
bool CrashReporterSession::eventFilter(QObject *watched, QEvent *event)
{
    if (m_countdownTimer->isActive()) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            cancelCountdown();
            break;
        case QEvent::MouseMove: {
            // Screen coordinates, because the events come from different widgets, each with its
            // own origin.
            const QPoint position = static_cast<QMouseEvent *>(event)->screenPos().toPoint();
            // The first move only sets the anchor, which then stays, so a slow drift adds up. From
            // (100, 100), a move to (105, 104) is 9 and keeps the countdown; (105, 105) is 10 and
            // cancels it.
            if (!m_anchorSet) {
                m_anchorSet = true;
                m_anchor = position;
            } else if ((position - m_anchor).manhattanLength() > CancelDistance) {
                cancelCountdown();
            }
            break;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Depends on the crash time alone, so every save of the same report proposes the same name.
QString CrashReporterSession::proposedFileName() const
{
    QString name = QStringLiteral("crash_report_") + m_report.crashTime().toString(QLatin1String(TimeFormat)) +
        QStringLiteral(".cdp");
    return sanitiseFileName(name);
}

// A yes takes the automatic save with its fixed folder, not the file dialog. Its result is not
// looked at: the restart or shutdown goes on either way.
void CrashReporterSession::askToSave()
{
    if (!m_report.unsavedReport())
        return;
    if (m_dialogs.question(m_crashPage, tr("Crash report is not saved"),
                           tr("Do you want to save the crash report on the processor?")))
        doAutoSave();
}

// The comments editor grabs the keyboard when it is built, and while it does no other widget gets
// keys; the file dialog could not be typed into. Without a crash page there is nothing to release.
void CrashReporterSession::releaseKeyboard()
{
    if (m_crashPage)
        m_crashPage->reportWidget()->commentsEdit()->releaseKeyboard();
}

bool CrashReporterSession::doAutoSave()
{
    const SharedClientInfo *info = m_report.clientInfo();
    if (!info)
        return false;
    const QString folder = clientInfoText(info->crashDumpDirectory);
    // A record that the application never filled (one of another key, or left by another unit)
    // names no folder: the package would land in the file system's root, without the program's
    // name, version or project.
    if (!QDir::isAbsolutePath(folder)) {
        qDebug("There was a problem auto-saving the crash report: the crash client information names no "
               "crash-dump folder");
        return false;
    }
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + proposedFileName();
    const bool built = m_report.createReportPackage(path);
    if (!built)
        qDebug("There was a problem auto-saving the crash report");
    // Measured after the package is written, so its own size counts, and also after a failed
    // build, which may have left a partial file. With 99 KiB free the file is deleted and the save
    // counts as failed; with 100 it stays.
    if (m_hardware.freeDiskSpaceKiB(folder) < MinimumFreeKiB) {
        qDebug("Not enough space on device for normal function, removing dump");
        QFile::remove(path);
        return false;
    }
    if (built) {
        // Opening for writing is enough to create the empty marker. It goes beside a package that
        // was built and kept, and failing to create it does not change the result.
        QFile marker(folder + QStringLiteral("/.unclean_exit"));
        if (!marker.open(QIODevice::WriteOnly))
            qDebug("Error: cannot create the unclean-exit marker");
    }
    return built;
}

bool CrashReporterSession::doSave()
{
    const QString proposed = proposedFileName();
    releaseKeyboard();
    const QString target =
        m_dialogs.getSaveFileName(m_crashPage, tr("Save crash report"), tr("Crash reports"), QStringLiteral("cdp"),
                                  proposed, QStringLiteral("File/LastSavePath"));
    // An empty name means that the user cancelled: false, but no error message.
    if (target.isEmpty())
        return false;
    const bool built = m_report.createReportPackage(target);
    if (!built)
        m_dialogs.critical(m_crashPage, tr("Error"), tr("There was a problem saving the crash report."));
    return built;
}

bool CrashReporterSession::doSend()
{
    const QString path =
        QDir::toNativeSeparators(QDir::tempPath()) + QDir::separator() + QStringLiteral("crash_log.cdp");
    const bool built = m_report.createReportPackage(path);
    if (built)
        QFile::remove(path);
    else
        m_dialogs.critical(m_crashPage, tr("Error"),
                           tr("There was a problem creating a crash report package to attach to the email."));
    return built;
}

// The question has to come before the clean-up, because a package saved on a yes needs the project
// snapshot that the clean-up removes.
void CrashReporterSession::restart(bool askFirst)
{
    if (askFirst)
        askToSave();
    m_report.removeTemporaryFiles();
    m_hardware.reboot();
}

bool CrashReporterSession::doRestart()
{
    restart(true);
    return true;
}

// Keeps the same order as restart(): ask, clean up, then the hardware. It works without a crash
// page too, as when the launch got no file. It returns true even if the save failed.
bool CrashReporterSession::doShutdown()
{
    askToSave();
    m_report.removeTemporaryFiles();
    m_hardware.prepareShutdown();
    m_mainWindow->setCurrentWidget(m_shutdownPage);
    m_mainWindow->raise();
    m_mainWindow->show();
    return true;
}

bool CrashReporterSession::doExit()
{
    return doShutdown();
}
