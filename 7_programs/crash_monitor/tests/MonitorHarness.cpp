/*
 * Sets up one run of the crash monitor in folders of its own and gathers what it leaves there. The
 * constructor copies the programs and prepares the environment, and start() launches the monitor,
 * directly or through startChild(). The fake reporter's results come back as files in m_bin that
 * are read anew at each call, so a test first waits for the reporter starts it expects.
 */
#include "MonitorHarness.h"

#include "crash_monitor/CrashInformation.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <unistd.h>

MonitorHarness::MonitorHarness()
{
    const QString program = m_bin.filePath(QStringLiteral("corvane-crash-monitor"));
    const QString reporter = m_bin.filePath(QStringLiteral("corvane_crash_reporter"));
    // Each step runs only when those before it succeeded, so a single failure leaves m_ready
    // false.
    m_ready = m_bin.isValid() && m_tmp.isValid() && QFile::copy(QStringLiteral(CRASH_MONITOR_PROGRAM), program) &&
        QFile::copy(QStringLiteral(FAKE_REPORTER), reporter) &&
        QFile::setPermissions(reporter, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), m_tmp.path());
    m_monitor.setProcessEnvironment(environment);
    m_monitor.setProcessChannelMode(QProcess::MergedChannels);
}

MonitorHarness::~MonitorHarness()
{
    // The monitor has to be gone before the dumps and, after this body, the temporary folders are
    // removed.
    if (m_monitor.state() != QProcess::NotRunning) {
        m_monitor.kill();
        m_monitor.waitForFinished(30000);
    }
    for (const QString &dump : m_dumps)
        QFile::remove(dump);
}

void MonitorHarness::start(const QStringList &arguments)
{
    const QString program = m_bin.filePath(QStringLiteral("corvane-crash-monitor"));
    // As root the shared memory of the key gets a namespace of its own; otherwise the key file in
    // the own TMPDIR keeps it apart.
    if (geteuid() == 0)
        m_monitor.start(QStringLiteral("unshare"), QStringList{QStringLiteral("--ipc"), program} + arguments);
    else
        m_monitor.start(program, arguments);
    m_monitor.waitForStarted(30000);
}

void MonitorHarness::startChild(const QStringList &childArguments)
{
    start(QStringList{QStringLiteral(CRASH_MONITOR_CHILD)} + childArguments);
}

namespace {

QStringList linesOf(const QString &path)
{
    // A file that cannot be opened counts as no lines, which is the state before the first
    // reporter start. Empty parts are skipped so that the final newline does not count as a start:
    // "0\n1 /a\n" gives two lines.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

bool MonitorHarness::waitForReporterStarts(int count, int timeoutMs)
{
    // Keeps the event loop running between checks. More starts than asked for also end the wait,
    // as several may come between two checks.
    return QTest::qWaitFor([&] { return reporterArguments().size() >= count; }, timeoutMs);
}

QStringList MonitorHarness::reporterArguments() const
{
    return linesOf(m_bin.filePath(QStringLiteral("reporter_arguments")));
}

QStringList MonitorHarness::keptInformationFiles() const
{
    QStringList files = QDir(m_bin.path()).entryList({QStringLiteral("information_*")}, QDir::Files, QDir::Name);
    for (QString &file : files)
        file = m_bin.filePath(file);
    return files;
}

QList<qint64> MonitorHarness::reporterStartTimes() const
{
    QList<qint64> times;
    for (const QString &line : linesOf(m_bin.filePath(QStringLiteral("reporter_started"))))
        times << line.toLongLong();
    return times;
}

QString MonitorHarness::output()
{
    // readAll() hands out each byte once, so the pieces are gathered here. Decoding the whole
    // buffer each time keeps a character intact that was split between two reads.
    m_output += m_monitor.readAll();
    return QString::fromLocal8Bit(m_output);
}

bool readInformationFile(const QString &path, CrashInformation &information)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && readCrashInformation(&file, information);
}
