/*
 * Runs the unit's program and the panel simulator as child processes in network namespaces joined
 * by veth pairs, and lets tests wait on them, question them and stop them. The order is fixed:
 * namespaces first, then the pairs between them, then the processes, which are launched through
 * `ip netns exec`. Waiting on a child goes through pumpEventsUntil, which keeps Qt's event loop
 * turning so that the child's output reaches the buffers that the conditions read. Failures come
 * back as false, zero, null, an empty optional or an error text, so a caller has to check one step
 * before it takes the next.
 */
#include "management_app_local/tests/E2ePanelsSupport.h"
#include "management_app_local/tests/E2eSupport.h"

#include "fixture_library/tests/PackBuilder.h"
#include "hardware/IoEthNames.h"
#include "management_app_local/LocalManagementApp.h"
#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/tests/CommsTestSupport.h"
#include "testing/NetworkCarrier.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace e2e_panels {

namespace {

// The count is shared by the whole process, so two namespaces with the same prefix still get
// different names. It is a plain int without a lock, which suits namespaces made from one thread.
int &namespaceCounter()
{
    static int counter = 0;
    return counter;
}

} // namespace

// The condition is tested before the clock, so it runs at least once even with a time-out of 0,
// and false is returned only right after it has failed again. It may be called many times and may
// have side effects, as the conditions in this code do when they read output or send commands.
bool pumpEventsUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Handles what is pending for at most 10 ms and returns at once when nothing is, so the
        // condition is polled rather than woken by an event.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// An empty result means that the program did not start or did not end in time; a program that
// ended badly still gives a result with its output. The time-out applies to the start and to the
// run separately, so a call can take about twice timeoutMs, plus up to 5 s to collect a killed
// process.
std::optional<CommandResult> runCommand(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return std::nullopt;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return std::nullopt;
    }
    CommandResult result;
    // A process ended by a signal has no meaningful exit code; -1 keeps it from passing as 0 in
    // the callers' checks.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

// The name is prefix, process id and count: the first namespace of process 4242 with the prefix
// "corvane-e2e-unit" is "corvane-e2e-unit-4242-1". The process id keeps test programs that run at
// the same time apart, the count keeps the namespaces of one program apart.
NetworkNamespace::NetworkNamespace(const QString &prefix)
    : m_name(QStringLiteral("%1-%2-%3").arg(prefix).arg(getpid()).arg(++namespaceCounter()))
{
    const auto added = runCommand(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("add"), m_name});
    if (!added || added->exitCode != 0)
        return;
    m_valid = true;
    // A new namespace starts with its loopback interface down, and connections to the local host
    // inside it would fail until it is up. The namespace therefore counts as valid only when this
    // step has worked too.
    const auto loopback = runCommand(QStringLiteral("ip"),
                                     {QStringLiteral("-n"), m_name, QStringLiteral("link"), QStringLiteral("set"),
                                      QStringLiteral("lo"), QStringLiteral("up")});
    m_valid = loopback && loopback->exitCode == 0;
}

NetworkNamespace::~NetworkNamespace()
{
    runCommand(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), m_name});
}

// The arguments for `ip`, not a whole command line: the caller runs `ip` itself with this list.
QStringList NetworkNamespace::execArguments(const QString &program, const QStringList &arguments) const
{
    return QStringList{QStringLiteral("netns"), QStringLiteral("exec"), m_name, program} + arguments;
}

// Moves the calling thread alone into the namespace, since setns works per thread. The object
// therefore has to be destroyed on the thread that made it, and threads that already run stay
// where they were.
EnteredNamespace::EnteredNamespace(const NetworkNamespace &space)
{
    // The way back has to be opened before the switch: afterwards this path names the new
    // namespace. The thread's own entry is used because the process entry shows the main thread's
    // namespace.
    m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = ::open(qPrintable(QStringLiteral("/run/netns/") + space.name()), O_RDONLY | O_CLOEXEC);
    m_entered = m_home >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0;
    // The descriptor is needed only for the switch itself; the thread stays in the namespace
    // without it. m_home stays open for the destructor.
    if (target >= 0)
        ::close(target);
}

