/*
 * Sets up the surroundings of a long end-to-end run and drives its processes: a private network of
 * veth pairs, a panel simulator on the pairs' card ends, and the tested program on a temporary
 * storage folder. The network has to exist before either process starts, because a child gets its
 * namespaces at the fork. Both are handled with blocking, time-limited waits: the simulator takes
 * a line of text and answers with lines, the program is watched through its merged output, its
 * listening port and its /proc entry. The last function sifts that output for errors.
 */
#include "management_app_local/tests/E2eSoakSupport.h"

#include "fixture_library/tests/PackBuilder.h"
#include "testing/NetworkCarrier.h"

#include "os/net/Socket.h"
#include "os/net/SocketAddress.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace soak_e2e {

namespace {

// Port 0 gives "nerin0.tAdirect", port 1 "nerin0.tBdirect"; the letter is plain character
// arithmetic, so ports count from 0 and stay below 26.
QString unitInterface(int port)
{
    return QStringLiteral("nerin0.t%1direct").arg(QChar(char('A' + port)));
}

// A built-in fixture pack with the demo walls' panel type ("0ca10101"), whose one read-write
// parameter 700 the unit reads from the cards and lets a client write.
bool writeWallPack(const QString &bundlePath, const QString &workFolder)
{
    // The last argument holds the leading digits of the panel type: 0x0ca1, then 01 and 01, read
    // together as "0ca10101".
    const FixTemplateKey key(0x01, 0x01, 0x0ca1);
    FixturePack pack = pack_test::packRecord();
    pack.id =
        FixturePack::Id(QUuid(QStringLiteral("{3c9e5a1b-7f24-4d6e-9a83-5b0c2d4e6f71}")), SoftwareVersion(1, 0, 0), 1);
    pack.name = QStringLiteral("Demo wall panels");
    // The entries the helper's record brings along are dropped, so the manifest names just the one
    // definition file that is written below.
    pack.fixtures.clear();
    pack.files.clear();
    FixturePack::FixtureEntry entry;
    entry.key = key;
    entry.name = QStringLiteral("Demo panel");
    entry.toolVersion = SoftwareVersion(2, 0, 0);
    entry.revision = 7;
    pack.fixtures[key] = entry;
    pack.files.insert(pack_test::definitionFile(key));
    pack.manufacturers.clear();
    pack.manufacturers.insert(ManufacturerNames::value_type(key.manufacturerId, QStringLiteral("Corvane")));

    FixtureTemplate panel = pack_test::panelTemplate(key, entry.name);
    panel.addParameter(Parameter::define(PID(700, 0), 2, Parameter::Access::ReadWrite, Parameter::Type::ByteArray,
                                         Parameter::Unit::Dimensionless, Parameter::Cacheable, Parameter::Scope::All),
                       false);
    const QDir source(workFolder);
    QDir().mkpath(source.path());
    const bool written =
        pack_test::saveXml(FixturePackStreamer(), source.filePath(QStringLiteral("manifest.xml")), pack) &&
        pack_test::saveXml(ManufacturersXmlStreamer(), source.filePath(QStringLiteral("manufacturers.xml")),
                           pack.manufacturers) &&
        pack_test::writeBytes(source.filePath(QStringLiteral("revision_log.xml")), "<RevisionLog/>\n") &&
        pack_test::saveXml(FixtureTemplateStreamer(),
                           source.filePath(fixTemplateFileName(key, FileType::FixtureDefinition)), panel);
    // An empty archive stands for failure from here on, whether a source file could not be written
    // or the packing itself gave nothing.
    const QByteArray archive = written ? pack_test::archiveOf(source.path(), FileArchive::TarGzip) : QByteArray();
    // The bundle is the header followed directly by the archive; the header carries the same pack
    // id as the manifest inside.
    return !archive.isEmpty() && pack_test::writeBytes(bundlePath, pack_test::bundleHeader(1, pack.id) + archive);
}

} // namespace

