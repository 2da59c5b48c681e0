// Construction, ports, redundancy masks, sending and receiving of the panel controller on veth
// pairs and on stand-in interfaces, and its read-write lock.

#include "panel_comms/PanelController.h"
#include "panel_comms/tests/PanelTestNetwork.h"
#include "panel_comms/tests/PanelTestProject.h"

#include "hardware/RawInterface.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <thread>

namespace controller_test {

using panel_test::PanelTestNetwork;
using panel_test::SentFrame;

TEST(ReentrantReadWriteLock, TheWriterMayReadAndWriteAgain)
{
    ReentrantReadWriteLock lock;
    lock.lockForWrite();
    lock.lockForRead();
    EXPECT_TRUE(lock.isWriter());
    EXPECT_EQ(lock.writeDepth(), -2);
    lock.unlock();
    lock.unlock();
    EXPECT_FALSE(lock.isWriter());
    EXPECT_EQ(lock.writeDepth(), 0);
    // Free again: another thread gets it for writing.
    std::thread other([&] {
        lock.lockForWrite();
        lock.lockForWrite();
        lock.unlock();
        lock.unlock();
    });
    other.join();
    EXPECT_EQ(lock.writeDepth(), 0);
}

TEST(ReentrantReadWriteLock, ReadersShareAndWritersExclude)
{
    ReentrantReadWriteLock lock;
    int value = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                if (t % 2 == 0) {
                    WriteLocker locked(lock);
                    ReadLocker again(lock);
                    ++value;
                } else {
                    ReadLocker locked(lock);
                    EXPECT_GE(value, 0);
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(value, 4000);
}

class PanelPorts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
        network_ = std::make_unique<PanelTestNetwork>(4);
        ASSERT_TRUE(network_->ok()) << network_->error().toStdString();
    }
    std::unique_ptr<PanelTestNetwork> network_;
};

TEST_F(PanelPorts, APortThatCannotBeOpenedKeepsItsNumber)
{
    // Four pairs: eight interfaces (indices 0-7); index 9 does not exist.
    const std::vector<int> &ports = network_->portInterfaces();
    PanelController controller({ports[1], 9, ports[2], ports[3]}, 1, nullptr);
    const int highest = std::max({ports[1], ports[2], ports[3]});
    EXPECT_EQ(controller.rawInterfaceSlots(), size_t(highest + 1));
    const std::map<quint32, quint32> expected{{0, quint32(ports[1])}, {2, quint32(ports[2])}, {3, quint32(ports[3])}};
    EXPECT_EQ(controller.portInterfaces(), expected);
    // Port 1 has no interface: it counts as interface 0, which was not opened.
    const quint8 frame[8] = {1, 0x45, 0, 8, 0, 0, 0, 0};
    const bool interfaceZeroOpened = ports[1] == 0 || ports[2] == 0 || ports[3] == 0;
    EXPECT_EQ(controller.sendFrame({0, 1, 2, 3, 4, 5}, Panel::Interface(1, 0), frame, 8), interfaceZeroOpened);
}

TEST_F(PanelPorts, SendingReplacesTheFirstByteByTheSubPort)
{
    PanelController controller(network_->portInterfaces(), 1, nullptr);
    const quint8 frame[8] = {1, 0x45, 0, 8, 0, 0, 0, 0};
    ASSERT_TRUE(controller.sendFrame({0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, Panel::Interface(2, 0x03), frame, 8));
    const std::optional<SentFrame> sent = network_->waitFor([](const SentFrame &) { return true; });
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->port, 2);
    EXPECT_EQ(sent->destination, (MacAddress{0x03, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}));
    EXPECT_BYTES(sent->payload.left(8), QByteArray(reinterpret_cast<const char *>(frame), 8));
    EXPECT_FALSE(controller.sendFrame({0, 1, 2, 3, 4, 5}, Panel::Interface(7, 0), frame, 8));
}

struct LoopCase
{
    quint32 mode;
    quint32 loops;
    size_t ports;
    quint64 primary;
    quint64 secondary;
};

TEST_F(PanelPorts, RedundantLoopsMarkPrimaryAndSecondaryOutputs)
{
    const std::vector<int> &all = network_->portInterfaces();
    const int highest = *std::max_element(all.begin(), all.end());
    const LoopCase cases[] = {
        {2, 3, 4, 0x3FF003FFull, 0xFFC00FFC00ull},
        {2, 4, 4, 0, 0},
        {1, 1, 4, 0x1, 0x2},
        {1, 0, 4, 0, 0},
    };
    for (const LoopCase &c : cases) {
        PanelController controller(std::vector<int>(all.begin(), all.begin() + long(c.ports)), c.mode, nullptr);
        ASSERT_TRUE(controller.start(c.loops));
        EXPECT_EQ(controller.redundantPrimaryOutputs(), c.primary) << c.mode << " " << c.loops;
        EXPECT_EQ(controller.redundantSecondaryOutputs(), c.secondary) << c.mode << " " << c.loops;
        // A second start changes nothing.
        EXPECT_TRUE(controller.start(0xFFFFFFFF));
        EXPECT_EQ(controller.redundantPrimaryOutputs(), c.primary);
    }
    // Mode 1 counts loops by the slots of the interface table: loops 0 and 2 need 6 slots.
    PanelController controller(all, 1, nullptr);
    ASSERT_TRUE(controller.start(5));
    quint64 primary = 0x1;
    quint64 secondary = 0x2;
    if (highest + 1 >= 6) {
        primary |= 0x10;
        secondary |= 0x20;
    }
    EXPECT_EQ(controller.redundantPrimaryOutputs(), primary);
    EXPECT_EQ(controller.redundantSecondaryOutputs(), secondary);
}

