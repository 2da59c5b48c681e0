/*
 * Passes the report's data calls on to a CrashReport that exists from construction, and the user's
 * actions to a CrashReporterSession that exists from start() on. start() blocks while it waits for
 * the coprocessor link, builds the session on the report, the hardware and the dialogs, and ends
 * by posting an event to the application itself. That event is delivered once exec() runs the
 * event loop, and its handling hands the command-line arguments to the session.
 */
#include "crash_reporter/ZentavoCrashReporterApplication.h"

#include "crash_reporter/CrashReport.h"
#include "crash_reporter/CrashReporterSession.h"
#include "crash_reporter/ReporterServices.h"
#include "os/threads/WaitClock.h"
#include "processor_status/SharedClientInfo.h"
#include "vortan_core/Log.h"
#include "vortan_widgets/FullScreen.h"
#include "widgets/file_browser/RemovableMedia.h"
#include "widgets/main_window/E2eWidgetMap.h"
#include "widgets/style/ZentavoStyle.h"

#include <QEvent>
#include <QStackedWidget>
#include <QThread>

namespace {

// The launch event's type, registered once for the process.
QEvent::Type launchEventType()
{
    // registerEventType() gives out a new number at each call; the static keeps one, so that the
    // posted event and the test in event() agree.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// 30 polls of 100 ms bound the wait in start() to about three seconds.
constexpr int LinkPolls = 30;
constexpr int LinkPollMs = 100;

} // namespace

ZentavoCrashReporterApplication::ZentavoCrashReporterApplication(int &argc, char **argv)
    : QApplication(argc, argv), m_report(std::make_unique<CrashReport>([] { return sharedClientInfo(); }))
{ }

ZentavoCrashReporterApplication::~ZentavoCrashReporterApplication()
{
    // The watcher runs only after start(), so an application destroyed without it has nothing to
    // stop.
    if (m_diskWatcherStarted)
        stopRemovableMedia();
    // The session was built on the report, so it goes first, while the report, the hardware and
    // the dialogs still exist.
    m_session.reset();
    m_report.reset();
}

void ZentavoCrashReporterApplication::start()
{
    m_hardware = unitReporterHardware();
    m_dialogs = widgetReporterDialogs();
    m_hardware->startCoprocessorLink();
    int polls = 0;
    // The link is asked before the count, so a link that is already up costs no poll; otherwise
    // the loop sleeps 30 times at most.
    while (!m_hardware->coprocessorLinkUp() && polls++ < LinkPolls)
        QThread::msleep(LinkPollMs);
    // A missing link is logged and start-up goes on, so the report can still be shown.
    if (!m_hardware->coprocessorLinkUp())
        debugPrintf("Failed to connect to Trevok\n");
    QThread::msleep(LinkPollMs);
    m_session = std::make_unique<CrashReporterSession>(*m_report, *m_hardware, *m_dialogs, systemWaitClock());
    m_session->startWatchdog();

    setOrganizationName(QStringLiteral("RezoziDezinology"));
    setOrganizationDomain(QStringLiteral("rezozidezinology.com"));
    setApplicationName(QStringLiteral("CrashReporter"));
    setStyle(ZentavoStyle::instance());
    setPalette(ZentavoStyle::instance()->standardPalette());

    startRemovableMedia();
    m_diskWatcherStarted = true;
    // The window belongs to the session, which must therefore exist by now.
    setFullScreen(*m_session->mainWindow());
    // The map of its windows for the end-to-end tests that drive the reporter with real input.
    E2eWidgetMap::startFromEnvironment(this);
    // The event queue takes ownership of the event and deletes it after delivery.
    postEvent(this, new QEvent(launchEventType()));
}

bool ZentavoCrashReporterApplication::event(QEvent *event)
{
    if (event->type() == launchEventType() && m_session) {
        m_session->launch(arguments());
        return true;
    }
    return QApplication::event(event);
}

void ZentavoCrashReporterApplication::setCrashInformation(const CrashInformation &information)
{
    m_report->setCrashInformation(information);
}

void ZentavoCrashReporterApplication::setComments(const QString &comments)
{
    m_report->setComments(comments);
}

void ZentavoCrashReporterApplication::setUnsavedReport(bool unsaved)
{
    m_report->setUnsavedReport(unsaved);
}

bool ZentavoCrashReporterApplication::unsavedReport() const
{
    return m_report->unsavedReport();
}

QString ZentavoCrashReporterApplication::dumpPath() const
{
    return m_report->dumpPath();
}

QDateTime ZentavoCrashReporterApplication::crashTime() const
{
    return m_report->crashTime();
}

QList<QString> ZentavoCrashReporterApplication::outputLines() const
{
    return m_report->outputLines();
}

QString ZentavoCrashReporterApplication::projectSnapshotPath() const
{
    return m_report->projectSnapshotPath();
}

void ZentavoCrashReporterApplication::createProjectSnapshot()
{
    m_report->createProjectSnapshot();
}

bool ZentavoCrashReporterApplication::createReportPackage(const QString &targetPath)
{
    return m_report->createReportPackage(targetPath);
}

// Before start() there is no session: the actions do nothing.
bool ZentavoCrashReporterApplication::doSend()
{
    return m_session && m_session->doSend();
}

bool ZentavoCrashReporterApplication::doSave()
{
    return m_session && m_session->doSave();
}

bool ZentavoCrashReporterApplication::doAutoSave()
{
    return m_session && m_session->doAutoSave();
}

bool ZentavoCrashReporterApplication::doRestart()
{
    return m_session && m_session->doRestart();
}

bool ZentavoCrashReporterApplication::doShutdown()
{
    return m_session && m_session->doShutdown();
}

bool ZentavoCrashReporterApplication::doExit()
{
    return m_session && m_session->doExit();
}
