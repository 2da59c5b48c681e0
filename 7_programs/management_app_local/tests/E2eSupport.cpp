/*
 * Runs programs as child processes and turns their log output and /proc entries into answers a
 * test can check. ReadProcess gathers merged output in one growing buffer, and the waits search
 * that whole buffer while draining the pipe. UnitProgram builds on it: a UnitFolder supplies the
 * root, settings and temporary folder, unitEnvironment points the program at them, and the
 * constructor launches it at once, so started() has to be checked before any wait. The free
 * functions look at the process from outside, prepare files before its first start, or pick the
 * teardown steps out of its finished log.
 */
#include "management_app_local/tests/E2eSupport.h"

#include "hardware_simulation/Faults.h"
#include "hardware_simulation/Mounts.h"
#include "zentavo_session_data/ProcessorPropertiesLegacyFormat.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace e2e {

// Signal 0 delivers nothing and only checks the target. A failure other than ESRCH, such as EPERM
// for another user's process, still means that the process exists. Zero and negative ids are
// refused first, because kill would take them as process groups.
bool processExists(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
}

// Joins two views of the process by socket inode: its descriptors tell which sockets it holds, the
// TCP table which of them listen. Only the IPv4 table is read, so a socket listed only in tcp6 is
// not found. An unreadable table gives an empty set.
std::set<uint16_t> listeningPorts(qint64 pid)
{
    std::set<QString> inodes;
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    // Socket descriptors are links to names such as "socket:[4567]" that are no real files;
    // without QDir::System the listing would drop them as broken links.
    for (const QString &entry : descriptors.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QString target = QFile::symLinkTarget(descriptors.filePath(entry));
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("socket:\\[(\\d+)\\]")).match(target);
        if (match.hasMatch())
            inodes.insert(match.captured(1));
    }
    std::set<uint16_t> ports;
    // The process's own table: it may live in another network namespace than the test.
    QFile table(QStringLiteral("/proc/%1/net/tcp").arg(pid));
    if (!table.open(QIODevice::ReadOnly))
        return ports;
    // The first line holds the column titles.
    table.readLine();
    while (!table.atEnd()) {
        // The columns are padded with runs of spaces, which simplified() reduces to one so that
        // the field numbers hold. A local address of 0100007F:1F90 gives the part after the colon,
        // hexadecimal 1F90, thus port 8080.
        const QStringList fields = QString::fromLatin1(table.readLine()).simplified().split(QLatin1Char(' '));
        // local address, remote address, state (0A: listening), ..., inode at field 9.
        if (fields.size() > 9 && fields[3] == QLatin1String("0A") && inodes.count(fields[9]))
            ports.insert(uint16_t(fields[1].section(QLatin1Char(':'), 1).toUInt(nullptr, 16)));
    }
    return ports;
}

void preparePackageFiles(const QString &root)
{
    // The folder is made first, since QFile creates no missing folders.
    const QString phyFirmware = root + QStringLiteral("/usr/local/fw/88X3220-FW.hdr");
    QDir().mkpath(QFileInfo(phyFirmware).absolutePath());
    QFile phy(phyFirmware);
    if (phy.open(QIODevice::WriteOnly))
        phy.write(QByteArray(64, '\x5A'));
}

void seedAutoLoadCountdown(const QString &root, quint32 seconds)
{
    // The simulated storage as the unit makes it at its start; "/data" is "/dev/sda2" mounted.
    Simulation::Faults faults;
    const Simulation::Mounts mounts(root, faults);
    ProcessorPropertiesRecord record;
    record.data.autoLoadTimeoutSecs = seconds;
    ProcessorPropertiesLegacyFormat::write(
        mounts.devicePath(QStringLiteral("/dev/sda2")) + QStringLiteral("/.processor_properties"), record);
}

ReadProcess::ReadProcess()
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

