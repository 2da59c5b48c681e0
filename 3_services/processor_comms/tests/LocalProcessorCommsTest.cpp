// The unit's own processor comms on loopback: listening ports, the management interface's
// events, the SLP registration and its attributes, the syslog daemon's command lines through the
// simulated unit's programs, and the date and time and log lines sent to the peer.

#include "CommsTestSupport.h"

#include "processor_comms/LocalProcessorComms.h"
#include "processor_comms/MessagePackets.h"
#include "processor_comms/StatusPackets.h"
#include "processor_comms/slp/SlpAttributes.h"

#include "hardware_simulation/CommandRunner.h"
#include "testing/LogCapture.h"
#include "testing/NetworkOfItsOwn.h"
#include "vortan_core/SystemLog.h"

#include <atomic>
#include <thread>

namespace {

using namespace comms_test;

// These cases, and the heartbeat manager's and the transport's beside them, bind runs of ports
// next to one the kernel handed out as free: in a network of the program's own, no other program
// can take one between the check and the bind. These need it (the unit's port and its heartbeat
// ports after it, from the first of the run on) and skip without it.
const testing_support::NetworkOfItsOwn programNetwork;

constexpr int InterfaceIndex = 3;

class FakeNetwork : public ManagementNetwork
{
public:
    int index() const override { return InterfaceIndex; }
    uint32_t address() const override { return addressValue.load(); }
    uint32_t netmask() const override { return 0xFF000000; }
    uint32_t gateway() const override { return 0; }
    bool isUp() const override { return up.load(); }
    bool restart(const InterfaceConfig &config, InterfaceEventCallback eventCallback) override
    {
        configs.push_back(config);
        callback = eventCallback;
        return true;
    }
    // The interface thread's report.
    void report(InterfaceEvent event) { callback(InterfaceIndex, event); }

    std::atomic<uint32_t> addressValue{Loopback};
    std::atomic<bool> up{true};
    std::vector<InterfaceConfig> configs;
    InterfaceEventCallback callback = nullptr;
};

// The first of count consecutive ports that are free now.
uint16_t freePorts(int count)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        Socket probe;
        probe.create(true, 0);
        probe.bind(SocketAddress::fromAddressAndPort(0, 0));
        const uint16_t first = probe.localAddress().port();
        probe.close();
        bool free = first != 0 && first < 65000;
        for (int i = 0; free && i < count; ++i) {
            Socket port;
            port.create(true, 0);
            free = port.bind(SocketAddress::fromAddressAndPort(0, uint16_t(first + i)));
            port.close();
        }
        if (free)
            return first;
    }
    ADD_FAILURE() << "no free port range";
    return 0;
}

// Holds a port bound for the life of the object, as another program would.
struct TakenPort
{
    explicit TakenPort(uint16_t port)
    {
        socket.create(true, 0);
        EXPECT_TRUE(socket.bind(SocketAddress::fromAddressAndPort(0, port))) << port;
        socket.listen(-1);
    }
    ~TakenPort() { socket.close(); }
    Socket socket;
};

std::vector<std::string> syslogLines;
void recordSyslog(int, const char *text)
{
    syslogLines.push_back(text);
}

class LocalProcessorCommsTest : public ::testing::Test
{
protected:
    LocalProcessorCommsTest() : runner(faults)
    {
        setSystemLogWriter(&recordSyslog);
        runner.answer(QStringLiteral("killall"), 1);
        runner.answer(QStringLiteral("syslogd"), 0);
        properties.userName = QStringLiteral("Stage left");
        settings.transport = fastSettings();
        settings.transport.heartbeatIntervalMs = 60000;
        settings.network = network;
        settings.platformModelId = [] { return 3; };
        settings.softwareVersion = SoftwareVersion(1, 2, 3);
        settings.serialNumber = [] { return QStringLiteral("S1234567"); };
        settings.bootSource = [this] { return bootSource; };
        settings.commands = &runner;
        settings.slpPort = 0;
        settings.dateTimeIntervalMs = 200;
    }
    void SetUp() override
    {
        SKIP_WITHOUT_NETWORK_OF_ITS_OWN();
        firstPort = freePorts(LocalProcessorComms::PortRangeLength + LocalProcessorComms::HeartbeatPortCount);
        settings.firstPort = firstPort;
    }
    ~LocalProcessorCommsTest() override
    {
        ProcessorComms::destroyInstance();
        closeSystemLog();
        setSystemLogWriter(nullptr);
    }