EnteredNamespace::~EnteredNamespace()
{
    if (m_entered && setns(m_home, CLONE_NEWNET) != 0)
        std::abort(); // the rest of the tests would run in the wrong network
    if (m_home >= 0)
        ::close(m_home);
}

// Any failed step leaves m_valid false and the reason in m_error. Pairs that were already made
// need no undoing, because a veth pair vanishes with the namespace of either end.
PanelNetwork::PanelNetwork(const NetworkNamespace &unit, int ports)
    : m_cards(QStringLiteral("corvane-e2e-cards")), m_ports(ports)
{
    if (!unit.isValid() || !m_cards.isValid()) {
        m_error = QStringLiteral("no network namespace");
        return;
    }
    // As scripts/panel-net lays it out: one veth pair per port, the unit's end named as the unit
    // names the port's direct trunk endpoint, the cards' end "card<n>".
    for (int port = 0; port < ports; ++port) {
        // The unit counts its ports from 1 and the cards' ends count from 0, so port 0 joins the
        // unit's trunk 1 to "card0".
        const QString unitEnd = IoEth::trunkEndpointInterfaceName(port + 1, {0, true});
        const QString cardEnd = QStringLiteral("card%1").arg(port);
        // The first step creates both ends at once and puts the peer straight into the cards'
        // namespace. Both ends then have to be set up, because a veth end has no carrier while its
        // peer is down.
        for (const QStringList &step :
             {QStringList{QStringLiteral("-n"), unit.name(), QStringLiteral("link"), QStringLiteral("add"), unitEnd,
                          QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"),
                          QStringLiteral("name"), cardEnd, QStringLiteral("netns"), m_cards.name()},
              QStringList{QStringLiteral("-n"), unit.name(), QStringLiteral("link"), QStringLiteral("set"), unitEnd,
                          QStringLiteral("up")},
              QStringList{QStringLiteral("-n"), m_cards.name(), QStringLiteral("link"), QStringLiteral("set"), cardEnd,
                          QStringLiteral("up")}}) {
            const auto done = runCommand(QStringLiteral("ip"), step);
            if (!done || done->exitCode != 0) {
                m_error = QStringLiteral("ip ") + step.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                    (done ? done->output : QStringLiteral("time-out"));
                return;
            }
        }
    }
    // A link that was set up may not carry frames at once, so the network is declared valid only
    // after each unit end has been seen to transmit. This runs after the loop above, when both
    // ends of every pair are up.
    for (int port = 0; port < ports; ++port) {
        const QString name = IoEth::trunkEndpointInterfaceName(port + 1, {0, true});
        if (!interfaceTransmits({QStringLiteral("-n"), unit.name()}, name, 10000)) {
            m_error = name + QStringLiteral(" does not transmit");
            return;
        }
    }
    m_valid = true;
}

PanelNetwork::~PanelNetwork() = default; // the pairs go with the namespaces

QStringList PanelNetwork::cardInterfaces() const
{
    QStringList names;
    for (int port = 0; port < m_ports; ++port)
        names << QStringLiteral("card%1").arg(port);
    return names;
}

// Returns an empty string on success and the failing command with its output otherwise. Both ends
// can have the same name because they lie in different namespaces, so either unit finds the
// interface under the name it expects.
QString linkNamespaces(const NetworkNamespace &a, const NetworkNamespace &b, const QString &name)
{
    for (const QStringList &step :
         {QStringList{QStringLiteral("-n"), a.name(), QStringLiteral("link"), QStringLiteral("add"), name,
                      QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"),
                      name, QStringLiteral("netns"), b.name()},
          QStringList{QStringLiteral("-n"), a.name(), QStringLiteral("link"), QStringLiteral("set"), name,
                      QStringLiteral("up")},
          QStringList{QStringLiteral("-n"), b.name(), QStringLiteral("link"), QStringLiteral("set"), name,
                      QStringLiteral("up")}}) {
        const auto done = runCommand(QStringLiteral("ip"), step);
        if (!done || done->exitCode != 0)
            return QStringLiteral("ip ") + step.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                (done ? done->output : QStringLiteral("time-out"));
    }
    // Checks both directions, as each side here is a unit that sends on its own.
    for (const NetworkNamespace *space : {&a, &b}) {
        if (!interfaceTransmits({QStringLiteral("-n"), space->name()}, name, 10000))
            return name + QStringLiteral(" does not transmit in ") + space->name();
    }
    return QString();
}

