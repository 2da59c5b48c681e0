// Topology discovery on real panel ports: veth pairs in this test's own network and mount
// namespaces, the unit's ends opened through Hardware::RawInterface, either joined back to back or
// with the simulated receiver cards on the other ends forwarding probes between ports.

#include "topology/TopologyDiscovery.h"

#include "hardware/RawInterface.h"
#include "panel_simulator/PacketPort.h"
#include "panel_simulator/PanelSimulator.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "os/net/NetworkInterfaces.h"

#include "testing/Bytes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace topology_network_test {

constexpr quint16 PanelEtherType = 0x8944;

MacAddress unitAddress(quint8 n)
{
    return MacAddress{0x02, 0x10, 0x20, 0x30, 0x40, quint8(0x50 + n)};
}

QString macText(const MacAddress &mac)
{
    return QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
}

// The panel controller's part for the probes: one raw interface per port; a frame goes out with the
// first byte of its destination replaced by the sub-port and comes in with that byte of its source
// taken out into the receiving interface.
class RawPortChannel : public TopologyFrameChannel
{
public:
    bool open(quint32 port, const char *interfaceName)
    {
        const int index = findNetworkInterface(interfaceName);
        std::unique_ptr<Hardware::RawInterface> raw(Hardware::RawInterface::create(index, PanelEtherType));
        if (!raw)
            return false;
        raw->callback = &RawPortChannel::received;
        raw->userValue = this;
        m_portOfInterface[index] = port;
        m_interfaces[port] = std::move(raw);
        return true;
    }

    bool sendFrame(const MacAddress &destination, const Panel::Interface &through, const quint8 *frame,
                   int length) override
    {
        const auto found = m_interfaces.find(quint32(through.output));
        if (found == m_interfaces.end())
            return false;
        MacAddress onWire = destination;
        onWire[0] = through.dorskIndex;
        return found->second->send(onWire, frame, unsigned(length));
    }
    void setTopologyHandler(TopologyHandler handler, void *context) override
    {
        m_handler = handler;
        m_context = context;
    }

private:
    static void received(const MacAddress &source, const MacAddress &, int interfaceNumber, const uint8_t *payload,
                         unsigned length, void *self)
    {
        auto *channel = static_cast<RawPortChannel *>(self);
        if (length < 4 || payload[0] != 1 || payload[1] > 0x4F ||
            unsigned((payload[2] & 7) << 8 | payload[3]) > length || (payload[1] & 0x0F) != 7 || !channel->m_handler)
            return;
        const auto port = channel->m_portOfInterface.find(interfaceNumber);
        const Panel::Interface receivedOn(port == channel->m_portOfInterface.end() ? -1 : qint32(port->second),
                                          source[0]);
        MacAddress cleared = source;
        cleared[0] = 0;
        channel->m_handler(cleared, receivedOn, payload, channel->m_context);
    }

    std::map<quint32, std::unique_ptr<Hardware::RawInterface>> m_interfaces;
    std::map<int, quint32> m_portOfInterface;
    TopologyHandler m_handler = nullptr;
    void *m_context = nullptr;
};

std::string text(const ChannelLoopState &state)
{
    std::ostringstream out;
    for (const auto &[key, members] : state.loops) {
        out << (out.tellp() ? " " : "") << key.output << "." << int(key.dorskIndex) << ":[";
        bool first = true;
        for (const Panel::Interface &member : members) {
            out << (first ? "" : " ") << member.output << "." << int(member.dorskIndex);
            first = false;
        }
        out << "]";
    }
    return out.str();
}

bool run(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("ip"), arguments) == 0;
}

