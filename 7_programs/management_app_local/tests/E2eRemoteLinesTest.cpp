// Remote control of the running unit from the clients a show's controllers use, over the unit's
// management interface: corvane-app on a simulated unit in a network namespace of its own, whose
// "eth0" is joined by a veth pair to a desk's namespace. A management client switches the
// remote-control servers on (E2eRemoteSupport.h) and sets live control or stacking through its
// replica of the project database, then leaves; then, from the desk, a line client on the telnet console, a stacking
// leader, and Art-Net and sACN senders (Python scripts of the standards' frames) drive the unit,
// observed with curl on the web server. Each: the normal path, a refused or dropped bad value,
// and a client that goes away in the middle, after which the unit still serves.
#include "management_app_local/tests/E2eClientSupport.h"
#include "management_app_local/tests/E2ePanelsSupport.h"
#include "management_app_local/tests/E2eRemoteSupport.h"

#include "servers/TelnetServer.h"
#include "servers/tests/ConnectionBurst.h"

#include "archive/BinaryOutStream.h"
#include "archive/ObjectElement.h"
#include "zentavo_objects/LiveControlCodes.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/StackingProperties.h"

#include "testing/Bytes.h"

#include <QBuffer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace e2e_remote_lines_test {

using e2e_panels::EnteredNamespace;
using e2e_panels::NetworkNamespace;
using e2e_panels::pumpEventsUntil;
using e2e_panels::runCommand;

// Anything that waits on the program or a script: generous, for a loaded machine.
constexpr int WaitMs = 60000;
const QString UnitAddress = QStringLiteral("10.77.0.1");
const QString DeskAddress = QStringLiteral("10.77.0.2");
const QString ManagementInterface = QStringLiteral("eth0");

// Objects of the project's misc array that the client edits.
constexpr quint32 LiveControlProfileObject = 3;
constexpr quint32 StackingPropertiesObject = 13;

QString script(const char *name)
{
    return QStringLiteral(CORVANE_SOURCE_DIR "/7_programs/management_app_local/tests/scripts/") + QLatin1String(name);
}

bool runIp(const QStringList &arguments, QString *why)
{
    const auto done = runCommand(QStringLiteral("ip"), arguments);
    if (done && done->exitCode == 0)
        return true;
    *why = QStringLiteral("ip ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") +
        (done ? done->output : QStringLiteral("time-out"));
    return false;
}

// A line client as a telnet user types: what the unit sent is collected as the event loop runs.
class LineClient
{
public:
    LineClient(const NetworkNamespace &desk, const QString &address, quint16 port)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_received += m_socket.readAll(); });
        EnteredNamespace inDesk(desk);
        if (inDesk.isEntered())
            m_socket.connectToHost(QHostAddress(address), port);
    }

    bool waitForGreeting()
    {
        return pumpEventsUntil([&] { return m_received.endsWith(" connected to server!\n") || closed(); }, WaitMs) &&
            !closed();
    }
    bool closed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // Sends the line and returns what came back once it holds text (replies have no framing),
    // from the end of what came before; what came within the wait otherwise.
    QByteArray exchange(const QByteArray &line, const QByteArray &text)
    {
        const int from = m_received.size();
        send(line);
        pumpEventsUntil([&] { return m_received.indexOf(text, from) >= 0 || closed(); }, WaitMs);
        return m_received.mid(from);
    }
    const QByteArray &received() const { return m_received; }
    void abort() { m_socket.abort(); }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
};

// A script run in the desk's namespace (writing no bytecode into the source tree); its standard
// output is read by line.
class DeskScript : public e2e_panels::ChildProcess
{
public:
    bool start(const NetworkNamespace &desk, const QString &path, const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { m_lines += m_process.readAllStandardOutput(); });
        return ChildProcess::start(QStringLiteral("ip"),
                                   desk.execArguments(QStringLiteral("/usr/bin/python3"),
                                                      QStringList{QStringLiteral("-B"), path} + arguments));
    }
    // Waits until a line of standard output starts with the text; the line, or nullopt.
    std::optional<QString> waitForOutputLine(const QString &start, int from = 0)
    {
        std::optional<QString> found;
        pumpEventsUntil(
            [&] {
                const QStringList lines = QString::fromUtf8(m_lines).split(QLatin1Char('\n'));
                for (int i = from; i + 1 < lines.size(); ++i) {
                    if (lines[i].startsWith(start)) {
                        found = lines[i];
                        return true;
                    }
                }
                return !isRunning();
            },
            WaitMs);
        return found;
    }
    int lineCount() const { return QString::fromUtf8(m_lines).count(QLatin1Char('\n')); }
    // Runs to its end: true when it ended with code 0.
    bool finish()
    {
        pumpEventsUntil([&] { return !isRunning(); }, WaitMs);
        return !isRunning() && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    void write(const QByteArray &line) { m_process.write(line + '\n'); }
    QString lines() const { return QString::fromUtf8(m_lines) + output(); }

private:
    QByteArray m_lines;
};