    LocalProcessorComms &create()
    {
        comms = LocalProcessorComms::create(InterfaceIndex, &delegate, properties, settings);
        delegate.comms = comms;
        return *comms;
    }
    // Created, and serving after the interface reported its link.
    LocalProcessorComms &serving()
    {
        create();
        network->report(InterfaceEvent::ETH_LINK_UP);
        EXPECT_TRUE(waitUntil([&] { return comms->interfaceState() == LocalProcessorComms::Serving; }));
        return *comms;
    }
    std::unique_ptr<TestClient> connectClient()
    {
        auto client = std::make_unique<TestClient>(comms->tcpPort());
        const size_t before = comms->connections().size();
        EXPECT_TRUE(waitUntil([&] { return comms->connections().size() == before + 1; }));
        return client;
    }
    QString registeredAttributes() const
    {
        const auto registrations = comms->slpAgent().registrations();
        return registrations.size() == 1 ? registrations[0].attributes
                                         : QStringLiteral("%1 registrations").arg(registrations.size());
    }

    Simulation::Faults faults;
    Simulation::CommandRunner runner;
    std::shared_ptr<FakeNetwork> network = std::make_shared<FakeNetwork>();
    RecordingDelegate delegate;
    ProcessorProperties::Data properties;
    LocalProcessorCommsSettings settings;
    uint16_t firstPort = 0;
    int bootSource = 5;
    LocalProcessorComms *comms = nullptr;
};

TEST_F(LocalProcessorCommsTest, ComesUpListeningAndRegistersItsNineAttributes)
{
    create();
    ASSERT_EQ(network->configs.size(), 1u);
    EXPECT_EQ(network->configs[0].flags, InterfaceConfigFlags::Static);
    EXPECT_EQ(network->configs[0].address, 0xC0A80032u);
    EXPECT_EQ(network->configs[0].netmask, 0xFFFFFF00u);
    EXPECT_EQ(comms->interfaceState(), LocalProcessorComms::Configuring);
    EXPECT_EQ(comms->tcpPort(), 0);

    network->report(InterfaceEvent::ETH_LINK_UP);
    ASSERT_TRUE(waitUntil([&] { return comms->interfaceState() == LocalProcessorComms::Serving; }));
    EXPECT_EQ(comms->tcpPort(), firstPort);
    EXPECT_EQ(comms->heartbeatPort(), firstPort + 1);
    comms->setProjectName(QStringLiteral("Show.zvb"));
    const QString expected = QStringLiteral("(gateway=0),(heartbeat.tcpport=%1),(platform=3),(project=Show.zvb),"
                                            "(serial=S1234567),(subnet=4278190080),(tcpport=%2),"
                                            "(username=Stage left),(version=1.2.3)")
                                 .arg(firstPort + 1)
                                 .arg(firstPort);
    EXPECT_EQ(formatSlpAttributes(comms->serviceAttributes()), expected);
    EXPECT_EQ(registeredAttributes(), expected);
    EXPECT_EQ(comms->slpAgent().registrations()[0].url, QStringLiteral("service:processor.corvane://127.0.0.1"));
    EXPECT_EQ(runner.historyText(), (QStringList{QStringLiteral("killall syslogd"), QStringLiteral("syslogd")}));

    auto client = connectClient();
    TestClient heartbeat(comms->heartbeatPort()); // the heartbeat port takes connections too
}