// Private namespaces for the whole program; the veth pairs, with the unit's ends at known
// addresses: tu0 <-> tu1 back to back, u0 <-> c0, u1 <-> c1 and u10 <-> c10 to the cards.
class TopologyNetwork : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!testing_support::isRoot())
            return;
        if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("sysfs", "/sys", "sysfs", 0, nullptr) != 0) {
            setUpError = new std::string(std::strerror(errno));
            return;
        }
        const struct
        {
            const char *unit;
            const char *peer;
            MacAddress address;
        } pairs[] = {{"tu0", "tu1", unitAddress(0)},
                     {"u0", "c0", unitAddress(0)},
                     {"u1", "c1", unitAddress(1)},
                     {"u10", "c10", unitAddress(1)}};
        for (const auto &pair : pairs) {
            const QString unit = QLatin1String(pair.unit), peer = QLatin1String(pair.peer);
            if (!run({"link", "add", unit, "address", macText(pair.address), "type", "veth", "peer", "name", peer}) ||
                !run({"link", "set", unit, "up"}) || !run({"link", "set", peer, "up"})) {
                setUpError = new std::string(std::string("cannot create the veth pair ") + pair.unit);
                return;
            }
        }
        // tu1 is a unit port too, at port 1's address.
        run({"link", "set", "tu1", "address", macText(unitAddress(1))});
        shutdownNetworkInterfaces();
        if (!networkInterfacesInit())
            setUpError = new std::string("no interface table");
    }

    void SetUp() override
    {
        SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
        ASSERT_EQ(setUpError, nullptr) << *setUpError;
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<PanelNetworkState>(4), panelNetworkStateRef.objectId);
    }

    TopologyPortTable table(quint8 boardType) const
    {
        TopologyPortTable ports;
        ports.boardType = boardType;
        for (quint8 i = 0; i < 8; ++i)
            ports.macAddresses[i] = unitAddress(i);
        return ports;
    }

    // Lets frames travel: the unit's event loop, and the simulated cards when there are any.
    void pump(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            for (auto &[port, packetPort] : cardPorts) {
                while (std::optional<PacketPort::Received> frame = packetPort.receive()) {
                    for (const PanelSimulator::Frame &reply : simulator->receive(
                             port, frame->source, frame->destination, frame->payload.data(), frame->payload.size())) {
                        const auto out = cardPorts.find(reply.port);
                        if (out != cardPorts.end())
                            out->second.send(reply.source, reply.destination, reply.bytes);
                    }
                }
            }
        } while (timer.elapsed() < ms);
    }

    // One whole sweep, frames travelling after each probe, then the end of the pause.
    void sweep(TopologyDiscovery &discovery, quint32 mask, const std::function<void()> &afterStart = {})
    {
        discovery.start(mask);
        if (afterStart)
            afterStart();
        pump(2);
        for (int tick = 0; tick < 1000 && discovery.isProbing(); ++tick) {
            discovery.onTimer();
            pump(2);
        }
        pump(50);
        nowMs += TopologyDiscovery::PauseMs + 1;
        discovery.onTimer();
        discovery.stop();
    }

    void openCards(const std::map<int, const char *> &ports, std::vector<SimulatedCard> cards)
    {
        for (const auto &[port, name] : ports) {
            QString error;
            std::optional<PacketPort> packetPort = PacketPort::open(QLatin1String(name), &error);
            ASSERT_TRUE(packetPort) << error.toStdString();
            cardPorts.emplace(port, std::move(*packetPort));
        }
        simulator = std::make_unique<PanelSimulator>(PanelWall{std::move(cards)});
    }

    std::string written() const
    {
        const Archive::ConstObjectPtr held = Archive::getObject(panelNetworkStateRef);
        return text(held.as<PanelNetworkState>()->channelLoops);
    }

    void setLinks(const std::vector<Panel::Interface> &linked)
    {
        Archive::EditTransaction transaction;
        auto *state = Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>();
        for (const Panel::Interface &panelInterface : linked)
            state->setPortLinkUp(panelInterface, true);
        transaction.commit();
    }

    static std::string *setUpError;
    object_test::ProjectTestDatabase database;
    RawPortChannel channel;
    quint64 nowMs = 1000;
    std::map<int, PacketPort> cardPorts;
    std::unique_ptr<PanelSimulator> simulator;
};

std::string *TopologyNetwork::setUpError = nullptr;

SimulatedCard loopingCard(quint8 last, int port, quint8 subPort, int loopPort)
{
    SimulatedCard card;
    card.mac = MacAddress{0x00, 0x1a, 0x2b, 0x3c, 0x4d, last};
    card.port = port;
    card.subPort = subPort;
    card.loopPort = loopPort;
    card.nodes.push_back({0, FixTemplateKey(1, 1, 0x0ca1)});
    return card;
}

TEST_F(TopologyNetwork, BackToBackPortsHearEachOthersProbes)
{
    ASSERT_TRUE(channel.open(0, "tu0"));
    ASSERT_TRUE(channel.open(1, "tu1"));
    setLinks({{0, 0}, {1, 0}, {2, 0}});
    TopologyDiscovery discovery(&channel, std::make_shared<OrlenPlatformDefinition>(),
                                table(TopologyDiscovery::DirectBoard), [this] { return nowMs; });
    // The sources keep the ports' own first byte (02), which the receiving interface carries.
    sweep(discovery, 0);
    EXPECT_EQ(written(), "0.0:[1.2] 1.0:[0.2] 2.0:[]");
    // Loop 0 switched on: port 1 sends no probe of its own.
    sweep(discovery, 0x1);
    EXPECT_EQ(written(), "0.0:[1.2] 1.0:[] 2.0:[]");
}

TEST_F(TopologyNetwork, SimulatedCardsCarryProbesBetweenDirectPorts)
{
    ASSERT_TRUE(channel.open(0, "u0"));
    ASSERT_TRUE(channel.open(1, "u1"));
    ASSERT_NO_FATAL_FAILURE(openCards({{0, "c0"}, {1, "c1"}}, {loopingCard(1, 0, 0, 1), loopingCard(2, 1, 0, 0)}));
    TopologyDiscovery discovery(&channel, std::make_shared<OrlenPlatformDefinition>(),
                                table(TopologyDiscovery::DirectBoard), [this] { return nowMs; });
    // Another unit's probe on port 1 is not counted.
    sweep(discovery, 0, [this] {
        EXPECT_TRUE(cardPorts.at(1).send(MacAddress{0x00, 0x77, 0x77, 0x77, 0x77, 0x77}, BroadcastMac,
                                         {0x01, 0x47, 0x00, 0x07, 0x00, 0x03, 0x00}));
    });
    EXPECT_EQ(written(), "0.0:[1.0] 1.0:[0.0]");
}

TEST_F(TopologyNetwork, SimulatedCardsCarryProbesBetweenTrunks)
{
    ASSERT_TRUE(channel.open(0, "u0"));
    ASSERT_TRUE(channel.open(10, "u10"));
    // Trunk 0 output 0 sub-port 0 loops to trunk 1; trunk 1 output 0 sub-port 2 loops back.
    ASSERT_NO_FATAL_FAILURE(openCards({{0, "c0"}, {10, "c10"}}, {loopingCard(1, 0, 1, 10), loopingCard(2, 10, 3, 0)}));
    TopologyDiscovery discovery(&channel, std::make_shared<VarroPlatformDefinition>(),
                                table(TopologyDiscovery::TrunkBoard), [this] { return nowMs; });
    sweep(discovery, 0);
    EXPECT_EQ(written(), "0.1:[10.1] 10.3:[0.3]");
}

} // namespace topology_network_test