QProcessEnvironment unitEnvironment()
{
    QProcessEnvironment environment;
    // The serial the unit names itself by in its stacking packets.
    environment.insert(QStringLiteral("CORVANE_SIMULATED_SERIAL"), QStringLiteral("SIM7-REMOTE"));
    return environment;
}

// An object of the project as the client's replica sends it, written by the object's own class.
QByteArray elementOf(const Archive::ObjectBase &object)
{
    QBuffer element;
    element.open(QIODevice::WriteOnly);
    BinaryOutStream out;
    out.setDevice(&element);
    Archive::writeObjectElement(out, &object);
    return element.data();
}

// The unit with its management interface joined to the desk, a project open and the remote
// servers on; the management client that set it up has left.
class E2eRemoteLines : public ::testing::Test
{
protected:
    // What a failed step leaves for the reader: why, and the program's output.
    std::string log()
    {
        return (m_why + QLatin1Char('\n') + m_unit.error() + QLatin1Char('\n') + m_unit.program().output())
            .toStdString();
    }

    // The project's settings beyond the remote servers are the client's edits (commit), made
    // before it leaves.
    bool startUnit(const std::function<bool()> &settings = {})
    {
        if (!m_unit.space().isValid() || !m_desk.isValid())
            return fail(QStringLiteral("no network namespace"));
        const QString linked = e2e_panels::linkNamespaces(m_unit.space(), m_desk, ManagementInterface);
        if (!linked.isEmpty())
            return fail(linked);
        for (const auto &[space, address] : {std::pair{&m_unit.space(), UnitAddress},
                                             std::pair{static_cast<const NetworkNamespace *>(&m_desk), DeskAddress}}) {
            if (!runIp({QStringLiteral("-n"), space->name(), QStringLiteral("addr"), QStringLiteral("add"),
                        address + QStringLiteral("/24"), QStringLiteral("dev"), ManagementInterface},
                       &m_why) ||
                !runIp({QStringLiteral("-n"), space->name(), QStringLiteral("route"), QStringLiteral("add"),
                        QStringLiteral("224.0.0.0/4"), QStringLiteral("dev"), ManagementInterface},
                       &m_why))
                return false;
        }
        if (!m_unit.start() || (settings && !settings()))
            return fail(QStringLiteral("the unit was not set up"));
        // The client leaves; the project it synchronised stays open, as at a show.
        m_unit.leave();
        const bool reachable = pumpEventsUntil(
            [&] {
                LineClient probe(m_desk, UnitAddress, m_unit.telnetPort());
                return probe.waitForGreeting();
            },
            WaitMs);
        return reachable || fail(QStringLiteral("the telnet console cannot be reached from the desk"));
    }

    bool fail(const QString &why)
    {
        m_why = why;
        return false;
    }

    // Replaces an object of the project's misc array through the client's replica.
    bool commit(quint32 objectId, const Archive::ObjectBase &object)
    {
        return m_unit.commitObject(e2e_remote::RemoteUnit::MiscArray, objectId, elementOf(object));
    }

    // A GET of an endpoint with curl from the desk: the reply's JSON, empty when none came.
    QJsonObject webGet(const QString &path)
    {
        const auto done =
            runCommand(QStringLiteral("ip"),
                       m_desk.execArguments(QStringLiteral("/usr/bin/curl"),
                                            {QStringLiteral("-s"), QStringLiteral("-m"), QStringLiteral("20"),
                                             QStringLiteral("http://%1/api/%2").arg(UnitAddress, path)}),
                       30000);
        if (!done || done->exitCode != 0)
            return QJsonObject();
        return QJsonDocument::fromJson(done->output.toUtf8()).object();
    }

