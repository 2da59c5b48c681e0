/*
 * Gathers what a crash leaves behind, the dump's path, the time and the last output, into a
 * temporary file and hands the file's name to a reporter started as a process of its own. When
 * that file cannot be created or written, no reporter is started for the crash. A shutdown starts
 * the reporter with no file.
 */
#include "crash_monitor/ZentavoCrashMonitorApplication.h"

#include "crash_monitor/CrashInformation.h"
#include "crash_monitor/CrashReporter.h"
#include "processor_status/SharedClientInfo.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

ZentavoCrashMonitorApplication::ZentavoCrashMonitorApplication(int &argc, char **argv)
    : CrashReporterApplication(argc, argv)
{ }

QString ZentavoCrashMonitorApplication::reporterProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/corvane_crash_reporter");
}

bool ZentavoCrashMonitorApplication::initialise()
{
    m_clientInfo = sharedClientInfo();
    return m_clientInfo != nullptr;
}

void ZentavoCrashMonitorApplication::handleCrash()
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/corvane_crash_XXXXXX"));
    // Otherwise the destructor would delete the file on return, before the delayed reporter could
    // open it.
    file.setAutoRemove(false);
    if (!file.open()) {
        qDebug("Error: cannot create temporary file");
        return;
    }
    CrashInformation information;
    if (!dumpPath().isEmpty())
        information.dumpPath = QFileInfo(dumpPath()).absoluteFilePath();
    information.crashTime = crashTime();
    // Drained before the copy, because lines that the drain still brings in would be missing from
    // it.
    crashReporter()->drainOutput();
    information.outputLines = crashReporter()->outputLines();
    // Writes are buffered, so a full disk may show only at the flush.
    if (!writeCrashInformation(&file, information) || !file.flush()) {
        qDebug("Error: cannot write temporary file");
        file.remove();
        return;
    }
    file.close();
    startReporter({file.fileName()});
}

bool ZentavoCrashMonitorApplication::doShutdown()
{
    startReporter({});
    return true;
}

void ZentavoCrashMonitorApplication::startReporter(const QStringList &arguments)
{
    // The event loop keeps running meanwhile, so the output is still read and echoed.
    QTimer::singleShot(ReporterDelayMs, this, [arguments] {
        // The arguments are captured by copy, as this runs after the method has returned.
        if (!QProcess::startDetached(reporterProgram(), arguments))
            qDebug("Failed to start crash reporter");
    });
}