// Runs in the child between fork and exec. The death signal set here outlasts the exec of an
// ordinary program, so it still applies to the simulator or the unit's program that takes the
// child's place.
void SoakChildProcess::setupChildProcess()
{
    // Tied to the thread that forks, the main thread, which lives as long as the test process.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// Goes by the number of pairs that were really added, so it also cleans up after a create() that
// stopped half way; results are ignored, as nothing could act on them.
SoakNetwork::~SoakNetwork()
{
    // Deleting one end of a veth pair deletes both.
    for (int port = 0; port < m_ports; ++port)
        ip({QStringLiteral("link"), QStringLiteral("del"), unitInterface(port)});
}

// Fails alike when the tool cannot be started, runs longer than 10 s, crashes or returns a
// non-zero code; the error then holds the command line and what the tool wrote to its standard
// error.
bool SoakNetwork::ip(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ip"), arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QStringLiteral("ip %1: %2")
                      .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

// Needs root, and must run before the simulator and the program are started, since children
// inherit the namespaces of the thread that forks them. The mounts are made private before sysfs
// and tmpfs are mounted; otherwise those two could spread to the host's own mount tree.
bool SoakNetwork::create(int ports)
{
    // sysfs and /run anew, so that the interface table and `ip` see only this namespace.
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("sysfs", "/sys", "sysfs", 0, nullptr) != 0 || mount("tmpfs", "/run", "tmpfs", 0, nullptr) != 0) {
        m_error = QStringLiteral("namespace: ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    if (!ip({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}))
        return false;
    for (int port = 0; port < ports; ++port) {
        const QString card = QStringLiteral("card%1").arg(port);
        if (!ip({QStringLiteral("link"), QStringLiteral("add"), unitInterface(port), QStringLiteral("type"),
                 QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), card}))
            return false;
        // Counted as soon as the pair exists, before the steps that may still fail, so that the
        // destructor removes this pair too.
        m_ports = port + 1;
        // A veth end has a carrier only while its peer is up as well. The card's end therefore
        // comes up first, and the wait inside setUnitLink() can succeed; the card's end is tested
        // after that.
        if (!ip({QStringLiteral("link"), QStringLiteral("set"), card, QStringLiteral("up")}) ||
            !setUnitLink(port, true))
            return false;
        if (!interfaceTransmits({}, card)) {
            m_error = card + QStringLiteral(" never carried frames");
            return false;
        }
    }
    return true;
}

QStringList SoakNetwork::cardInterfaces() const
{
    QStringList names;
    for (int port = 0; port < m_ports; ++port)
        names << QStringLiteral("card%1").arg(port);
    return names;
}

// Taking the link down returns once `ip` is done; bringing it up also waits for frames to pass,
// which needs the card's end to be up already.
bool SoakNetwork::setUnitLink(int port, bool up)
{
    const QString name = unitInterface(port);
    if (!ip({QStringLiteral("link"), QStringLiteral("set"), name, up ? QStringLiteral("up") : QStringLiteral("down")}))
        return false;
    if (up && !interfaceTransmits({}, name)) {
        m_error = name + QStringLiteral(" never carried frames");
        return false;
    }
    return true;
}

// Asks for an orderly end first and kills after 5 s, so a hanging simulator cannot hold up the
// test for long.
SoakPanelSimulator::~SoakPanelSimulator()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool SoakPanelSimulator::start(const QStringList &interfaces)
{
    // Announcements every 100 ms: a card that comes back is seen again within a few of them.
    m_process.start(QStringLiteral(CORVANE_PANEL_SIM),
                    QStringList{QStringLiteral("--wall"),
                                QStringLiteral(CORVANE_SOURCE_DIR "/4_engine/panel_simulator/walls/small.json"),
                                QStringLiteral("--interval-ms"), QStringLiteral("100")} +
                        interfaces);
    // A first list line that begins with "0 " shows that the simulator has its card 0 and already
    // answers commands, which a started process alone would not prove.
    return m_process.waitForStarted(10000) && control(QStringLiteral("list")).startsWith(QLatin1String("0 "));
}

QString SoakPanelSimulator::control(const QString &command)
{
    // Answers are single lines, except list's; what is left of a list goes before the next read.
    while (m_process.canReadLine())
        m_process.readLine();
    // Written after the old lines are gone, since the next line read is taken as this command's
    // answer.
    m_process.write((command + QLatin1Char('\n')).toUtf8());
    QElapsedTimer waited;
    waited.start();
    // Waits in slices of 100 ms, so that 5 s without an answer or the end of the simulator stops
    // the loop.
    while (!m_process.canReadLine() && waited.elapsed() < 5000 && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(100);
    return m_process.canReadLine() ? QString::fromUtf8(m_process.readLine()).trimmed() : QString();
}

// The list has no end mark: it counts as complete once nothing has arrived for 300 ms, so a call
// on a running simulator takes at least that long.
QString SoakPanelSimulator::listing()
{
    QString lines = control(QStringLiteral("list"));
    while (m_process.canReadLine() || m_process.waitForReadyRead(300))
        lines += QLatin1Char('\n') + QString::fromUtf8(m_process.readLine()).trimmed();
    return lines;
}

// Finds the number by the word before it, not by a fixed position. For card 0 and "0 <address>
// port 0 version 4 assigned 1 requests 12 assignments 1", "requests" is field 8 and the result is
// field 9, 12.
int SoakPanelSimulator::requestsOf(int card)
{
    // "<index> <address> port <n> version <n> assigned <0|1> requests <n> assignments <n>"
    for (const QString &line : listing().split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const int at = int(fields.indexOf(QStringLiteral("requests")));
        if (fields.value(0) == QString::number(card) && at > 0 && at + 1 < fields.size())
            return fields[at + 1].toInt();
    }
    return -1;
}

// Reads standard error alone; standard output is left untouched because it carries the answers
// control() waits for. Reading empties the channel, hence the collected copy.
QString SoakPanelSimulator::output()
{
    m_errors += QString::fromLocal8Bit(m_process.readAllStandardError());
    return m_errors;
}

// Kills without asking, as an orderly end is what terminate() is for. The wait lets the process be
// gone before the temporary folder it works in is removed.
SoakProgram::~SoakProgram()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool SoakProgram::start()
{
    if (!m_folder.isValid())
        return false;
    // The unit's storage with the firmware of the Ostrel card's copper PHYs, which the hardware
    // start-up loads (without it the unit starts with a hardware error and no panel network), and
    // a built-in fixture pack with the wall's panel type, which the unit installs at its first start.
    const QString root = m_folder.filePath(QStringLiteral("unit"));
    const QString firmware = root + QStringLiteral("/usr/local/fw/88X3220-FW.hdr");
    QDir().mkpath(QFileInfo(firmware).absolutePath());
    QFile phy(firmware);
    if (!phy.open(QIODevice::WriteOnly) || phy.write(QByteArray(64, '\x5A')) != 64)
        return false;
    // Closing flushes the buffered bytes, so the file is complete on disk before the program
    // starts.
    phy.close();
    if (!writeWallPack(root + QStringLiteral("/usr/local/zentavo/resources/builtin_fixture_packs/demo-wall.ldx"),
                       m_folder.filePath(QStringLiteral("pack"))))
        return false;

    // Starts from the test's own environment and overrides what would lead outside the temporary
    // folder or need a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVANE_SIMULATED_UNIT"), QStringLiteral("7"));
    environment.insert(QStringLiteral("CORVANE_SIMULATED_ROOT"), root);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(m_folder.path());
    // One stream for both channels keeps the lines in the order they were written and lets
    // output() collect them with a single read.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral(CORVANE_APP), QStringList());
    // True means that the process runs, not that the unit is ready; waitForOutput() and
    // waitForManagementPort() tell that.
    return m_process.waitForStarted(10000);
}

// Searches everything written since the start, so a text that came before the call is found at
// once. The wait ends early when the program does.
bool SoakProgram::waitForOutput(const QString &text, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!output().contains(text)) {
        if (waited.elapsed() >= timeoutMs || !running())
            return false;
        m_process.waitForReadyRead(100);
    }
    return true;
}

uint16_t SoakProgram::waitForManagementPort(int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs && running()) {
        for (uint16_t port = 37564; port <= 37580; ++port) {
            Socket probe;
            const bool accepted =
                probe.create(true, 0) && probe.connect(SocketAddress::fromAddressAndPort(0x7F000001, port)) == 1;
            probe.close();
            if (accepted)
                return port;
        }
        // Serves as the pause between rounds and keeps taking in the program's output, so that a
        // full pipe does not block it while it starts.
        m_process.waitForReadyRead(100);
    }
    return 0;
}

qint64 SoakProgram::residentKb() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The multi-line option lets ^ match at the start of a line inside the file: "VmRSS:   123456
    // kB" gives 123456.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^VmRSS:\\s+(\\d+) kB"), QRegularExpression::MultilineOption)
            .match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// A program that dies of the signal instead of handling it counts as crashed and gives false, as
// does one that takes longer than the time or returns another code.
bool SoakProgram::terminate(int timeoutMs)
{
    m_process.terminate();
    return m_process.waitForFinished(timeoutMs) && m_process.exitStatus() == QProcess::NormalExit &&
        m_process.exitCode() == 0;
}

// Each read takes the new text out of the process, so the collected string is the one full record,
// shared with waitForOutput().
QString SoakProgram::output()
{
    m_output += QString::fromLocal8Bit(m_process.readAll());
    return m_output;
}

QStringList unexpectedErrors(const QString &output)
{
    // Errors of the log, the internal error reports, and Qt's complaints about misuse, anywhere
    // in a line: a failed raw send prints no line end, so what follows it shares its line.
    static const QRegularExpression error(QStringLiteral(
        R"(Log\[(error|critical|alert|emergency)\]|Error .* at line \d+|QObject::|QSocketNotifier:|QThread:|ASSERT)"));
    static const QRegularExpression expected(
        QStringLiteral(R"(Failed to load new or old format properties file|Issues found when loading notifications )"
                       R"(settings|Could not run "(killall )?syslogd")"));
    QStringList lines;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        // An expected text anywhere in a line excuses the whole line: 'Log[error] Could not run
        // "syslogd"' is left out, while 'Log[error]' with an unknown text is reported.
        if (error.match(line).hasMatch() && !expected.match(line).hasMatch())
            lines << line;
    }
    return lines;
}

} // namespace soak_e2e