    // The boolean endpoint's value as the web server reports it (under the path's last element),
    // nullopt when it did not.
    std::optional<bool> webFlag(const QString &path)
    {
        const QJsonValue value = webGet(path).value(path.section(QLatin1Char('/'), -1));
        if (!value.isBool())
            return std::nullopt;
        return value.toBool();
    }

    // Polls the web server until the flag reads the value.
    bool webFlagBecomes(const QString &path, bool expected)
    {
        return pumpEventsUntil([&] { return webFlag(path) == std::optional<bool>(expected); }, WaitMs);
    }

    e2e_remote::RemoteUnit m_unit{unitEnvironment()};
    NetworkNamespace m_desk{QStringLiteral("corvane-e2e-desk")};
    QString m_why;
};

TEST_F(E2eRemoteLines, TheTelnetConsoleRunsCommandsRefusesBadValuesAndOutlivesAClientThatLeaves)
{
    SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
    ASSERT_TRUE(startUnit()) << log();

    LineClient client(m_desk, UnitAddress, m_unit.telnetPort());
    ASSERT_TRUE(client.waitForGreeting()) << log();
    // A client of IPv4 is named as the server's dual-stack socket sees it.
    EXPECT_TRUE(client.received().endsWith(DeskAddress.toLatin1() + " connected to server!\n"))
        << client.received().toStdString();

    // The normal path: a set, answered with the value read back, and a get.
    EXPECT_EQ(client.exchange("set override/blackout/enabled=true\r\n", "enabled=true\n"),
              QByteArray("enabled=true\n"));
    EXPECT_EQ(client.exchange("get override/blackout/enabled\n", "\n"), QByteArray("enabled=true\n"));
    ASSERT_TRUE(webFlagBecomes(QStringLiteral("override/blackout/enabled"), true)) << log();

    // A bad value is refused with the reason, and nothing changes.
    EXPECT_EQ(client.exchange("set override/blackout/enabled=maybe\n", "type"), QByteArray("Bad input parameter type"));
    EXPECT_EQ(client.exchange("get override/blackout/enabled\n", "\n"), QByteArray("enabled=true\n"));
    EXPECT_EQ(client.exchange("sett override/blackout/enabled=false\n", "recognised"),
              QByteArray("Operation not recognised"));

    // A client that leaves in the middle of a command: the unfinished line never runs.
    client.send("set override/blackout/enabled=fal");
    client.abort();
    LineClient next(m_desk, UnitAddress, m_unit.telnetPort());
    ASSERT_TRUE(next.waitForGreeting()) << log();
    EXPECT_EQ(next.exchange("get override/blackout/enabled\n", "\n"), QByteArray("enabled=true\n"));
    EXPECT_EQ(next.exchange("set override/blackout/enabled=false\n", "\n"), QByteArray("enabled=false\n"));
    EXPECT_TRUE(webFlagBecomes(QStringLiteral("override/blackout/enabled"), false)) << log();
    EXPECT_TRUE(m_unit.program().isRunning()) << log();
}

// The live-control profile a desk drives: blackout on slot 1, freeze on slot 2 and the test
// pattern on slot 3, 8 bits each, for the whole output, received over the protocol.
// A burst of 2,000 telnet clients from the desk, all at once: each is greeted, the first ones are
// served and the others told "Too many connections" and closed; none is reset, and the console
// serves on after them.
TEST_F(E2eRemoteLines, ABurstOfTelnetClientsIsAnsweredAndNoneIsReset)
{
    SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
    constexpr int Clients = 2000;
    if (!server_test::Burst::allowFiles(Clients + 500))
        GTEST_SKIP() << "the test may not open " << Clients + 500 << " files";
    ASSERT_TRUE(startUnit()) << log();
    server_test::Burst burst;
    {
        EnteredNamespace inDesk(m_desk);
        ASSERT_TRUE(inDesk.isEntered());
        ASSERT_TRUE(burst.connectAll(Clients, m_unit.telnetPort(), QHostAddress(UnitAddress).toIPv4Address()))
            << std::strerror(errno);
    }
    const QByteArray greeting = DeskAddress.toLatin1() + " connected to server!\n";
    ASSERT_TRUE(pumpEventsUntil([&] { return burst.readAll(greeting); }, WaitMs)) << log();
    int served = 0;
    int refused = 0;
    int reset = 0;
    for (const server_test::Burst::Client &client : burst.clients) {
        reset += client.error != 0 ? 1 : 0;
        if (!client.closed && client.received.endsWith(greeting))
            ++served;
        else if (client.closed && client.received.endsWith(greeting + "Too many connections\n"))
            ++refused;
    }
    EXPECT_EQ(reset, 0);
    EXPECT_EQ(served + refused, Clients);
    EXPECT_GE(served, 1);
    EXPECT_LE(served, TelnetServer::MaxConnections);

    burst.closeAll();
    ASSERT_TRUE(pumpEventsUntil(
        [&] {
            LineClient next(m_desk, UnitAddress, m_unit.telnetPort());
            return next.waitForGreeting() &&
                next.exchange("get override/blackout/enabled\n", "\n") == QByteArray("enabled=false\n");
        },
        WaitMs))
        << log();
    EXPECT_TRUE(m_unit.program().isRunning()) << log();
}