TEST_F(LocalProcessorCommsTest, PortsTakenByOthersAreSkipped)
{
    TakenPort first(firstPort);
    TakenPort second(uint16_t(firstPort + 1));
    serving();
    EXPECT_EQ(comms->tcpPort(), firstPort + 2);
    EXPECT_EQ(comms->heartbeatPort(), firstPort + 3);
}

// Where the two ports listen: on every interface by default (the unit's management network), on
// loopback alone when the settings say so (a development machine). A listener on every interface
// holds the port on 127.0.0.2 too, one on 127.0.0.1 leaves it free there.
TEST_F(LocalProcessorCommsTest, BothPortsListenOnTheAddressTheSettingsName)
{
    const struct
    {
        const char *name;
        uint32_t listenAddress;
        bool otherAddressFree;
    } cases[] = {{"every interface", 0, false}, {"loopback only", Loopback, true}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        settings.transport.listenAddress = row.listenAddress;
        serving();
        ASSERT_NE(comms->tcpPort(), 0);
        for (const uint16_t port : {comms->tcpPort(), comms->heartbeatPort()}) {
            Socket other;
            ASSERT_TRUE(other.create(true, 0));
            EXPECT_EQ(other.bind(SocketAddress::fromAddressAndPort(0x7F000002, port)), row.otherAddressFree) << port;
            other.close();
        }
        auto client = connectClient(); // loopback clients reach it either way
        client.reset();
        ProcessorComms::destroyInstance();
        comms = nullptr;
    }
}

TEST_F(LocalProcessorCommsTest, ConfiguredPortWithoutAFreeHeartbeatPortIsReleased)
{
    const uint16_t configured = freePorts(1 + LocalProcessorComms::HeartbeatPortCount);
    std::vector<std::unique_ptr<TakenPort>> heartbeatPorts;
    for (uint16_t i = 1; i <= LocalProcessorComms::HeartbeatPortCount; ++i)
        heartbeatPorts.push_back(std::make_unique<TakenPort>(uint16_t(configured + i)));
    properties.commsPort = configured;
    serving();
    EXPECT_EQ(comms->tcpPort(), firstPort);
    EXPECT_EQ(comms->heartbeatPort(), firstPort + 1);
    TakenPort released(configured); // binds: the unit let it go
    heartbeatPorts.clear();

    // Once its heartbeat ports are free, the configured port is the one used.
    comms->handleNetEvent(InterfaceIndex, InterfaceEvent::IP_ADDRESS_CHANGED);
    released.socket.close();
    comms->handleNetEvent(InterfaceIndex, InterfaceEvent::IP_ADDRESS_CHANGED);
    EXPECT_EQ(comms->tcpPort(), configured);
    EXPECT_EQ(comms->heartbeatPort(), configured + 1);
}

TEST_F(LocalProcessorCommsTest, AUserNameChangeRegistersAgainAndKeepsTheConnections)
{
    serving();
    auto client = connectClient();
    ProcessorProperties::Data changed = properties;
    changed.userName = QStringLiteral("Stage right");
    comms->handleProcessorPropertiesChanged(properties, changed);
    EXPECT_TRUE(registeredAttributes().contains(QStringLiteral("(username=Stage right)")))
        << registeredAttributes().toStdString();
    EXPECT_EQ(comms->connections().size(), 1u);
    EXPECT_EQ(network->configs.size(), 1u);
    EXPECT_FALSE(client->waitClosed(100));
}