ChildProcess::ChildProcess()
{
    QObject::connect(&m_process, &QProcess::readyReadStandardError,
                     [this] { m_output += m_process.readAllStandardError(); });
}

ChildProcess::~ChildProcess()
{
    kill();
}

// True means only that the given program was launched. The start methods below launch `ip`, so a
// failure to enter the namespace or to run the inner program shows up later, as an early exit with
// a message in the output.
bool ChildProcess::start(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                         const QString &workingDirectory)
{
    m_process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        m_process.setWorkingDirectory(workingDirectory);
    m_process.start(program, arguments);
    return m_process.waitForStarted(10000);
}

// Searches each complete line once, across calls: m_searchedFrom moves past every line looked at,
// matching or not. With "a\nb\nc" a wait for "b" skips "a", returns "b" and leaves the position at
// "c", which is not looked at until its newline arrives. Waits must therefore follow the order in
// which the lines are printed; a later wait for "a" would not find it.
std::optional<QRegularExpressionMatch> ChildProcess::waitForLine(const QRegularExpression &line, int timeoutMs)
{
    std::optional<QRegularExpressionMatch> found;
    pumpEventsUntil(
        [&] {
            m_output += m_process.readAllStandardError();
            const QString text = output();
            int end;
            while ((end = text.indexOf(QLatin1Char('\n'), m_searchedFrom)) >= 0) {
                const QString candidate = text.mid(m_searchedFrom, end - m_searchedFrom);
                m_searchedFrom = end + 1;
                QRegularExpressionMatch match = line.match(candidate);
                if (match.hasMatch()) {
                    found = match;
                    return true;
                }
            }
            // Ends the wait early once the process is gone, with `found` still empty. The test
            // comes after the search, so lines already collected from a process that has ended are
            // still matched.
            return m_process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    return found;
}

// True only for a process that was still running, ended within the time-out and returned 0. One
// that had already ended gives false even if its exit code was 0, so a test notices a program that
// stopped by itself. After a time-out the process is left running for kill().
bool ChildProcess::terminate(int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return false;
    ::kill(pid_t(m_process.processId()), SIGTERM);
    const bool ended = m_process.waitForFinished(timeoutMs);
    m_output += m_process.readAllStandardError();
    return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

void ChildProcess::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(10000);
}

// Standard output carries the answers to commands and is kept in m_answers, apart from the
// standard error text that the base class collects for waitForLine. Mixing the two would put log
// lines among the answers that control() counts.
bool PanelSimulatorProcess::start(const PanelNetwork &network, const QString &wallFile, int intervalMs)
{
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                     [this] { m_answers += m_process.readAllStandardOutput(); });
    return ChildProcess::start(
        QStringLiteral("ip"),
        network.cards().execArguments(QStringLiteral(CORVANE_PANEL_SIM),
                                      QStringList{QStringLiteral("--wall"), wallFile, QStringLiteral("--interval-ms"),
                                                  QString::number(intervalMs)} +
                                          network.cardInterfaces()));
}

// Sends one command on standard input and waits up to 10 s for its answer. The result is empty if
// the simulator ends or stays silent, which is why callers use value(0) or compare whole lists.
QStringList PanelSimulatorProcess::control(const QString &command)
{
    // Drains the pipe and then drops everything, so that a late answer to an earlier command that
    // timed out is not taken for this one's.
    m_answers += m_process.readAllStandardOutput();
    m_answers.clear();
    m_process.write((command + QLatin1Char('\n')).toUtf8());
    const bool many = command.trimmed() == QLatin1String("list");
    QStringList lines;
    // Each command answers one line; list one per card, so it is followed by a marker command.
    if (many)
        m_process.write("get -1 0 0 0\n");
    pumpEventsUntil(
        [&] {
            m_answers += m_process.readAllStandardOutput();
            // Text that ends in a newline splits into the lines and one empty string, and text cut
            // in mid-line into the lines and a fragment; either way the last element is not a
            // complete line. "ok\n" gives "ok" and "", of which "ok" stays.
            lines = QString::fromUtf8(m_answers).split(QLatin1Char('\n'));
            lines.removeLast(); // the unfinished rest
            if (!many)
                return !lines.isEmpty() || !isRunning();
            return (!lines.isEmpty() && lines.last().startsWith(QLatin1String("error"))) || !isRunning();
        },
        10000);
    if (many && !lines.isEmpty())
        lines.removeLast();
    return many ? lines : lines.mid(0, 1);
}

// Lines that do not have the expected form are left out, so a caller has to compare the size with
// the number of cards it set up before it indexes the result.
std::vector<PanelSimulatorProcess::Card> PanelSimulatorProcess::cards()
{
    // "<index> <mac> port <n> version <n> assigned <0|1> requests <n> assignments <n> reboots <n>"
    std::vector<Card> cards;
    const QRegularExpression form(QStringLiteral(
        "^(\\d+) (\\S+) port \\d+ version \\d+ assigned (\\d+) requests (\\d+) assignments (\\d+) reboots (\\d+)"));
    for (const QString &line : control(QStringLiteral("list"))) {
        const QRegularExpressionMatch match = form.match(line);
        if (!match.hasMatch())
            continue;
        Card card;
        card.index = match.captured(1).toInt();
        card.mac = match.captured(2);
        card.assigned = match.captured(3) != QLatin1String("0");
        card.requests = match.captured(4).toInt();
        card.assignments = match.captured(5).toInt();
        card.reboots = match.captured(6).toInt();
        cards.push_back(card);
    }
    return cards;
}

namespace {

// Used both for the name in the pack's record and for the file itself, so the two agree. Key
// "0ca10101" with section type 1 and card type 3 gives "0ca10101_1_3.bin".
QString sectionFileName(const FixTemplateKey &key, const UnitProgram::FirmwareSection &section)
{
    return key.toHexString() + QStringLiteral("_%1_%2.bin").arg(section.sectionType).arg(section.cardType);
}

} // namespace

UnitProgram::UnitProgram()
{
    // The Ostrel card's copper PHYs load their firmware from the package.
    pack_test::writeBytes(root() + QStringLiteral("/usr/local/fw/88X3220-FW.hdr"), QByteArray(64, '\x5A'));
}

// Counting up m_packs gives each pack of this unit an index of its own; with a repeated index the
// packs would share their id, and the second file would replace the first.
bool UnitProgram::addBuiltInPack(const std::vector<FixTemplateKey> &keys, const std::vector<FirmwareSection> &firmware)
{
    return writeBuiltInPack(root(), m_packs++, keys, firmware);
}

// Fills in a pack record, writes its folder, archives the folder and stores the archive behind a
// bundle header under the unit's root. It returns false as soon as a file cannot be written,
// without a bundle having been stored.
bool writeBuiltInPack(const QString &root, int index, const std::vector<FixTemplateKey> &keys,
                      const std::vector<UnitProgram::FirmwareSection> &firmware)
{
    using FirmwareSection = UnitProgram::FirmwareSection;
    constexpr quint16 maker = 0x0CA1;
    FixturePack pack = pack_test::packRecord();
    QByteArray uuid = pack_test::PackUuid.toRfc4122();
    // Only the last byte of the id depends on the index: pack 0 ends in 0x40, pack 1 in 0x41. The
    // file name below is made from the id, so it differs as well.
    uuid[15] = char(0x40 + index);
    pack.id = FixturePack::Id(QUuid::fromRfc4122(uuid), SoftwareVersion(3, 1, 0), 1);
    pack.name = QStringLiteral("Wall %1").arg(index);
    pack.builtIn = true;
    pack.fixtures.clear();
    pack.files.clear();
    for (const FixTemplateKey &key : keys) {
        FixturePack::FixtureEntry entry;
        entry.key = key;
        entry.fixtureClass = 0;
        entry.name = QStringLiteral("Panel %1").arg(key.toHexString());
        entry.toolVersion = SoftwareVersion(2, 0, 0);
        entry.revision = 7;
        // Each section becomes a part with a single option, keyed by its card type. Every key gets
        // the same sections, but with files of its own.
        for (const FirmwareSection &section : firmware) {
            FixturePack::FirmwarePart part;
            part.sectionType = section.sectionType;
            part.options = {{section.cardType, sectionFileName(key, section)}};
            entry.parts.push_back(part);
        }
        pack.fixtures[key] = entry;
        pack.files.insert(pack_test::definitionFile(key));
    }
    pack.manufacturers.clear();
    pack.manufacturers.insert(ManufacturerNames::value_type(maker, QStringLiteral("Demo Walls")));
    // The templates as the pack builder writes them, each with one read-write parameter more.
    QTemporaryDir source;
    if (!source.isValid() || !pack_test::writePackDirectory(source.path(), pack))
        return false;
    for (const FixTemplateKey &key : keys) {
        FixtureTemplate withParameter = pack_test::panelTemplate(key, pack.fixtures[key].name);
        withParameter.addParameter(Parameter::define(PID(UnitProgram::WritableParameterId), 2,
                                                     Parameter::Access::ReadWrite, Parameter::Type::ByteArray,
                                                     Parameter::Unit::Dimensionless, Parameter::Custom,
                                                     Parameter::Scope::All),
                                   false);
        // Has to come after writePackDirectory, whose plain template this replaces, and before
        // archiveOf, which packs the folder as it then stands.
        if (!pack_test::saveXml(FixtureTemplateStreamer(),
                                source.filePath(fixTemplateFileName(key, FileType::FixtureDefinition)), withParameter))
            return false;
        for (const FirmwareSection &section : firmware)
            if (!pack_test::writeBytes(source.filePath(sectionFileName(key, section)), section.bytes))
                return false;
    }
    const QByteArray archive = pack_test::archiveOf(source.path(), FileArchive::TarGzip);
    return !archive.isEmpty() &&
        pack_test::writeBytes(root + QStringLiteral("/usr/local/zentavo/resources/builtin_fixture_packs/") +
                                  pack.id.toString() + QStringLiteral(".ldx"),
                              pack_test::bundleHeader(1, pack.id) + archive);
}

bool UnitProgram::start(const NetworkNamespace &space, unsigned productType, const QProcessEnvironment &environment)
{
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    all.insert(QStringLiteral("CORVANE_SIMULATED_UNIT"), QString::number(productType));
    all.insert(QStringLiteral("CORVANE_SIMULATED_ROOT"), root());
    all.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("config")));
    all.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.filePath(QStringLiteral("runtime")));
    // The unit's own temporary folder, as scripts/run-unit gives it one (the key file of its crash
    // client information is then no other program's).
    all.insert(QStringLiteral("TMPDIR"), m_folder.filePath(QStringLiteral("tmp")));
    all.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QDir().mkpath(m_folder.filePath(QStringLiteral("runtime")));
    QDir().mkpath(m_folder.filePath(QStringLiteral("tmp")));
    // The caller's variables go in last and so win over the ones set above, including the
    // simulated root and the temporary folder.
    for (const QString &key : environment.keys())
        all.insert(key, environment.value(key));
    // With merged channels the program's error text arrives on standard output as well, which the
    // base class does not read. The connection below feeds it into m_output; without it
    // waitForLine would see nothing.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                     [this] { m_output += m_process.readAllStandardOutput(); });
    // `ip netns exec` replaces itself with the program, so the process id held here is the
    // program's own. Signals and the search for its listening ports rely on that.
    return ChildProcess::start(QStringLiteral("ip"), space.execArguments(QStringLiteral(CORVANE_APP), {}), all,
                               m_folder.path());
}