LiveControlProfile deskProfile(quint32 protocol, quint16 universe)
{
    LiveControlProfileTemplate channels;
    channels.name = QStringLiteral("e2e desk");
    for (LiveControlParameter code :
         {LiveControlParameter::Blackout, LiveControlParameter::Freeze, LiveControlParameter::TestPattern}) {
        LiveControlDef parameter;
        parameter.code = quint8(code);
        parameter.width = 8;
        parameter.minimum = 0;
        parameter.maximum = 255;
        parameter.target = quint8(LiveControlTarget::Global);
        channels.addParameter(parameter);
    }
    LiveControlProfile profile(channels);
    profile.setStartAddress(0);
    profile.protocol = protocol;
    profile.universe = universe;
    profile.enabled = true;
    return profile;
}

// A desk's sender of one protocol: the profile's protocol and universe, the script and the
// arguments that address the unit, and the frames of the protocol that a receiver drops.
struct DeskSender
{
    const char *name = nullptr;
    quint32 protocol = 0;
    quint16 universe = 0;
    const char *script = nullptr;
    QStringList addressing;
    QStringList malformedForms;
};

std::vector<DeskSender> deskSenders()
{
    return {
        {"ArtNet", 2, 0, "artnet_send.py",
         QStringList{QStringLiteral("--target"), UnitAddress, QStringLiteral("--universe"), QStringLiteral("0")},
         QStringList{QStringLiteral("short"), QStringLiteral("wrong-id"), QStringLiteral("oversized"),
                     QStringLiteral("cut")}},
        {"Sacn", 3, 1, "sacn_send.py",
         QStringList{QStringLiteral("--interface"), DeskAddress, QStringLiteral("--universe"), QStringLiteral("1")},
         QStringList{QStringLiteral("preview"), QStringLiteral("start-code"), QStringLiteral("root-length"),
                     QStringLiteral("oversized"), QStringLiteral("cut")}},
    };
}

void PrintTo(const DeskSender &desk, std::ostream *out)
{
    *out << desk.name;
}

const QString Blackout = QStringLiteral("override/blackout/enabled");
const QString Freeze = QStringLiteral("override/freeze/enabled");
const QString TestPattern = QStringLiteral("override/test-pattern/enabled");

class E2eRemoteLinesLive : public E2eRemoteLines, public ::testing::WithParamInterface<DeskSender>
{
protected:
    // Starts the sender with the slot values, sending until it is ended (count 0) or count times.
    bool send(DeskScript &sender, const DeskSender &desk, const QString &channels, int count,
              const QString &form = QStringLiteral("valid"))
    {
        const QStringList arguments = desk.addressing +
            QStringList{QStringLiteral("--channels"), channels, QStringLiteral("--count"), QString::number(count),
                        QStringLiteral("--form"),     form};
        return sender.start(m_desk, script(desk.script), arguments) &&
            sender.waitForOutputLine(QStringLiteral("started"));
    }