TEST(PanelControllerStart, WithoutAnyInterfaceItDoesNotStart)
{
    PanelController controller({1000, 1001}, 1, nullptr);
    EXPECT_EQ(controller.rawInterfaceSlots(), 0u);
    EXPECT_FALSE(controller.start(0));
    EXPECT_FALSE(controller.isStarted());
}

TEST(PanelControllerReceive, EveryFrameCountsAsActivityOnTheMonotonicClock)
{
    PanelController controller({}, 1, nullptr);
    const quint8 shortFrame[3] = {1, 0x45, 0};
    const PortActivity before = controller.portActivity();
    EXPECT_EQ(before.lastSeen(3), 0);
    controller.dispatchFrame({}, Panel::Interface(3, 2), shortFrame, 3);
    const PortActivity after = controller.portActivity();
    EXPECT_GE(after.lastSeen(3), before.now);
    EXPECT_LE(after.lastSeen(3), after.now);
    EXPECT_TRUE(after.seenWithin(3, 1000));
    EXPECT_EQ(after.lastSeen(2), 0);
}

TEST(PanelControllerReceive, TopologyFramesGoToTheInstalledHandler)
{
    PanelController controller({}, 1, nullptr);
    struct Seen
    {
        int count = 0;
        Panel::Interface port;
    } seen;
    const quint8 frame[24] = {1, 0x47, 0, 24};
    controller.dispatchFrame({}, Panel::Interface(1, 0), frame, sizeof frame);
    controller.setTopologyHandler(
        [](const MacAddress &, const Panel::Interface &port, const quint8 *, void *context) {
            auto *s = static_cast<Seen *>(context);
            ++s->count;
            s->port = port;
        },
        &seen);
    controller.dispatchFrame({}, Panel::Interface(1, 4), frame, sizeof frame);
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.port, Panel::Interface(1, 4));
}

// A raw interface without a socket: it keeps what is sent and delivers what a test hands it.
class StandInInterface : public Hardware::RawInterface
{
public:
    struct Sent
    {
        int interfaceNumber = 0;
        MacAddress destination{};
        QByteArray payload;
    };

    StandInInterface(int interfaceNumber, std::vector<Sent> &sent)
        : Hardware::RawInterface(interfaceNumber), m_sent(sent)
    { }
    bool send(const MacAddress &destination, const uint8_t *payload, unsigned length) override
    {
        m_sent.push_back(
            {interfaceNumber(), destination, QByteArray(reinterpret_cast<const char *>(payload), int(length))});
        return true;
    }

private:
    std::vector<Sent> &m_sent;
};

TEST(PanelControllerStandIn, OpenedInterfacesCarryTheFramesBothWays)
{
    panel_test::PanelTestProject project;
    const FixTemplateKey key(0x07, 0x01, 0x0ca1);
    project.addTemplate(key);
    std::vector<StandInInterface::Sent> sent;
    std::vector<StandInInterface *> opened;
    PanelController controller({5, -1, 7}, 1, nullptr, nullptr, PanelController::Intervals(), [&](int number) {
        opened.push_back(new StandInInterface(number, sent));
        return opened.back();
    });
    controller.setTemplateLookup(project.lookup());
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0]->interfaceNumber(), 5);
    EXPECT_EQ(opened[1]->interfaceNumber(), 7);
    ASSERT_TRUE(controller.start(0));

    // A card's announcement on output port 2 (interface 7), from sub-port 3 of its address.
    SimulatedCard card = panel_test::testCard(0x21, 4, 2, key);
    PanelWall wall;
    wall.cards = {card};
    const std::vector<quint8> announcement = PanelSimulator(wall).announcement(0);
    MacAddress source = card.mac;
    source[0] = 3;
    opened[1]->deliver(source, announcement.data(), unsigned(announcement.size()));

    const std::optional<PanelController::NodeState> node = controller.nodeState(panel_test::nodeOf(0x21));
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->pending);
    // Its read-out goes back through the same interface, to the sub-port it came from.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().interfaceNumber, 7);
    MacAddress expected = card.mac;
    expected[0] = 3;
    EXPECT_EQ(sent.front().destination, expected);
    EXPECT_EQ(quint8(sent.front().payload[1]) & 0x0F, PanelNetwork::ParameterFrame);
}

} // namespace controller_test
