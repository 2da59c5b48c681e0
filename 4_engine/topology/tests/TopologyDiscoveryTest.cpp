// Topology discovery against a recording channel and a clock the test moves: the probes of each
// card type and loop mask, the sweep and its pause, and the map written to the project.

#include "topology/TopologyDiscovery.h"

#include "platform_definitions/OrlenPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include "testing/Bytes.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace topology_discovery_test {

using testing_support::bytes;

// The unit's port addresses; the first byte of 02 shows that received addresses (first byte 0)
// still match.
TopologyPortTable portTable(quint8 boardType)
{
    TopologyPortTable table;
    table.boardType = boardType;
    for (quint8 i = 0; i < 8; ++i)
        table.macAddresses[i] = MacAddress{0x02, 0x10, 0x20, 0x30, 0x40, quint8(0x50 + i)};
    return table;
}

// As received: first byte cleared.
MacAddress received(const MacAddress &address)
{
    MacAddress source = address;
    source[0] = 0;
    return source;
}

class RecordingChannel : public TopologyFrameChannel
{
public:
    struct Sent
    {
        MacAddress destination{};
        Panel::Interface through;
        QByteArray frame;
    };

    bool sendFrame(const MacAddress &destination, const Panel::Interface &through, const quint8 *frame,
                   int length) override
    {
        sent.push_back({destination, through, QByteArray(reinterpret_cast<const char *>(frame), length)});
        return true;
    }
    void setTopologyHandler(TopologyHandler installed, void *installedContext) override
    {
        handler = installed;
        context = installedContext;
    }
    void deliver(const MacAddress &source, const Panel::Interface &receivedOn, const QByteArray &frame)
    {
        ASSERT_TRUE(handler);
        handler(source, receivedOn, reinterpret_cast<const quint8 *>(frame.constData()), context);
    }

    std::vector<Sent> sent;
    TopologyHandler handler = nullptr;
    void *context = nullptr;
};

std::string text(const Panel::Interface &panelInterface)
{
    return std::to_string(panelInterface.output) + "." + std::to_string(panelInterface.dorskIndex);
}

// "0.0:[1.2] 1.0:[]" for a map.
std::string text(const ChannelLoopState &state)
{
    std::ostringstream out;
    for (const auto &[key, members] : state.loops) {
        out << (out.tellp() ? " " : "") << text(key) << ":[";
        bool first = true;
        for (const Panel::Interface &member : members) {
            out << (first ? "" : " ") << text(member);
            first = false;
        }
        out << "]";
    }
    return out.str();
}

class TopologyDiscoveryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<PanelNetworkState>(4), panelNetworkStateRef.objectId);
    }

    std::unique_ptr<TopologyDiscovery> discovery(quint8 boardType,
                                                 std::shared_ptr<const PlatformDefinition> platform = nullptr)
    {
        if (!platform)
            platform = std::make_shared<OrlenPlatformDefinition>();
        return std::make_unique<TopologyDiscovery>(&channel, platform, portTable(boardType), [this] { return nowMs; });
    }

    // Ticks until the sweep is complete (the pause begins); the probes it sent, in order.
    std::vector<RecordingChannel::Sent> finishSweep(TopologyDiscovery &d)
    {
        for (int tick = 0; tick < 1000 && d.isProbing(); ++tick)
            d.onTimer();
        EXPECT_FALSE(d.isProbing());
        std::vector<RecordingChannel::Sent> probes = channel.sent;
        channel.sent.clear();
        return probes;
    }

    // The end of the pause: the map is written and the next sweep's first probe goes out.
    void endPause(TopologyDiscovery &d)
    {
        nowMs += TopologyDiscovery::PauseMs + 1;
        d.onTimer();
        EXPECT_TRUE(d.isProbing());
    }

    void setLinks(const std::vector<Panel::Interface> &linked)
    {
        Archive::EditTransaction transaction;
        auto *state = Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>();
        for (const Panel::Interface &panelInterface : linked)
            state->setPortLinkUp(panelInterface, true);
        transaction.commit();
    }

    const PanelNetworkState &state() const
    {
        held = Archive::getObject(panelNetworkStateRef);
        return *held.as<PanelNetworkState>();
    }

    // A probe of port (direct) or trunk, output and sub-port coming back.
    QByteArray probe(int trunk, int output, int subPort) const
    {
        return bytes({0x01, 0x47, 0x00, 0x07, trunk, output, subPort});
    }

    object_test::ProjectTestDatabase database;
    RecordingChannel channel;
    quint64 nowMs = 1000;
    mutable Archive::ConstObjectPtr held;
};

