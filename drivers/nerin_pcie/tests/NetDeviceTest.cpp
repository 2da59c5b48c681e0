// The panel-network device "nerin0" on the simulated kernel and network stack: open and release
// with what they build and tear down (and in which order), the double-buffered transmit through
// the TX engine's model, receive buffers split into frames, the RX stimulus, and removal of the
// board with the device open. The RX engine's model stays busy; the test fills its buffers as the
// engine would and raises its interrupt.

#include "DriverFixture.h"
#include "FakeNetStack.h"
#include "PanelFrames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using ::testing::IsEmpty;
using namespace panel_frames;

namespace {

constexpr uint32_t kTxDispatcher = 0x800000;
constexpr uint32_t kTxPrefetcher = 0x800020;
constexpr uint32_t kRxDispatcher = 0x800040;
constexpr uint32_t kRxPrefetcher = 0x800060;
constexpr unsigned kRxVector = 3;
constexpr unsigned kTxVector = 4;
constexpr unsigned kRxBuffers = 256;

class NetDeviceTest : public DriverTest
{
protected:
    void SetUp() override
    {
        stack.reset();
        DriverTest::SetUp();
        ASSERT_EQ(plugBoard(0xE005), 0);
        ASSERT_NE(stack.device(), nullptr) << "an image with DMA registers the device";
        tx = std::make_unique<fake::FakeMsgdma>(kernel.bar(2), kTxDispatcher, kTxPrefetcher, int(kTxVector));
        tx->streamOutput = true;
        tx->transferUs = 100;
        rx = std::make_unique<fake::FakeMsgdma>(kernel.bar(2), kRxDispatcher, kRxPrefetcher, int(kRxVector));
        rx->completes = false;
        for (auto *engine : {tx.get(), rx.get()})
            engine->translateThrough(kernel.bar(4) + kA2pOffset, 512);
    }
    void TearDown() override
    {
        DriverTest::TearDown();
        tx.reset();
        rx.reset();
        stack.reset();
    }

    net_device_stats &stats() { return *stack.device()->netdev_ops->ndo_get_stats(stack.device()); }
    // Receive descriptor j of the ring the RX engine was started on.
    msgdma_descriptor *rxDescriptor(unsigned j)
    {
        return static_cast<msgdma_descriptor *>(
            kernel.busToCpu(rx->lastDescriptor() + uint64_t(j) * MSGDMA_DESCRIPTOR_BYTES, MSGDMA_DESCRIPTOR_BYTES));
    }
    // What the RX engine does with a packet: bytes into buffer j, the count written back, the
    // descriptor handed to the host; then its interrupt.
    void receive(unsigned j, const Bytes &bytes)
    {
        msgdma_descriptor *desc = rxDescriptor(j);
        ASSERT_NE(desc, nullptr);
        const uint64_t bus = uint64_t(desc->write_addr_lo) | uint64_t(desc->write_addr_hi) << 32;
        auto *buffer = static_cast<uint8_t *>(kernel.busToCpu(bus, 4096));
        ASSERT_NE(buffer, nullptr);
        std::memcpy(buffer, bytes.data(), std::min<size_t>(bytes.size(), 4096));
        desc->actual_bytes = uint32_t(bytes.size());
        desc->control &= ~MSGDMA_CTRL_OWNED_BY_HW;
    }
    // Lets the TX engine's transfer finish (its interrupt schedules the completion tasklet).
    void finishTransfer() { kernel.sleepUs(200); }
    // The stack's side of transmission: it hands a frame over only while the queue runs.
    bool offer(const Bytes &frame)
    {
        if (stack.queueStopped())
            return false;
        EXPECT_EQ(stack.transmit(frame), NETDEV_TX_OK);
        return true;
    }