ReadProcess::~ReadProcess()
{
    if (running()) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool ReadProcess::start(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                        const QString &workingDirectory)
{
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(workingDirectory);
    m_process.start(program, arguments);
    return m_process.waitForStarted(10000);
}

void ReadProcess::readAvailable()
{
    m_output += QString::fromLocal8Bit(m_process.readAll());
}

// Searches everything written since the start, so a line logged before the call matches at once,
// and a second wait for the same pattern returns the same first match.
QRegularExpressionMatch ReadProcess::waitForMatch(const QRegularExpression &pattern, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Reading comes before the check for the end, so the last output of a process that has
        // just ended is still searched.
        readAvailable();
        QRegularExpressionMatch match = pattern.match(m_output);
        if (match.hasMatch())
            return match;
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0 || !running())
            return QRegularExpressionMatch();
        // Waits in slices of at most a second; the wait also lets QProcess notice that the process
        // ended, which running() depends on.
        m_process.waitForReadyRead(int(std::min<qint64>(left, 1000)));
    }
}

bool ReadProcess::waitForText(const QString &text, int timeoutMs)
{
    return waitForMatch(QRegularExpression(QRegularExpression::escape(text)), timeoutMs).hasMatch();
}

// The signal goes to this one process, not to its group. A process that has already ended counts
// as success and is sent nothing.
bool ReadProcess::signalAndWait(int signal, int timeoutMs)
{
    if (!running())
        return true;
    ::kill(pid_t(m_process.processId()), signal);
    const bool ended = m_process.waitForFinished(timeoutMs);
    readAvailable();
    return ended;
}

QString ReadProcess::output()
{
    readAvailable();
    return m_output;
}

UnitFolder::UnitFolder()
{
    preparePackageFiles(root());
}

UnitProgram::UnitProgram(const UnitFolder &folder, int productType, const std::map<QString, QString> &extra)
{
    start(folder, productType, extra);
}

UnitProgram::UnitProgram(int productType, const std::map<QString, QString> &extra)
    : m_ownFolder(std::make_unique<UnitFolder>())
{
    start(*m_ownFolder, productType, extra);
}

QProcessEnvironment unitEnvironment(const UnitFolder &folder, int productType, const std::map<QString, QString> &extra)
{
    // Starts from the test's own environment; the extra entries go in last, so they can replace
    // any value set here.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVANE_SIMULATED_UNIT"), QString::number(productType));
    environment.insert(QStringLiteral("CORVANE_SIMULATED_ROOT"), folder.root());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path() + QStringLiteral("/config"));
    // The unit's temporary folder is its own, as scripts/run-unit gives it one: the key file of its
    // crash client information is then no other program's.
    QDir().mkpath(folder.path() + QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("TMPDIR"), folder.path() + QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const auto &entry : extra)
        environment.insert(entry.first, entry.second);
    return environment;
}

void UnitProgram::start(const UnitFolder &folder, int productType, const std::map<QString, QString> &extra)
{
    m_started =
        ReadProcess::start(QStringLiteral(CORVANE_APP), {}, unitEnvironment(folder, productType, extra), folder.path());
}

// The time limit covers both waits together, as the timer starts before the log line is awaited. A
// process that ends meanwhile gives 0, even if its port was already logged.
uint16_t UnitProgram::waitForManagementPort(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    const QRegularExpressionMatch match =
        waitForMatch(QRegularExpression(QStringLiteral("Management clients connect on TCP port (\\d+)")), timeoutMs);
    if (!match.hasMatch())
        return 0;
    const auto port = uint16_t(match.captured(1).toUInt());
    // The line comes as the socket listens; the descriptor table shows it at once.
    while (running() && !listeningPorts(process().processId()).count(port)) {
        if (timer.elapsed() > timeoutMs)
            return 0;
        // Serves as the pause between two looks at the descriptor table and keeps the process
        // state current, so the loop also ends when the program does.
        process().waitForReadyRead(50);
    }
    return running() ? port : 0;
}

// Repeated steps are kept, so a step that ran twice shows up when a test compares the whole list.
QStringList shutdownSteps(const QString &output)
{
    QStringList steps;
    QRegularExpressionMatchIterator lines =
        QRegularExpression(QStringLiteral("Shutdown: ([^\\n]+)")).globalMatch(output);
    while (lines.hasNext())
        steps << lines.next().captured(1).trimmed();
    return steps;
}

// The paths begin with the folder as it was passed in and come in no sorted order.
QStringList filesUnder(const QString &folder, const QString &nameFilter)
{
    QStringList found;
    QDirIterator files(folder, {nameFilter}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        found << files.next();
    return found;
}

} // namespace e2e