TEST_F(TopologyDiscoveryTest, DirectProbesSkipTheSecondPortOfEachLoop)
{
    struct Case
    {
        quint32 mask;
        std::vector<int> ports;
    };
    const Case cases[] = {
        {0x0, {0, 1, 2, 3, 4, 5, 6, 7}},
        {0x2, {0, 1, 2, 4, 5, 6, 7}},
        {0x8, {0, 1, 2, 3, 4, 5, 6}},
        {0xF, {0, 2, 4, 6}},
    };
    auto d = discovery(TopologyDiscovery::DirectBoard);
    EXPECT_EQ(d->probeIntervalMs(), 375);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        d->start(c.mask);
        const auto probes = finishSweep(*d);
        std::vector<int> ports;
        for (const auto &sent : probes) {
            ports.push_back(sent.through.output);
            EXPECT_EQ(sent.destination, BroadcastMac);
            EXPECT_EQ(sent.through.dorskIndex, 0);
            // start, version 4 type 7, length 7, 0, port, 0
            EXPECT_BYTES(sent.frame, bytes({0x01, 0x47, 0x00, 0x07, 0x00, sent.through.output, 0x00}));
        }
        EXPECT_EQ(ports, c.ports);
        // The pause sends nothing until it is over.
        nowMs += TopologyDiscovery::PauseMs;
        d->onTimer();
        EXPECT_TRUE(channel.sent.empty());
        EXPECT_FALSE(d->isProbing());
    }
}

