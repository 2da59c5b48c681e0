/*
 * Drives the monitor by events it receives itself: the constructor posts a launch event, so the
 * target starts once the event loop runs and exit has a loop to end. The base initialise returns
 * false, which ends the loop with -1, so a subclass must override it to keep monitoring.
 */
#include "crash_monitor/CrashReporterApplication.h"

#include "crash_monitor/CrashEvents.h"
#include "crash_monitor/CrashReporter.h"

#include <QDebug>
#include <QFile>

CrashReporterApplication::CrashReporterApplication(int &argc, char **argv) : QCoreApplication(argc, argv)
{
    CrashEvents::registerCrashEventTypes();
    m_reporter = new CrashReporter(this);
    postEvent(this, new ApplicationLaunchedEvent);
}

CrashReporterApplication::~CrashReporterApplication()
{
    if (!m_dumpPath.isEmpty())
        QFile::remove(m_dumpPath);
    delete m_reporter;
}

bool CrashReporterApplication::initialise()
{
    return false;
}

void CrashReporterApplication::handleCrash()
{
    // The result of the save is not looked at, so a failed save does not hold back the restart.
    doAutoSave();
    doRestart();
}

bool CrashReporterApplication::event(QEvent *event)
{
    if (event->type() == CrashEvents::applicationLaunchedType()) {
        launch();
        return true;
    }
    if (event->type() == CrashEvents::crashDumpType()) {
        m_dumpPath = static_cast<CrashDumpEvent *>(event)->dumpPath();
        m_crashTime = QDateTime::currentDateTime();
        handleCrash();
        return true;
    }
    if (event->type() == CrashEvents::safeShutdownType()) {
        doShutdown();
        return true;
    }
    return QCoreApplication::event(event);
}

void CrashReporterApplication::launch()
{
    QStringList arguments = QCoreApplication::arguments();
    // Drops the monitor's own name: "monitor app -x" leaves "app" as the program and "-x" as its
    // argument.
    if (!arguments.isEmpty())
        arguments.removeFirst();
    if (arguments.isEmpty()) {
        qDebug("No target specified");
        exit(-1);
        return;
    }
    const QString program = arguments.takeFirst();
    if (!m_reporter->start(program, arguments)) {
        qDebug("Failed to initialise crash reporter");
        exit(-1);
        return;
    }
    // Runs after the target has started, so an override can already reach its process.
    if (!initialise()) {
        qDebug("Failed to initialise crash monitor application");
        exit(-1);
    }
}