TEST_F(LocalProcessorCommsTest, AnAddressChangeClosesEveryConnectionAndServesAgainOnTheNewAddress)
{
    serving();
    auto client = connectClient();
    ProcessorProperties::Data changed = properties;
    changed.dhcpEnabled = true;
    comms->handleProcessorPropertiesChanged(properties, changed);
    EXPECT_TRUE(client->waitClosed(1000));
    EXPECT_EQ(comms->interfaceState(), LocalProcessorComms::Configuring);
    ASSERT_EQ(network->configs.size(), 2u);
    EXPECT_EQ(network->configs[1].flags, InterfaceConfigFlags::Dhcp | InterfaceConfigFlags::LinkLocal);
    EXPECT_EQ(comms->tcpPort(), 0);
    EXPECT_TRUE(comms->slpAgent().registrations().empty());

    network->addressValue = 0x7F000002;
    network->report(InterfaceEvent::IP_ADDRESS_CHANGED);
    ASSERT_TRUE(waitUntil([&] { return comms->interfaceState() == LocalProcessorComms::Serving; }));
    EXPECT_EQ(comms->tcpPort(), firstPort);
    ASSERT_EQ(comms->slpAgent().registrations().size(), 1u);
    EXPECT_EQ(comms->slpAgent().registrations()[0].url, QStringLiteral("service:processor.corvane://127.0.0.2"));
}

TEST_F(LocalProcessorCommsTest, LinkDownStopsServingAndLinkUpStartsAgain)
{
    serving();
    auto client = connectClient();
    network->report(InterfaceEvent::ETH_LINK_DOWN);
    ASSERT_TRUE(waitUntil([&] { return comms->interfaceState() == LocalProcessorComms::Down; }));
    EXPECT_TRUE(client->waitClosed(1000));
    EXPECT_EQ(comms->tcpPort(), 0);
    EXPECT_TRUE(comms->slpAgent().registrations().empty());
    Socket refused;
    refused.create(true, 0);
    EXPECT_NE(refused.connect(SocketAddress::fromAddressAndPort(Loopback, firstPort)), 1);
    refused.close();

    network->report(InterfaceEvent::ETH_LINK_UP);
    ASSERT_TRUE(waitUntil([&] { return comms->interfaceState() == LocalProcessorComms::Serving; }));
    auto again = connectClient();
    // Events of other interfaces change nothing.
    comms->handleNetEvent(InterfaceIndex + 1, InterfaceEvent::ETH_LINK_DOWN);
    EXPECT_EQ(comms->interfaceState(), LocalProcessorComms::Serving);
}

// The interface's thread outlives the instance: it goes on reporting while the main thread
// destroys the instance, and its events reach whichever instance there is when the main thread
// takes them, never the destroyed one. Under ThreadSanitizer the instance is also never looked up
// off the main thread. The counters are relaxed, so that they order nothing between the threads.
TEST_F(LocalProcessorCommsTest, InterfaceEventsDuringTheDestructionReachNoDestroyedInstance)
{
    serving();
    std::atomic<int> reports{0};
    std::atomic<bool> stopReporting{false};
    std::thread interfaceThread([&] {
        while (!stopReporting.load(std::memory_order_relaxed)) {
            network->report(InterfaceEvent::ETH_LINK_DOWN);
            reports.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::yield();
        }
    });
    const auto reportsPast = [&](int count) {
        return waitUntil([&] { return reports.load(std::memory_order_relaxed) > count; });
    };
    EXPECT_TRUE(reportsPast(0));
    ProcessorComms::destroyInstance();
    comms = nullptr;
    // Reports made once the instance is gone.
    EXPECT_TRUE(reportsPast(reports.load(std::memory_order_relaxed) + 100));
    stopReporting = true;
    interfaceThread.join();
    QCoreApplication::processEvents();

    // A new instance takes the interface's events.
    serving();
    EXPECT_EQ(comms->interfaceState(), LocalProcessorComms::Serving);
}