TEST_F(TopologyDiscoveryTest, TrunkProbesRunOutputsThenSubPortsThenTrunks)
{
    auto d = discovery(TopologyDiscovery::TrunkBoard);
    EXPECT_EQ(d->probeIntervalMs(), 15);
    struct Case
    {
        quint32 mask;
        size_t probes;
        std::vector<int> trunks;
    };
    const Case cases[] = {{0x0, 200, {0, 1, 2, 3}}, {0x1, 150, {0, 2, 3}}, {0x3, 100, {0, 2}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        d->start(c.mask);
        const auto probes = finishSweep(*d);
        ASSERT_EQ(probes.size(), c.probes);
        std::vector<int> trunks;
        for (const auto &sent : probes) {
            const int trunk = quint8(sent.frame[4]), output = quint8(sent.frame[5]), subPort = quint8(sent.frame[6]);
            if (trunks.empty() || trunks.back() != trunk)
                trunks.push_back(trunk);
            EXPECT_EQ(sent.through.output, trunk * 10 + output);
            EXPECT_EQ(sent.through.dorskIndex, subPort + 1);
        }
        EXPECT_EQ(trunks, c.trunks);
        // The output changes fastest, then the sub-port.
        EXPECT_BYTES(probes[1].frame, bytes({0x01, 0x47, 0x00, 0x07, 0, 1, 0}));
        EXPECT_BYTES(probes[10].frame, bytes({0x01, 0x47, 0x00, 0x07, 0, 0, 1}));
        EXPECT_BYTES(probes[50].frame, bytes({0x01, 0x47, 0x00, 0x07, c.trunks[1], 0, 0}));
    }
}

TEST_F(TopologyDiscoveryTest, AProbeHeardOnTheOtherPortIsWrittenOnce)
{
    setLinks({{0, 0}, {1, 0}});
    auto d = discovery(TopologyDiscovery::DirectBoard);
    d->start(0);
    // Port 0's probe comes in on port 1 through sub-port 3; nothing answers port 2.
    channel.deliver(received(portTable(1).macAddresses[0]), {1, 3}, probe(0, 0, 0));
    finishSweep(*d);
    endPause(*d);
    EXPECT_EQ(text(state().channelLoops), "0.0:[1.3] 1.0:[]");
    const PanelNetworkState *written = &state();

    // The same in the next sweep writes nothing.
    channel.deliver(received(portTable(1).macAddresses[0]), {1, 3}, probe(0, 0, 0));
    finishSweep(*d);
    endPause(*d);
    EXPECT_EQ(&state(), written) << "no transaction for an unchanged map";

    // One reply more writes the new map: port 1's probe heard on port 0.
    channel.deliver(received(portTable(1).macAddresses[0]), {1, 3}, probe(0, 0, 0));
    channel.deliver(received(portTable(1).macAddresses[1]), {0, 0}, probe(0, 1, 0));
    finishSweep(*d);
    endPause(*d);
    EXPECT_EQ(text(state().channelLoops), "0.0:[1.3] 1.0:[0.0]");
}

TEST_F(TopologyDiscoveryTest, RepliesAreMatchedWithTheProbesOrigin)
{
    auto direct = discovery(TopologyDiscovery::DirectBoard);
    direct->start(0);
    const TopologyPortTable table = portTable(1);
    // From port 2's address: port 2. From port 2's neighbour's address naming port 2: port 3.
    channel.deliver(received(table.macAddresses[2]), {5, 0}, probe(0, 2, 0));
    channel.deliver(received(table.macAddresses[3]), {6, 0}, probe(0, 2, 0));
    // Ignored: another unit's probe, a port beyond the table, a receiving port unknown, a short frame.
    channel.deliver(MacAddress{0, 0x99, 0x99, 0x99, 0x99, 0x99}, {4, 0}, probe(0, 4, 0));
    channel.deliver(received(table.macAddresses[0]), {4, 0}, probe(0, 8, 0));
    channel.deliver(received(table.macAddresses[0]), {-1, 0}, probe(0, 0, 0));
    channel.deliver(received(table.macAddresses[0]), {4, 0}, bytes({0x01, 0x47, 0x00, 0x06, 0, 0, 0}));
    direct->update();
    EXPECT_EQ(text(direct->lastWritten()), "2.0:[5.0] 3.0:[6.0]");
    direct.reset();

    // Trunk card: trunk t's address gives trunk t, else t + 1; outputs t * 10 + o, sub-port s + 1.
    auto trunk = discovery(TopologyDiscovery::TrunkBoard, std::make_shared<VarroPlatformDefinition>());
    trunk->start(0);
    channel.deliver(received(table.macAddresses[1]), {20, 1}, probe(1, 4, 0));
    channel.deliver(received(table.macAddresses[3]), {21, 5}, probe(2, 7, 4));
    channel.deliver(received(table.macAddresses[0]), {22, 1}, probe(9, 0, 0));
    trunk->update();
    EXPECT_EQ(text(trunk->lastWritten()), "14.1:[20.1] 37.5:[21.5]");
}

TEST_F(TopologyDiscoveryTest, LinkedPortsAndTarvoTrunksHaveEntries)
{
    {
        Archive::EditTransaction transaction;
        auto *network = Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>();
        network->setPortLinkUp({3, 0}, true);
        network->setPortLinkUp({4, 0}, false);
        network->setPortLinkUp({-1, 0}, true);
        network->setTrunkLinkUp(1, true);
        network->setTrunkDistributionMode(1, 1);
        network->setTrunkLinkUp(2, true); // a Sorel box: mode 0
        transaction.commit();
    }
    auto d = discovery(TopologyDiscovery::TrunkBoard, std::make_shared<VarroPlatformDefinition>());
    d->start(0);
    d->update();
    // Trunk 1's direct port is 45.
    EXPECT_EQ(text(state().channelLoops), "3.0:[] 45.0:[]");
}

TEST_F(TopologyDiscoveryTest, StopStartAndRestartBeginAfresh)
{
    setLinks({{0, 0}});
    auto d = discovery(TopologyDiscovery::DirectBoard);
    d->start(0);
    channel.deliver(received(portTable(1).macAddresses[0]), {1, 0}, probe(0, 0, 0));
    finishSweep(*d);
    endPause(*d);
    EXPECT_EQ(text(state().channelLoops), "0.0:[1.0]");

    // Restarted mid-sweep: back at port 0, the replies so far dropped, the timer going.
    channel.sent.clear();
    d->onTimer();
    d->onTimer();
    channel.deliver(received(portTable(1).macAddresses[2]), {3, 0}, probe(0, 2, 0));
    d->start(0);
    ASSERT_EQ(channel.sent.size(), 3u);
    EXPECT_EQ(channel.sent.back().through.output, 0);
    d->update();
    EXPECT_EQ(text(d->lastWritten()), "0.0:[]");

    // After stop and start a sweep that finds nothing, with nothing linked, writes nothing.
    setLinks({});
    {
        Archive::EditTransaction transaction;
        Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>()->interfaceLinks.clear();
        transaction.commit();
    }
    d->stop();
    const PanelNetworkState *before = &state();
    d->start(0);
    finishSweep(*d);
    endPause(*d);
    EXPECT_EQ(&state(), before);
    EXPECT_EQ(text(state().channelLoops), "0.0:[]") << "the earlier map stays";
}

TEST_F(TopologyDiscoveryTest, AnUnknownCardSendsNothing)
{
    testing_support::LogCapture log;
    auto d = discovery(7);
    EXPECT_EQ(d->probeIntervalMs(), 3000);
    d->start(0);
    d->start(0);
    EXPECT_TRUE(channel.sent.empty());
    size_t lines = 0;
    for (const std::string &line : log.lines())
        lines += line.find("unknown I/O card type 7") != std::string::npos;
    EXPECT_EQ(lines, 1u) << log.text();
}

TEST_F(TopologyDiscoveryTest, NoNetworkStateNoWrite)
{
    {
        Archive::EditTransaction transaction;
        Archive::removeObject(MISC_STATE_ARRAY_ID, Archive::getObject(panelNetworkStateRef));
        transaction.commit();
    }
    auto d = discovery(TopologyDiscovery::DirectBoard);
    d->start(0);
    channel.deliver(received(portTable(1).macAddresses[0]), {1, 0}, probe(0, 0, 0));
    d->update();
    EXPECT_EQ(text(d->lastWritten()), "") << "kept for when the project has its state";
    // The state comes back: the same result is written then.
    database.add(MISC_STATE_ARRAY_ID, std::make_unique<PanelNetworkState>(4), panelNetworkStateRef.objectId);
    d->update();
    EXPECT_EQ(text(state().channelLoops), "0.0:[1.0]");
}

} // namespace topology_discovery_test