    void drive(const DeskSender &desk)
    {
        ASSERT_TRUE(startUnit([&] {
            return commit(LiveControlProfileObject, deskProfile(desk.protocol, desk.universe));
        })) << log();
        LineClient console(m_desk, UnitAddress, m_unit.telnetPort());
        ASSERT_TRUE(console.waitForGreeting()) << log();

        // The normal path: the desk's blackout channel up blacks the output out.
        {
            DeskScript sender;
            ASSERT_TRUE(send(sender, desk, QStringLiteral("1=255"), 0)) << sender.lines().toStdString();
            ASSERT_TRUE(webFlagBecomes(Blackout, true)) << log();
            // The sender stops in the middle of its stream: what it set stays.
            sender.kill();
        }
        EXPECT_EQ(webFlag(Blackout), std::optional<bool>(true)) << log();

        // The operator lifts the blackout; the desk's channel still stands where it was, so a frame
        // that repeats it leaves the operator's choice. A malformed frame that put the channel down
        // would have been taken as a change by the frame after it.
        EXPECT_EQ(console.exchange("set override/blackout/enabled=false\n", "\n"), QByteArray("enabled=false\n"));
        ASSERT_TRUE(webFlagBecomes(Blackout, false)) << log();
        for (const QString &form : desk.malformedForms) {
            SCOPED_TRACE(form.toStdString());
            DeskScript malformed;
            ASSERT_TRUE(send(malformed, desk, QStringLiteral("1=0,2=255,3=15"), 3, form))
                << malformed.lines().toStdString();
            EXPECT_TRUE(malformed.finish()) << malformed.lines().toStdString();
        }
        // The frame after them turns the test pattern on, and with it is seen to have arrived.
        {
            DeskScript marker;
            ASSERT_TRUE(send(marker, desk, QStringLiteral("1=255,3=10"), 0)) << marker.lines().toStdString();
            ASSERT_TRUE(webFlagBecomes(TestPattern, true)) << log();
            marker.kill();
        }
        EXPECT_EQ(webFlag(Blackout), std::optional<bool>(false)) << log();
        EXPECT_EQ(webFlag(Freeze), std::optional<bool>(false)) << log();

        // The unit goes on: a new sender's change is taken.
        {
            DeskScript next;
            ASSERT_TRUE(send(next, desk, QStringLiteral("1=255,2=255,3=10"), 0)) << next.lines().toStdString();
            EXPECT_TRUE(webFlagBecomes(Freeze, true)) << log();
            next.kill();
        }
        EXPECT_TRUE(m_unit.program().isRunning()) << log();
    }
};

TEST_P(E2eRemoteLinesLive, FramesFromADeskDriveTheOutputAndMalformedOnesAreDropped)
{
    SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
    drive(GetParam());
}

// The opening path: a project saved with the desk's protocol chosen, closed and opened again,
// listens at once (before, a project with sACN opened on this model with no source at all).
TEST_P(E2eRemoteLinesLive, AProjectOpenedWithTheSourceChosenReceivesTheDesk)
{
    SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
    const DeskSender &desk = GetParam();
    ASSERT_TRUE(startUnit([&] {
        return commit(LiveControlProfileObject, deskProfile(desk.protocol, desk.universe)) &&
            m_unit.saveCloseAndOpen(QStringLiteral("desk.zvb"));
    })) << log();
    EXPECT_EQ(webFlag(Blackout), std::optional<bool>(false)) << log();
    DeskScript sender;
    ASSERT_TRUE(send(sender, desk, QStringLiteral("1=255"), 0)) << sender.lines().toStdString();
    EXPECT_TRUE(webFlagBecomes(Blackout, true)) << log();
    sender.kill();
    EXPECT_TRUE(m_unit.program().isRunning()) << log();
}

// A desk that drives 200 universes and sends the unit's last: one round of 200 frames, the level
// changed in the unit's, is applied (every datagram waiting at a tick is read, so the others
// cannot push the unit's frame out; the receive buffer holds the round whole).
TEST_F(E2eRemoteLines, OneRoundOf200ArtNetUniversesWithTheUnitsLastIsApplied)
{
    SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
    ASSERT_TRUE(startUnit([&] { return commit(LiveControlProfileObject, deskProfile(2, 0)); })) << log();
    for (const bool blackout : {true, false, true, false}) {
        SCOPED_TRACE(blackout);
        DeskScript desk;
        ASSERT_TRUE(desk.start(m_desk, script("artnet_send.py"),
                               {QStringLiteral("--target"), UnitAddress, QStringLiteral("--universe"),
                                QStringLiteral("0"), QStringLiteral("--others"), QStringLiteral("199"),
                                QStringLiteral("--count"), QStringLiteral("1"), QStringLiteral("--channels"),
                                blackout ? QStringLiteral("1=255") : QStringLiteral("1=0")}))
            << desk.lines().toStdString();
        ASSERT_TRUE(desk.finish()) << desk.lines().toStdString();
        EXPECT_TRUE(webFlagBecomes(Blackout, blackout)) << log();
    }
    EXPECT_TRUE(m_unit.program().isRunning()) << log();
}