// Returns the first listening port of the program from 37564 to 37580, both included. Other ports
// it listens on are passed over, and 0 means that it ended or that the time ran out.
uint16_t UnitProgram::waitForManagementPort(int timeoutMs)
{
    uint16_t port = 0;
    pumpEventsUntil(
        [&] {
            for (uint16_t candidate : e2e::listeningPorts(pid())) {
                if (candidate >= 37564 && candidate <= 37580) {
                    port = candidate;
                    return true;
                }
            }
            return !isRunning();
        },
        timeoutMs);
    return port;
}

// On failure the result is null and the reason is written to `why`, which must not be null.
std::unique_ptr<comms_test::TestClient> connectClient(const NetworkNamespace &unit, uint16_t port, QString *why)
{
    std::unique_ptr<comms_test::TestClient> client;
    {
        // A socket stays in the network namespace in which it was created. The client is therefore
        // made inside this block, and the thread is back in its home namespace before the first
        // packet is sent.
        EnteredNamespace inUnit(unit);
        if (!inUnit.isEntered()) {
            *why = QStringLiteral("cannot enter the namespace %1").arg(unit.name());
            return nullptr;
        }
        client = std::make_unique<comms_test::TestClient>(port);
    }
    client->send(ConnectRequestPacket());
    std::unique_ptr<ProcessorCommsPacket> answer;
    // Packets of other types may come before the response and are dropped. Twenty tries of 3 s
    // each bound the wait at about a minute.
    for (int i = 0; i < 20 && (!answer || answer->type() != ConnectResponsePacket::PacketType); ++i)
        answer = client->receive(3000);
    if (!answer || answer->type() != ConnectResponsePacket::PacketType) {
        *why = QStringLiteral("no connect response");
        return nullptr;
    }
    const int code = static_cast<ConnectResponsePacket &>(*answer).result;
    // A unit that reports a hardware error still accepts the client, so both codes count as
    // connected.
    if (code != LocalManagementApp::Accepted && code != LocalManagementApp::AcceptedWithHardwareError) {
        *why = QStringLiteral("connection refused with %1").arg(code);
        return nullptr;
    }
    return client;
}