TEST_F(LocalProcessorCommsTest, RemoteSyslogRestartsTheDaemonWithBoundedWaits)
{
    testing_support::LogCapture log;
    serving();
    runner.clearHistory();
    ProcessorProperties::Data remote = properties;
    remote.syslogEnabled = true;
    remote.syslogAddress = 0xC0A8000A;
    comms->handleProcessorPropertiesChanged(properties, remote);
    EXPECT_EQ(runner.historyText(),
              (QStringList{QStringLiteral("killall syslogd"), QStringLiteral("syslogd -L -R 192.168.0.10")}));
    EXPECT_TRUE(isSystemLogOpen());

    // A killall that never ends is given up after its wait; the daemon is started all the same.
    runner.answer(QStringLiteral("killall"), {}, [](const Simulation::CommandRunner::CommandLine &) {
        Hardware::CommandResult hung;
        hung.started = true;
        return hung;
    });
    runner.clearHistory();
    ProcessorProperties::Data local = remote;
    local.syslogEnabled = false;
    comms->handleProcessorPropertiesChanged(remote, local);
    EXPECT_EQ(runner.historyText(), (QStringList{QStringLiteral("killall syslogd"), QStringLiteral("syslogd")}));
    EXPECT_TRUE(log.contains("\"killall syslogd\" did not end within 5 s")) << log.text();
    EXPECT_FALSE(isSystemLogOpen());

    // The same syslog settings run nothing.
    runner.clearHistory();
    comms->handleProcessorPropertiesChanged(local, local);
    EXPECT_TRUE(runner.historyText().isEmpty());
}

TEST_F(LocalProcessorCommsTest, ThePeerGetsTheDateAndTimeAndTheLogLinesOfSyslogPriorities)
{
    serving();
    auto client = connectClient();
    client->send(ConnectRequestPacket());
    ASSERT_TRUE(waitUntil([&] { return comms->isPeerConnected(); }));
    addLogSink(&LocalProcessorComms::logSink, comms);
    logTrace(0, "a trace line\n");
    logMessage(127, "below the syslog priorities");
    logMessage(LogPriorities::Warning, "forwarded warning");
    logMessage(LogPriorities::Debug, "forwarded debug");
    logMessage(136, "above them");
    removeLogSink(&LocalProcessorComms::logSink, comms);

    std::vector<std::string> lines;
    int dateTimes = 0;
    // Until both have come; the time only bounds a hang.
    const uint64_t endMs = monotonicMs() + 30000;
    while (monotonicMs() < endMs && (dateTimes < 2 || lines.size() < 2)) {
        std::unique_ptr<ProcessorCommsPacket> packet = client->receive(int(endMs - monotonicMs()));
        if (!packet)
            break;
        if (packet->type() == DateTimePacket::PacketType) {
            ++dateTimes;
            EXPECT_LE(
                std::abs(static_cast<const DateTimePacket &>(*packet).dateTime.secsTo(QDateTime::currentDateTime())),
                2);
        } else if (packet->type() == LogMessagePacket::PacketType) {
            const auto &line = static_cast<const LogMessagePacket &>(*packet);
            lines.push_back(std::to_string(line.priority) + " " + line.text.toStdString());
        }
    }
    EXPECT_GE(dateTimes, 2); // every 200 ms here, every minute on the unit
    // The texts as the log function gives them to its sinks, with their line end.
    EXPECT_EQ(lines, (std::vector<std::string>{"132 forwarded warning\n", "135 forwarded debug\n"}));

    // Without a peer, neither is sent.
    comms->setConnectedPeer(SocketIds::None, false);
    addLogSink(&LocalProcessorComms::logSink, comms);
    logMessage(LogPriorities::Warning, "dropped");
    removeLogSink(&LocalProcessorComms::logSink, comms);
    EXPECT_TRUE(withoutHeartbeats(client->receiveTypes(500)).empty());
}

TEST_F(LocalProcessorCommsTest, AfterANetworkBootTheInterfaceKeepsItsConfiguration)
{
    bootSource = LocalProcessorComms::BootSourceNetwork;
    properties.commsPort = freePorts(16);
    create();
    EXPECT_TRUE(network->configs.empty());
    EXPECT_TRUE(comms->isStarted());
    EXPECT_EQ(comms->tcpPort(), firstPort); // the port of the properties is not taken
}

} // namespace