    fake::NetStack &stack = fake::NetStack::get();
    std::unique_ptr<fake::FakeMsgdma> tx;
    std::unique_ptr<fake::FakeMsgdma> rx;
};

TEST_F(NetDeviceTest, OpenBuildsEverythingAndReleaseTakesItAllBackInOrder)
{
    const std::vector<std::string> heldBefore = kernel.held();
    ASSERT_EQ(stack.open(), 0);
    EXPECT_TRUE(kernel.debugfsExists("nerin/ethdmatx"));
    EXPECT_TRUE(kernel.debugfsExists("nerin/ethdmarx"));
    EXPECT_EQ(rx->starts(), 1) << "the RX engine runs on its ring";
    EXPECT_TRUE(stack.workPending()) << "the RX stimulus is armed";
    const uint8_t *address = stack.device()->dev_addr;
    EXPECT_EQ(address[0] & 0x03, 0x02) << "a locally administered unicast address";
    EXPECT_NE(stack.device()->flags & IFF_NOARP, 0u);
    for (unsigned j = 0; j < kRxBuffers; ++j) {
        ASSERT_NE(rxDescriptor(j)->control & MSGDMA_CTRL_OWNED_BY_HW, 0u) << j;
        ASSERT_EQ(rxDescriptor(j)->length, 4096u) << j;
    }

    stack.events.clear();
    ASSERT_EQ(stack.stop(), 0);
    EXPECT_FALSE(kernel.debugfsExists("nerin/ethdmatx"));
    EXPECT_FALSE(kernel.debugfsExists("nerin/ethdmarx"));
    EXPECT_FALSE(stack.workPending());
    EXPECT_FALSE(rx->running());
    EXPECT_EQ(stack.events,
              std::vector<std::string>({"stop queue", "cancel work", "synchronize irq 3", "synchronize irq 4",
                                        "tasklet kill", "tasklet kill"}));
    EXPECT_EQ(kernel.held(), heldBefore) << "everything open made is freed";
    EXPECT_THAT(kernel.faults(), IsEmpty());

    ASSERT_EQ(stack.open(), 0) << "and the device opens again";
    ASSERT_EQ(stack.stop(), 0);
}

// The Part's sequence: the first frame is sent, the second waits in the other buffer and stops
// the queue, the third stays with the stack until the completion sends the second.
TEST_F(NetDeviceTest, ThreeFramesBackToBack)
{
    ASSERT_EQ(stack.open(), 0);
    const Bytes first = taggedPanelFrame(60, 42);
    const Bytes second = taggedPanelFrame(40, 22, 0xFF);
    const Bytes third = taggedPanelFrame(100, 82, 0x07);

    ASSERT_TRUE(offer(first));
    EXPECT_EQ(tx->starts(), 1);
    EXPECT_FALSE(stack.queueStopped());
    ASSERT_TRUE(offer(second));
    EXPECT_EQ(tx->starts(), 1) << "the second waits for the first";
    EXPECT_TRUE(stack.queueStopped());
    EXPECT_FALSE(offer(third)) << "the stack holds the third";

    finishTransfer();
    EXPECT_EQ(stack.runSoftInterrupts(), 1);
    EXPECT_EQ(tx->starts(), 2) << "the completion sends the waiting frame";
    EXPECT_FALSE(stack.queueStopped()) << "and wakes the queue";
    ASSERT_TRUE(offer(third));
    EXPECT_TRUE(stack.queueStopped()) << "the second is still on its way";
    finishTransfer();
    stack.runSoftInterrupts();
    EXPECT_EQ(tx->starts(), 3);
    finishTransfer();
    stack.runSoftInterrupts();
    EXPECT_EQ(tx->starts(), 3) << "nothing more to send: TX goes idle";
    ASSERT_TRUE(offer(first)) << "and the next frame goes out at once";
    EXPECT_EQ(tx->starts(), 4);
    finishTransfer();
    stack.runSoftInterrupts();

    ASSERT_EQ(tx->streamed.size(), 4u);
    // On this board the destination's first byte travels in the tag: 0x05 << 4 into its low
    // byte, bit 8 of the id cleared, the address byte 0. Broadcast keeps its address.
    Bytes sent = first;
    sent[0] = 0x00;
    sent[14] = 0x00;
    sent[15] = 0x23 | 0x50;
    EXPECT_EQ(tx->streamed[0], sent);
    EXPECT_EQ(tx->streamed[1].size(), 48u) << "a 40-byte frame goes with at least 48 bytes";
    EXPECT_TRUE(std::equal(second.begin(), second.end(), tx->streamed[1].begin()));
    EXPECT_EQ(tx->streamed[2][0], 0x00);
    EXPECT_EQ(tx->streamed[2][15], 0x23 | 0x70);
    EXPECT_EQ(stats().tx_packets, 4u);
    EXPECT_EQ(stats().tx_bytes, 60u + 40 + 100 + 60);
    EXPECT_EQ(stats().tx_dropped, 0u);
    ASSERT_EQ(stack.stop(), 0);
}

TEST_F(NetDeviceTest, FramesThatAreNotSentAreFreedAndReportedSent)
{
    ASSERT_EQ(stack.open(), 0);
    struct
    {
        const char *what;
        Bytes frame;
        const char *logged; // nullptr: dropped silently
    } cases[] = {
        {"over the MTU", taggedPanelFrame(1501, 1483),
         "nerin_pcie_net Error: packet is too big len = 1501, max = 1500"},
        {"length and header differ", taggedPanelFrame(60, 40),
         "nerin_pcie_net Error: packet len 60 does not match zorvin header 40"},
        {"untagged", withType(taggedPanelFrame(60, 42), 12, 0x8944), nullptr},
        {"another inner type", withType(taggedPanelFrame(60, 42), 16, 0x0800), nullptr},
        {"14 bytes from a raw socket", taggedPanelFrame(14, 0), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const size_t logLines = kernel.log().size();
        EXPECT_EQ(stack.transmit(c.frame), NETDEV_TX_OK);
        EXPECT_EQ(tx->starts(), 0);
        EXPECT_EQ(kernel.log().size(), logLines + (c.logged ? 1 : 0));
        if (c.logged) {
            EXPECT_TRUE(kernel.logged(c.logged));
        }
    }
    EXPECT_EQ(stats().tx_packets, 0u);

    // A frame in fragments is copied whole.
    const Bytes fragmented = taggedPanelFrame(200, 182);
    EXPECT_EQ(stack.transmit(fragmented, 16), NETDEV_TX_OK);
    finishTransfer();
    stack.runSoftInterrupts();
    ASSERT_EQ(tx->streamed.size(), 1u);
    EXPECT_TRUE(std::equal(fragmented.begin() + 16, fragmented.end(), tx->streamed[0].begin() + 16));
    ASSERT_EQ(stack.stop(), 0);
}

TEST_F(NetDeviceTest, ReceiveBuffersAreSplitIntoFramesAndGoBackToTheEngine)
{
    ASSERT_EQ(stack.open(), 0);
    // Two panel frames from port 3 (tag low byte 0x3 << 4 | 0x3) and an IPv4 frame behind them.
    Bytes one = taggedPanelFrame(60, 42);
    Bytes two = taggedPanelFrame(40, 22);
    one[15] = two[15] = 0x33;
    Bytes buffer = one;
    buffer.insert(buffer.end(), two.begin(), two.end());
    const Bytes ipv4 = untagged(0x0800, 60);
    buffer.insert(buffer.end(), ipv4.begin(), ipv4.end());
    receive(5, buffer);
    receive(9, taggedPanelFrame(60, 42));
    ASSERT_TRUE(kernel.raiseVector(kRxVector));
    EXPECT_EQ(stack.runSoftInterrupts(), 1);

    ASSERT_EQ(stack.received.size(), 3u);
    Bytes expected = one;
    expected[6] = 0x03; // the port back in the source's first byte
    expected[15] = 0x03;
    EXPECT_EQ(stack.received[0], expected);
    EXPECT_EQ(stack.received[1].size(), 40u);
    EXPECT_EQ(stack.received[2].size(), 60u);
    EXPECT_EQ(stats().rx_packets, 3u);
    EXPECT_EQ(stats().rx_bytes, 160u);
    EXPECT_EQ(stats().rx_dropped, 1u) << "the IPv4 frame ends its buffer";
    EXPECT_TRUE(kernel.logged("nerin_pcie_net Unhandled ethertype 0x800 buffer_remaining 60"));
    for (unsigned j : {5u, 9u})
        EXPECT_NE(rxDescriptor(j)->control & MSGDMA_CTRL_OWNED_BY_HW, 0u) << "buffer " << j << " back to the engine";

    // No socket buffer left: the rest of that buffer is given up, the buffer still goes back.
    stack.failAllocations = 1;
    receive(6, buffer);
    ASSERT_TRUE(kernel.raiseVector(kRxVector));
    stack.runSoftInterrupts();
    EXPECT_EQ(stack.received.size(), 3u);
    EXPECT_EQ(stats().rx_dropped, 2u);
    EXPECT_TRUE(kernel.logged("nerin_pcie_net Unable to alloc skb"));
    EXPECT_NE(rxDescriptor(6)->control & MSGDMA_CTRL_OWNED_BY_HW, 0u);
    ASSERT_EQ(stack.stop(), 0);
}

TEST_F(NetDeviceTest, TheStimulusFindsALostInterruptAndRestartsAStalledEngine)
{
    ASSERT_EQ(stack.open(), 0);
    receive(0, taggedPanelFrame(60, 42));
    EXPECT_EQ(stack.runDelayedWork(), 1);
    EXPECT_TRUE(kernel.logged("nerin_pcie_net RX Stim: found descriptor not owned by HW, IRQ 0"));
    EXPECT_TRUE(stack.workPending()) << "re-armed";
    stack.runSoftInterrupts();
    EXPECT_EQ(stack.received.size(), 1u);

    // All owned and the engine busy: nothing to do but re-arm.
    const size_t logLines = kernel.log().size();
    EXPECT_EQ(stack.runDelayedWork(), 1);
    EXPECT_EQ(kernel.log().size(), logLines);
    EXPECT_TRUE(stack.workPending());

    // The engine stalled: it is stopped, reset and started on its ring again.
    kernel.mmioWrite(MSGDMA_DCTRL_STOP, kernel.bar(2) + kRxDispatcher + MSGDMA_DISP_CONTROL);
    ASSERT_FALSE(rx->running());
    EXPECT_EQ(stack.runDelayedWork(), 1);
    EXPECT_TRUE(kernel.logged("nerin_pcie_net RX Stim: DMA engine not busy, attempting restart"));
    EXPECT_EQ(rx->starts(), 2);
    EXPECT_TRUE(rx->running());
    EXPECT_TRUE(stack.workPending());
    ASSERT_EQ(stack.stop(), 0);
}

// Nothing is freed under an engine, a handler or a tasklet: a transfer in flight, a completion
// scheduled and a receive waiting when the device closes.
TEST_F(NetDeviceTest, ReleaseWhileATransferRunsAndTaskletsWait)
{
    ASSERT_EQ(stack.open(), 0);
    tx->transferUs = 1000000000;
    ASSERT_TRUE(offer(taggedPanelFrame(60, 42)));
    ASSERT_TRUE(offer(taggedPanelFrame(60, 42)));
    EXPECT_TRUE(tx->running());
    receive(1, taggedPanelFrame(60, 42));
    ASSERT_TRUE(kernel.raiseVector(kRxVector));
    ASSERT_TRUE(kernel.raiseVector(kTxVector));

    ASSERT_EQ(stack.stop(), 0);
    EXPECT_FALSE(tx->running()) << "the TX engine is stopped before its buffers go";
    EXPECT_TRUE(stack.received.empty()) << "a tasklet that runs after the close does nothing";
    EXPECT_EQ(stack.runSoftInterrupts(), 0);
    EXPECT_THAT(kernel.faults(), IsEmpty());
    // Interrupts after the close are ignored.
    ASSERT_TRUE(kernel.raiseVector(kRxVector));
    EXPECT_EQ(stack.runSoftInterrupts(), 0);
}

TEST_F(NetDeviceTest, RemovingTheBoardClosesAnOpenDevice)
{
    ASSERT_EQ(stack.open(), 0);
    ASSERT_TRUE(offer(taggedPanelFrame(60, 42)));
    kernel.unplug();
    EXPECT_EQ(stack.device(), nullptr);
    EXPECT_FALSE(tx->running());
    EXPECT_THAT(kernel.faults(), IsEmpty());
}

class NetDeviceRegistrationTest : public DriverTest
{ };

TEST_F(NetDeviceRegistrationTest, AFailedRegistrationLeavesTheBoardWithoutADevice)
{
    fake::NetStack &stack = fake::NetStack::get();
    stack.reset();
    stack.registerResult = -EEXIST;
    EXPECT_EQ(plugBoard(0xE005), 0) << "the board binds without its network device";
    EXPECT_EQ(stack.device(), nullptr);
    EXPECT_TRUE(kernel.logged("Error registering nerin net device -17"));
    ASSERT_TRUE(kernel.raiseVector(kTxVector));
    ASSERT_TRUE(kernel.raiseVector(kRxVector));
    EXPECT_EQ(stack.runSoftInterrupts(), 0) << "interrupts without a device do nothing";
    stack.reset();
}

} // namespace