INSTANTIATE_TEST_SUITE_P(Desks, E2eRemoteLinesLive, ::testing::ValuesIn(deskSenders()),
                         [](const ::testing::TestParamInfo<DeskSender> &info) { return std::string(info.param.name); });

TEST_F(E2eRemoteLines, AStackingLeaderDrivesTheUnitAsMemberAndItsBadPacketsAreReported)
{
    SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
    StackingProperties stacking;
    stacking.mode = StackingMode::Member;
    stacking.stackingId = 42;
    stacking.stackingName = QStringLiteral("e2e stack");
    ASSERT_TRUE(startUnit([&] { return commit(StackingPropertiesObject, stacking); })) << log();
    LineClient console(m_desk, UnitAddress, m_unit.telnetPort());
    ASSERT_TRUE(console.waitForGreeting()) << log();

    // The normal path: the leader's blackout reaches the member, which then keeps it against a
    // local change.
    DeskScript leader;
    ASSERT_TRUE(
        leader.start(m_desk, script("stacking_client.py"),
                     {QStringLiteral("--interface"), DeskAddress, QStringLiteral("--stacking-id"), QStringLiteral("42"),
                      QStringLiteral("--groups"), QStringLiteral("0,1"), QStringLiteral("--values"),
                      QStringLiteral("{\"override\":{\"blackout\":{\"enabled\":true}}}")}));
    ASSERT_TRUE(leader.waitForOutputLine(QStringLiteral("error SIM7-REMOTE 0")))
        << leader.lines().toStdString() << log();
    ASSERT_TRUE(leader.waitForOutputLine(QStringLiteral("leading"))) << leader.lines().toStdString();
    ASSERT_TRUE(webFlagBecomes(Blackout, true)) << log();
    ASSERT_TRUE(m_unit.program().waitForLine(
        QRegularExpression(QStringLiteral("Stacking: joining to serial \\[E2E-LEADER\\]")), WaitMs))
        << log();
    EXPECT_TRUE(console.exchange("set override/blackout/enabled=false\n", "read-only")
                    .contains("Stacked endpoints are read-only"))
        << console.received().toStdString();

    // A bad value beside a good one: the good one is taken, the bad one refused.
    leader.write(QByteArrayLiteral(
        "values {\"override\":{\"blackout\":{\"enabled\":\"maybe\"},\"freeze\":{\"enabled\":true}}}"));
    ASSERT_TRUE(webFlagBecomes(Freeze, true)) << log();
    EXPECT_EQ(webFlag(Blackout), std::optional<bool>(true)) << log();

    // A packet cut short is reported back by the member as malformed.
    const int linesBefore = leader.lineCount();
    leader.write(QByteArrayLiteral("raw {\"protocolVersion\":1,\"packetTypeKey\":0,\"header\":{\"processorTy"));
    EXPECT_TRUE(leader.waitForOutputLine(QStringLiteral("error SIM7-REMOTE 1"), linesBefore))
        << leader.lines().toStdString();

    // The leader stops in the middle: the member lets go of it, and local changes are taken again.
    leader.write(QByteArrayLiteral("quit"));
    EXPECT_TRUE(leader.finish()) << leader.lines().toStdString();
    ASSERT_TRUE(m_unit.program().waitForLine(QRegularExpression(QStringLiteral("Stacking: unjoining")), WaitMs))
        << log();
    EXPECT_EQ(console.exchange("set override/blackout/enabled=false\n", "\n"), QByteArray("enabled=false\n"));
    EXPECT_TRUE(webFlagBecomes(Blackout, false)) << log();
    EXPECT_TRUE(m_unit.program().isRunning()) << log();
}

} // namespace e2e_remote_lines_test