// Puts the 48 bits of the MAC address into the upper part of a 64-bit value and leaves the low 16
// bits zero: "00:1a:2b:3c:4d:31" becomes 0x001a2b3c4d310000. Text that is not hexadecimal, or is
// empty, gives 0.
quint64 nodeAddressOf(const QString &mac)
{
    bool ok = false;
    const quint64 value = QString(mac).remove(QLatin1Char(':')).toULongLong(&ok, 16);
    return ok ? value << 16 : 0;
}

// Reads all or nothing: a missing file, an unknown line or a wrong count gives an empty result,
// never a partly filled table. A caller can thus poll the path until a complete file is there.
std::optional<BoardTables> readBoardTables(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    static const QRegularExpression head(QStringLiteral("^tables (\\d+) fixtures (\\d+) problems (\\d+)$"));
    // The card is exactly six hexadecimal digits, while the output and the position may be
    // negative. The last two fields are required but not kept.
    static const QRegularExpression entry(
        QStringLiteral("^descriptor (-?\\d+) ([0-9a-f]{6}) (-?\\d+) (-?\\d+) (\\d+) (\\d+) \\d+ [0-9a-f]+$"));
    const QRegularExpressionMatch first = head.match(lines.value(0));
    if (!first.hasMatch())
        return std::nullopt;
    BoardTables tables;
    tables.commits = first.captured(1).toInt();
    for (const QString &line : lines.mid(1)) {
        if (line.startsWith(QLatin1String("problem "))) {
            tables.problems << line.mid(8);
            continue;
        }
        const QRegularExpressionMatch match = entry.match(line);
        if (!match.hasMatch())
            return std::nullopt;
        BoardDescriptor descriptor;
        descriptor.output = match.captured(1).toInt();
        descriptor.card = match.captured(2).toUInt(nullptr, 16);
        descriptor.x = match.captured(3).toInt();
        descriptor.y = match.captured(4).toInt();
        descriptor.width = match.captured(5).toInt();
        descriptor.height = match.captured(6).toInt();
        tables.descriptors.push_back(descriptor);
    }
    // The head line states how many descriptors and problems follow. After "tables 3 fixtures 2
    // problems 1" a file with only one descriptor line is rejected, as one that was cut short
    // between lines would be.
    if (int(tables.descriptors.size()) != first.captured(2).toInt() ||
        tables.problems.size() != first.captured(3).toInt())
        return std::nullopt;
    return tables;
}

} // namespace e2e_panels
