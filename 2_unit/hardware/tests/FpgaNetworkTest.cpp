// The scheduler, SID and Ethernet block accessors on the simulated board: the register writes each
// one makes (from the board's log), what they read, the MDIO transactions and resets as the
// simulated blocks carry them out, and the waits that time out.

#include "hardware/FpgaNetwork.h"
#include "SimulatedFpga.h"
#include "hardware/FpgaEth.h"
#include "hardware_simulation/blocks/ComponentWindow.h"
#include "hardware_simulation/blocks/EthernetComponent.h"
#include "hardware_simulation/blocks/MdioMaster.h"
#include "hardware_simulation/blocks/SchedulerControl.h"
#include "hardware_simulation/blocks/SidController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Hardware;
using HardwareTest::SimulatedFpga;
using Simulation::BoardEvent;

namespace {

// Checks the accessors by comparing the board's log of register writes, as offset and value pairs,
// with literal lists, so the address, the value and the order of the writes are all pinned. A test
// opens its windows, clears the log of what the opening did, calls the accessors and collects
// their writes with writes(). Values that the hardware would supply are planted through the
// simulated blocks, and stuck register bits bring about the time-outs. Since writes() empties the
// shared log, the order in which a test queries it matters.
struct Write
{
    uint64_t offset;
    uint32_t value;
    bool operator==(const Write &other) const { return offset == other.offset && value == other.value; }
};

// GoogleTest prints a mismatch through this operator, which it finds because it shares the
// namespace of Write. The stream is set back to decimal so that numbers printed afterwards read as
// usual.
std::ostream &operator<<(std::ostream &out, const Write &write)
{
    return out << std::hex << "0x" << write.offset << "=0x" << write.value << std::dec;
}

// As the upper end of a range it takes in the whole BAR, so a write to an unexpected register
// shows up as well.
constexpr uint64_t allOf = ~0ull;

} // namespace

class FpgaNetworkTest : public ::testing::Test
{
protected:
    // Register writes to [from, to) of a BAR since the last call.
    std::vector<Write> writes(unsigned bar, uint64_t from, uint64_t to)
    {
        std::vector<Write> result;
        for (const BoardEvent &event : fpga.board.log().registerWrites(bar, from, to))
            result.push_back({event.address, event.value});
        // This empties the whole log, with the DMA events and the writes outside the range, so
        // whatever else a test wants from it has to be read first.
        fpga.board.log().clear();
        return result;
    }
    std::vector<BoardEvent> dmaEvents()
    {
        // Keeps the order of the log and leaves the log as it is; a test that needs both kinds of
        // event calls this before writes().
        std::vector<BoardEvent> result;
        for (const BoardEvent &event : fpga.board.log().events()) {
            if (event.kind == BoardEvent::Kind::DmaToDevice || event.kind == BoardEvent::Kind::DmaFromDevice)
                result.push_back(event);
        }
        return result;
    }
    // The simulated Ethernet block at a base offset of region 2; its setters give the hardware's
    // side of its registers.
    std::shared_ptr<Simulation::EthernetComponent> ethernet(uint64_t base)
    {
        // The result can be null, so the tests assert on it before they plant values through it.
        return fpga.board.blockAt<Simulation::EthernetComponent>(2, base);
    }
    void captureMessages() { ::testing::internal::CaptureStderr(); }
    std::string messages() { return ::testing::internal::GetCapturedStderr(); }

    SimulatedFpga fpga;
};

TEST_F(FpgaNetworkTest, SchedulerWrites)
{
    FpgaNetwork network;
    ASSERT_TRUE(network.initScheduler());
    ASSERT_NE(network.descriptorBuffer(), nullptr);
    ASSERT_NE(network.outputTableBuffer(), nullptr);
    // Drops what the initialisation logged, so that the lists below hold the writes of the setters
    // alone.
    fpga.board.log().clear();

    // 8, 10 and 12 bits become the codes 0, 1 and 2. Any other depth in the table, even 9 between
    // two valid ones, must be refused without a write.
    struct Depth
    {
        uint32_t bits;
        bool accepted;
        uint32_t code;
    } depths[] = {{8, true, 0}, {10, true, 1}, {12, true, 2}, {16, false, 0}, {0, false, 0}, {9, false, 0}};
    for (const Depth &d : depths) {
        EXPECT_EQ(network.setBitDepth(d.bits), d.accepted) << d.bits;
        const std::vector<Write> expected = d.accepted ? std::vector<Write>{{0x24, d.code}} : std::vector<Write>{};
        EXPECT_EQ(writes(0, 0, allOf), expected) << d.bits;
    }

    // The index goes into the top four bits and the kind into the lowest two: 0 off, 1 position, 2
    // colour. Coordinates are 13-bit two's complement, so (-1, 5) at index 9 gives 5 << 15, 0x1FFF
    // << 2 and 1, together 0x9002FFFD. 4095 and -4096 are the ends of that range. Index 9 is the
    // last one accepted.
    struct Overlay
    {
        uint32_t index;
        uint32_t entry;
        bool accepted;
        uint32_t word;
    } overlays[] = {
        {3, FpgaNetwork::overlayOffEntry(), true, 0x30000000},
        {9, FpgaNetwork::overlayPositionEntry(-1, 5), true, 0x90000000u | 5u << 15 | 0x1FFFu << 2 | 1},
        {0, FpgaNetwork::overlayPositionEntry(4095, -4096), true, 0x1000u << 15 | 0x0FFFu << 2 | 1},
        {1, FpgaNetwork::overlayColourEntry(0x12, 0x34, 0x56), true,
         0x10000000u | 0x12u << 18 | 0x34u << 10 | 0x56u << 2 | 2},
        {10, FpgaNetwork::overlayOffEntry(), false, 0},
        {0xFFFFFFFF, FpgaNetwork::overlayColourEntry(1, 2, 3), false, 0},
    };
    for (const Overlay &o : overlays) {
        EXPECT_EQ(network.setOverlayEntry(o.index, o.entry), o.accepted) << o.index;
        const std::vector<Write> expected = o.accepted ? std::vector<Write>{{0x44, o.word}} : std::vector<Write>{};
        EXPECT_EQ(writes(0, 0, allOf), expected) << o.index;
    }

    EXPECT_TRUE(network.setPortAddress(2, 0xABCDEF));
    // One step of the factor is 1/131072: 1.5 becomes 196608 and -0.5 becomes -65536, stored as
    // two's complement.
    EXPECT_TRUE(network.setScaleFactor(1.5));
    EXPECT_TRUE(network.setScaleFactor(-0.5));
    EXPECT_TRUE(network.setScaleFactor(1.0 / 262144)); // half a step rounds away from zero
    EXPECT_TRUE(network.setOutputEnabled(true));
    EXPECT_TRUE(network.setPortFlagA(3, true));
    EXPECT_TRUE(network.setPortFlagB(1, true));
    EXPECT_TRUE(network.triggerUpdate());
    EXPECT_TRUE(network.setTimingWord(0xCAFEF00D));
    EXPECT_TRUE(network.setTimingByte(0x7F));
    EXPECT_TRUE(network.setTableByte(0x42));
    // 1e9 × 131072 is about 1.3e14, far more than the 32-bit register holds, so the call is
    // refused and adds no entry to the list below.
    EXPECT_FALSE(network.setScaleFactor(1e9));
    // One list for all the calls above, in the order they were made; it spans the control
    // registers as well as the timing and table registers at 0x60000 and 0xA0000.
    EXPECT_EQ(writes(0, 0, allOf),
              (std::vector<Write>{
                  {0x08, 0xABCDEF},
                  {0x28, 196608},
                  {0x28, uint32_t(-65536)},
                  {0x28, 1},
                  {0x2C, 1},
                  {0x40, 1},
                  {0x50, 1},
                  {0x48, 1},
                  {0x60004, 0xCAFEF00D},
                  {0x60008, 0x7F},
                  {0xA07F8, 0x42},
              }));

    std::array<uint32_t, FpgaNetwork::TableWords> table;
    // Each entry differs from the others, so a word that is swapped, skipped or written twice is
    // noticed.
    for (size_t i = 0; i < table.size(); i++)
        table[i] = uint32_t(i * 3 + 1);
    EXPECT_TRUE(network.loadTable(table));
    const std::vector<Write> tableWrites = writes(0, 0xA0000, 0xA0800);
    ASSERT_EQ(tableWrites.size(), FpgaNetwork::TableWords + 1);
    for (size_t i = 0; i < table.size(); i++)
        EXPECT_EQ(tableWrites[i], (Write{0xA0000 + 4 * i, table[i]}));
    // The 1 at 0xA07FC has to follow the last table word; written earlier, it would come before a
    // complete table.
    EXPECT_EQ(tableWrites.back(), (Write{0xA07FC, 1}));
}

TEST_F(FpgaNetworkTest, SchedulerReads)
{
    FpgaNetwork network;
    ASSERT_TRUE(network.initScheduler());
    auto control = fpga.board.blockAt<Simulation::SchedulerControl>(0, 0);
    ASSERT_NE(control, nullptr);
    control->setPortPeriodMax(2, 31250);
    // The bit depth written at 0x24 is not what a read of 0x24 shows.
    EXPECT_TRUE(network.setBitDepth(12));
    // A port without a planted period reads 0. A closed window gives 0 too, as seen below, so the
    // result alone does not tell the two apart.
    EXPECT_EQ(network.portPeriodMax(0), 0u);
    EXPECT_EQ(network.portPeriodMax(2), 31250u);
    EXPECT_EQ(control->written(0x24), 2u);

    // The counter runs in steps of 8 ns: 125 steps are 1000 ns.
    fpga.board.registers(0).set(0x60018, 125);
    EXPECT_EQ(network.timingNanoseconds(), 1000);
    fpga.board.registers(0).set(0x60018, 0xFFFFFFFF);
    // The largest count gives 34359738360 ns, which needs more than 32 bits, so the value must be
    // widened before the multiplication.
    EXPECT_EQ(network.timingNanoseconds(), int64_t(0xFFFFFFFFll) * 8);
    fpga.board.registers(0).set(0x6000C, 1);
    fpga.board.registers(0).set(0x60010, 2);
    fpga.board.registers(0).set(0x60014, 3);
    uint32_t a = 0, b = 0, c = 0;
    EXPECT_TRUE(network.readTimingStatus(a, b, c));
    EXPECT_EQ(std::vector<uint32_t>({a, b, c}), std::vector<uint32_t>({1, 2, 3}));

    network.close();
    EXPECT_EQ(fpga.node.heldFiles(), 0u);
    captureMessages();
    // Failure is -1 here because 0 is a possible time.
    EXPECT_EQ(network.timingNanoseconds(), -1);
    EXPECT_EQ(network.portPeriodMax(2), 0u);
    // Ends the capture and drops the text; left open, it would stand in the way of the next one.
    messages();
}

TEST_F(FpgaNetworkTest, InitStopsAtTheFirstFailure)
{
    FpgaNetwork network;
    // Only the first resource request fails. A second one would succeed, so the call count of 1
    // below shows that the initialisation gave up instead of carrying on.
    fpga.faults.inject("fpga.ioctl.0xc0186fb0", ENOMEM, 1);
    captureMessages();
    EXPECT_FALSE(network.initScheduler());
    messages();
    EXPECT_FALSE(network.controlWindow().isOpen());
    EXPECT_EQ(fpga.faults.calls("fpga.ioctl.0xc0186fb0"), 1);
}

TEST_F(FpgaNetworkTest, WaitSchedulerReady)
{
    FpgaNetwork network;
    ASSERT_TRUE(network.initScheduler());
    auto control = fpga.board.blockAt<Simulation::SchedulerControl>(0, 0);
    fpga.board.log().clear();

    // No descriptors: the scheduler is told of none and nothing is transferred.
    EXPECT_TRUE(network.waitSchedulerReady(0));
    EXPECT_EQ(writes(0, 0, allOf), (std::vector<Write>{{0x7C, 0}}));
    EXPECT_TRUE(dmaEvents().empty());

    // Three descriptors of 16 bytes each make the 48 bytes expected in the transfer below.
    for (int i = 0; i < 3 * 16; i++)
        network.descriptorBuffer()[i] = uint8_t(i + 1);
    // The values run down from 0xFF and wrap after 256 bytes, so they differ from the rising
    // descriptor bytes and a mix-up of the two buffers shows.
    for (int i = 0; i < 320; i++)
        network.outputTableBuffer()[i] = uint8_t(0xFF - i);
    captureMessages();
    EXPECT_TRUE(network.waitSchedulerReady(3));
    // Told of the new tables, the scheduler takes them within the wait of the next call: the
    // wait ends on the ready bit, not by its time-out.
    std::chrono::nanoseconds waited{-1};
    EXPECT_TRUE(network.waitSchedulerReady(3, &waited));
    EXPECT_EQ(messages(), "");
    // waited started at -1, so a value from 0 up shows that the call stored a measured time.
    EXPECT_GE(waited.count(), 0);
    // Read before writes() below empties the log. Two calls make four transfers, the descriptors
    // before the output table in each. The table's place, 0x8000 past the descriptors, is exactly
    // 2048 × 16 bytes, so a full descriptor buffer ends where the table begins.
    const std::vector<BoardEvent> transfers = dmaEvents();
    ASSERT_EQ(transfers.size(), 4u);
    EXPECT_EQ(transfers[0].address, 0x100000000ull);
    EXPECT_EQ(transfers[0].value, 48u);
    EXPECT_EQ(transfers[1].address, 0x100008000ull);
    EXPECT_EQ(transfers[1].value, 320u);
    EXPECT_EQ(writes(0, 0, allOf), (std::vector<Write>{{0x7C, 1}, {0x7C, 1}}));
    EXPECT_EQ(control->announcements(), 2);
    EXPECT_EQ(fpga.board.dma().bytes(0x100000000ull, 48),
              std::vector<uint8_t>(network.descriptorBuffer(), network.descriptorBuffer() + 48));
    EXPECT_EQ(fpga.board.dma().bytes(0x100008000ull, 320),
              std::vector<uint8_t>(network.outputTableBuffer(), network.outputTableBuffer() + 320));

    // The scheduler never gets ready: a message, and the tables go anyway.
    fpga.board.stickBits(0, 0x7C, 0xFFFFFFFF, 0);
    captureMessages();
    EXPECT_TRUE(network.waitSchedulerReady(1, &waited));
    EXPECT_EQ(messages(), "Wait for scheduler ready timed out\n");
    // One millisecond of slack keeps the comparison from failing on rounding at the edge of the
    // time-out.
    EXPECT_GE(waited, std::chrono::milliseconds(FpgaNetwork::SchedulerReadyWaitMs - 1));
    EXPECT_EQ(dmaEvents().size(), 2u);
    // With the register released, the last call of the test can meet a scheduler that gets ready
    // again.
    fpga.board.unstickBits(0, 0x7C);

    // More descriptors than the buffer holds.
    captureMessages();
    EXPECT_FALSE(network.waitSchedulerReady(2049));
    EXPECT_FALSE(network.waitSchedulerReady(0x10000000)); // × 16 would wrap to 0
    EXPECT_NE(messages().find("do not fit"), std::string::npos);
    // 2048 descriptors fill the buffer exactly and are still accepted; 2049 above was the first
    // count too many.
    EXPECT_TRUE(network.waitSchedulerReady(2048));
}

TEST_F(FpgaNetworkTest, SidController)
{
    RegisterHandle sid;
    // The SID functions are static and work on the handle passed in, so no FpgaNetwork object is
    // needed.
    ASSERT_TRUE(FpgaNetwork::initSidController(sid));
    fpga.board.log().clear();
    EXPECT_TRUE(FpgaNetwork::setSidMode(sid, 2));
    EXPECT_EQ(FpgaNetwork::sidMode(sid), 2u);
    // Plants the address from the hardware's side; the accessor just reads it back.
    fpga.board.blockAt<Simulation::SidController>(0, 0x4A600)->setBufferOffset(0x12345670);
    EXPECT_EQ(FpgaNetwork::sidBufferAddress(sid), 0x12345670u);
    EXPECT_TRUE(FpgaNetwork::sidBufferDone(sid));
    // The log query covers writes, so the two reads leave no trace: what remains is the mode at
    // the first register and the 1 of sidBufferDone() at the second.
    EXPECT_EQ(writes(0, 0x4A600, 0x4A608), (std::vector<Write>{{0x4A600, 2}, {0x4A604, 1}}));
}

TEST_F(FpgaNetworkTest, MacControlAndCounters)
{
    RegisterHandle mac;
    ASSERT_TRUE(mac.open(2, FpgaEth::macOffset(1), FpgaEth::MacBytes));
    const uint64_t ctrl = 0x100000 + 0x7C;
    const auto block = ethernet(0x100000);
    ASSERT_TRUE(block);
    // The upper four bits are set beforehand to show that the setters change their own bit and
    // keep the rest.
    block->setStatus(0x7C, 0xF0);
    fpga.board.log().clear();
    // Traced from 0xF0: 10G off sets bit 0 (0xF1), force good sets bit 1 (0xF3), receive status
    // sets bit 2 (0xF7), 10G on clears bit 0 (0xF6) and force good off clears bit 1 (0xF4). The
    // speed bit is inverted: it is set for 1G.
    EXPECT_TRUE(FpgaEth::setMacSpeed10g(mac, false));
    EXPECT_TRUE(FpgaEth::setMacForceGood(mac, true));
    EXPECT_TRUE(FpgaEth::setMacRxUseStatus(mac, true));
    EXPECT_TRUE(FpgaEth::setMacSpeed10g(mac, true));
    EXPECT_TRUE(FpgaEth::setMacForceGood(mac, false));
    EXPECT_EQ(writes(2, ctrl, ctrl + 4),
              (std::vector<Write>{{ctrl, 0xF1}, {ctrl, 0xF3}, {ctrl, 0xF7}, {ctrl, 0xF6}, {ctrl, 0xF4}}));

    // Each counter gets its own low word, so two fields read from swapped offsets cannot pass. A
    // few also have a high word, which shows that both halves are joined: low 2 and high 1 give
    // 0x100000002.
    struct Counter
    {
        uint32_t offset;
        uint32_t low;
        uint32_t high;
    } values[] = {{0x08, 2, 1},          {0x10, 3, 0},  {0x18, 4, 0}, {0x20, 5, 0},  {0x28, 6, 0},
                  {0x30, 7, 0xFFFFFFFF}, {0x40, 8, 0},  {0x50, 9, 0}, {0x60, 10, 0}, {0x70, 11, 0},
                  {0x48, 12, 0},         {0x58, 13, 0}, {0x68, 14, 2}};
    for (const Counter &c : values)
        block->setCounter64(c.offset, uint64_t(c.high) << 32 | c.low);
    // These five are single 32-bit words and not halves of a 64-bit counter.
    block->setStatus(0x38, 21);
    block->setStatus(0x3C, 22);
    block->setStatus(0x78, 23);
    block->setStatus(0x00, 24);
    block->setStatus(0x04, 25);
    MacCounters counters;
    ASSERT_TRUE(FpgaEth::readMacCounters(mac, counters));
    EXPECT_EQ(counters.rx_start, 0x100000002ull);
    EXPECT_EQ(counters.rx_err, 3u);
    EXPECT_EQ(counters.tx_term, 0xFFFFFFFF00000007ull);
    EXPECT_EQ(counters.dbg_rx3, 11u);
    EXPECT_EQ(counters.dbg_tx0, 12u);
    EXPECT_EQ(counters.dbg_tx2, 0x20000000Eull);
    EXPECT_EQ(counters.lf_local, 21u);
    EXPECT_EQ(counters.lf_remote, 22u);
    EXPECT_EQ(counters.lf_linkintr, 23u);
    EXPECT_EQ(counters.lockStatus, 24u);
    EXPECT_EQ(counters.macStatus, 25u);

    // A failed read leaves the counters as they were.
    mac.close();
    MacCounters untouched;
    // 99 is a mark: the failed read must not overwrite the caller's structure, not even with
    // zeros.
    untouched.rx_start = 99;
    captureMessages();
    EXPECT_FALSE(FpgaEth::readMacCounters(mac, untouched));
    EXPECT_FALSE(FpgaEth::setMacForceGood(mac, true));
    messages();
    EXPECT_EQ(untouched.rx_start, 99u);
}

TEST_F(FpgaNetworkTest, MacControlFromTwoThreads)
{
    // The link-state thread switches the speed while the engine thread switches the other bits:
    // no update may be lost.
    RegisterHandle mac;
    ASSERT_TRUE(mac.open(2, FpgaEth::macOffset(2), FpgaEth::MacBytes));
    ASSERT_TRUE(ethernet(0x200000));
    ethernet(0x200000)->setStatus(0x7C, 0);
    // Both threads read, change and write back the same register. If two such updates interleaved,
    // the later write would bring back the other thread's old bit.
    std::thread link([&mac] {
        for (int i = 0; i < 500; i++)
            FpgaEth::setMacSpeed10g(mac, i % 2 == 0);
        // A last call with a fixed value on each side makes the end state known, however the loops
        // interleaved.
        FpgaEth::setMacSpeed10g(mac, false);
    });
    for (int i = 0; i < 500; i++)
        FpgaEth::setMacRxUseStatus(mac, i % 2 == 0);
    FpgaEth::setMacRxUseStatus(mac, true);
    link.join();
    uint32_t value = 0;
    ASSERT_TRUE(mac.read(0x7C, value));
    // 1G sets bit 0 and the receive status sets bit 2, so the low three bits must be 5; bit 1,
    // which neither thread touches, stays 0.
    EXPECT_EQ(value & 0x7, FpgaEth::MacMode1g | FpgaEth::MacRxUseStatus);
}

TEST_F(FpgaNetworkTest, TagHandlingBlocks)
{
    RegisterHandle tagger, inspector, stripper;
    ASSERT_TRUE(tagger.open(2, FpgaEth::taggerOffset(3), FpgaEth::TaggerBytes));
    ASSERT_TRUE(inspector.open(2, FpgaEth::inspectorOffset(3), FpgaEth::InspectorBytes));
    ASSERT_TRUE(stripper.open(2, FpgaEth::stripperOffset(3), FpgaEth::StripperBytes));
    const uint64_t taggerBase = 0x301080, inspectorBase = 0x301000, stripperBase = 0x301090;
    ASSERT_TRUE(ethernet(taggerBase) && ethernet(stripperBase));
    // Bits 0 and 7 are set beforehand; they must survive each of the changes that follow.
    ethernet(taggerBase)->setStatus(0x00, 0x81);
    fpga.board.log().clear();

    // Channel 8 does not fit the three-bit field and is refused without a write.
    EXPECT_FALSE(FpgaEth::setTaggerTrunkChannel(tagger, 8));
    // Adds 3 << 4 and bit 2 to the register: 0x81 becomes 0xB5. Channel 4 then adds 4 << 4, which
    // gives 0xF5, and the 802.1Q switch adds bit 1 for 0xF7.
    EXPECT_TRUE(FpgaEth::setTaggerTrunkChannel(tagger, 3));
    EXPECT_TRUE(FpgaEth::setTaggerTrunkChannel(tagger, 4)); // ORed: the 3 stays
    EXPECT_TRUE(FpgaEth::setTaggerInsert8021q(tagger, true));
    EXPECT_TRUE(FpgaEth::setTaggerTags(tagger, 0xBEEF));
    EXPECT_EQ(
        writes(2, taggerBase, taggerBase + 16),
        (std::vector<Write>{{taggerBase, 0xB5}, {taggerBase, 0xF5}, {taggerBase, 0xF7}, {taggerBase + 4, 0xBEEF}}));

    captureMessages();
    EXPECT_TRUE(FpgaEth::setInspectorExpectedTag(inspector, 2));
    EXPECT_TRUE(FpgaEth::setInspectorDiscardUnexpected(inspector, true));
    EXPECT_TRUE(FpgaEth::setInspectorZorvinOnly(inspector, true));
    // Unlike the tagger's channel, the expected tag replaces its two-bit field: 0xE becomes 0xD,
    // with the bits for discarding (4) and Zorvin only (8) kept.
    EXPECT_TRUE(FpgaEth::setInspectorExpectedTag(inspector, 1));
    EXPECT_TRUE(FpgaEth::setStrip8021ad(stripper, true));
    EXPECT_TRUE(FpgaEth::setStrip8021q(stripper, true));
    EXPECT_TRUE(FpgaEth::setStripTrunkTag(stripper, true));
    EXPECT_TRUE(FpgaEth::setStrip8021q(stripper, false));
    // Two of the setters print a line, those for the expected tag and for the 802.1Q strip; the
    // others must stay silent.
    EXPECT_EQ(messages(),
              "set expected tag type 2\nset expected tag type 1\n"
              "set strip 802.1Q tags yes\nset strip 802.1Q tags no\n");
    EXPECT_EQ(writes(2, inspectorBase, inspectorBase + 4),
              (std::vector<Write>{{inspectorBase, 2}, {inspectorBase, 6}, {inspectorBase, 0xE}, {inspectorBase, 0xD}}));
    // The query above has already emptied the log, so the stripper's result is judged from the
    // block's control register on the next line.
    EXPECT_EQ(writes(2, stripperBase, stripperBase + 4), std::vector<Write>{});
    // The 802.1ad and trunk tag bits remain set; the 802.1Q bit was set and then cleared again.
    EXPECT_EQ(ethernet(stripperBase)->control(0x00), 0x5u);
}

TEST_F(FpgaNetworkTest, TransmitBufferMuxAndSnooper)
{
    RegisterHandle txbuf, snooper;
    MuxHandle mux;
    ASSERT_TRUE(txbuf.open(2, FpgaEth::TxbufOffset, FpgaEth::TxbufBytes));
    ASSERT_TRUE(snooper.open(2, FpgaEth::snooperOffset(1), FpgaEth::SnooperBytes));
    ASSERT_TRUE(mux.handle.open(2, FpgaEth::muxOffset(1), FpgaEth::MuxBytes));
    ASSERT_TRUE(ethernet(0x0) && ethernet(0x1120));
    // Starting from all ones, a field that is written with smaller values shows up as cleared
    // bits, and a bit changed outside its field shows up too.
    ethernet(0x0)->setStatus(0x00, 0xFFFFFFFF);
    fpga.board.log().clear();

    // The rows build on each other, so their order matters: after is the register once the row has
    // run, and a refused row repeats the value before it. Sources are two bits per reader from bit
    // 8: 0, 1, 2, 3 give 0xE4. Tags are four bits each from bit 16: 1, 2, 3, 4 give 0x4321, and
    // tag 2 set to 15 turns that into 0x4F21.
    struct Case
    {
        const char *name;
        bool (*apply)(const RegisterHandle &);
        bool accepted;
        uint32_t after;
    } cases[] = {
        {"source (1, 0)", [](const RegisterHandle &h) { return FpgaEth::setTxbufSource(h, 1, 0); }, true, 0xFFFFF3FF},
        {"source reader 4", [](const RegisterHandle &h) { return FpgaEth::setTxbufSource(h, 4, 0); }, false,
         0xFFFFF3FF},
        {"source 4", [](const RegisterHandle &h) { return FpgaEth::setTxbufSource(h, 0, 4); }, false, 0xFFFFF3FF},
        {"sources", [](const RegisterHandle &h) { return FpgaEth::setTxbufSources(h, 0, 1, 2, 3); }, true, 0xFFFFE4FF},
        {"sources out of range", [](const RegisterHandle &h) { return FpgaEth::setTxbufSources(h, 0, 1, 2, 4); }, false,
         0xFFFFE4FF},
        {"tag map", [](const RegisterHandle &h) { return FpgaEth::setTxbufTagMap(h, 1, 2, 3, 4); }, true, 0x4321E4FF},
        {"tag map out of range", [](const RegisterHandle &h) { return FpgaEth::setTxbufTagMap(h, 16, 2, 3, 4); }, false,
         0x4321E4FF},
        {"tag (2, 15)", [](const RegisterHandle &h) { return FpgaEth::setTxbufTag(h, 2, 15); }, true, 0x4F21E4FF},
        {"tag 16", [](const RegisterHandle &h) { return FpgaEth::setTxbufTag(h, 0, 16); }, false, 0x4F21E4FF},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.apply(txbuf), c.accepted) << c.name;
        const std::vector<Write> expected = c.accepted ? std::vector<Write>{{0x0, c.after}} : std::vector<Write>{};
        EXPECT_EQ(writes(2, 0x0, 0x10), expected) << c.name;
    }

    // The mux has inputs 0 and 1; input 2 is refused and leaves no write in the list below.
    EXPECT_FALSE(FpgaEth::selectMuxInput(mux, 2));
    EXPECT_TRUE(FpgaEth::selectMuxInput(mux, 1));
    EXPECT_EQ(writes(2, 0x1120, 0x1140), (std::vector<Write>{{0x1120, 1}}));
    ethernet(0x1120)->setStatus(0x04, 0); // the hardware switched back on its own
    // The input asked for and the input in use are separate values: the first still reads 1 while
    // the second follows the status word at 0x04.
    EXPECT_EQ(FpgaEth::muxNextId(mux), 1u);
    EXPECT_EQ(FpgaEth::muxCurrentId(mux), 0u);

    EXPECT_TRUE(FpgaEth::setSnooperEnabled(snooper, true));
    EXPECT_TRUE(FpgaEth::readControlBit0(snooper));
    EXPECT_TRUE(FpgaEth::setSnooperEnabled(snooper, false));
    EXPECT_FALSE(FpgaEth::readControlBit0(snooper));
    EXPECT_EQ(writes(2, 0x1040, 0x105C), (std::vector<Write>{{0x1040, 1}, {0x1040, 0}}));
}

TEST_F(FpgaNetworkTest, MdioTransactions)
{
    RegisterHandle copper, switchMaster;
    ASSERT_TRUE(copper.open(2, FpgaEth::CopperMdioOffset, FpgaEth::PhyMdioBytes));
    ASSERT_TRUE(switchMaster.open(2, FpgaEth::SwitchMdioOffset, FpgaEth::SwitchMdioBytes));
    auto copperBus = fpga.board.blockAt<Simulation::MdioMaster>(2, 0x900000);
    auto switchBus = fpga.board.blockAt<Simulation::MdioMaster>(2, 0x900800);
    ASSERT_NE(copperBus, nullptr);
    ASSERT_NE(switchBus, nullptr);
    copperBus->setBusyReads(3); // the transactions take a while: the waits must wait
    switchBus->setBusyReads(3);
    fpga.board.log().clear();

    // Plants the register on the simulated bus, so the value read can only have come through a
    // complete transaction.
    copperBus->clause45().set(2, 1, 0x8000, 0xABCD);
    uint16_t value = 0;
    ASSERT_TRUE(FpgaEth::mdioRead45(copper, 2, 1, 0x8000, value));
    EXPECT_EQ(value, 0xABCD);
    ASSERT_TRUE(FpgaEth::mdioWrite45(copper, 3, 30, 0xF001, 0x1234));
    EXPECT_EQ(copperBus->clause45().read(3, 30, 0xF001), 0x1234);
    // The command word holds the register from bit 16, the port from bit 11, the device from bit 6
    // and the operation below: 7 to read, 5 to write. The read of port 2, device 1, register
    // 0x8000 is 0x80001047. For a write the data register comes first, because the command word
    // starts the transaction.
    EXPECT_EQ(writes(2, 0x900000, 0x900100),
              (std::vector<Write>{
                  {0x900000, 0x8000u << 16 | 2u << 11 | 1u << 6 | 7},
                  {0x900004, 0x1234},
                  {0x900000, 0xF001u << 16 | 3u << 11 | 30u << 6 | 5},
              }));

    // The clause 22 functions return 0 for success and 1 for failure, the reverse of the bool from
    // the clause 45 ones.
    EXPECT_EQ(FpgaEth::mdioWrite22(switchMaster, 0x10, 3, 0x5678), 0);
    EXPECT_EQ(switchBus->clause22(0x10, 3), 0x5678);
    switchBus->setClause22(0x1B, 0x1F, 0x0BAD);
    EXPECT_EQ(FpgaEth::mdioRead22(switchMaster, 0x1B, 0x1F, value), 0);
    EXPECT_EQ(value, 0x0BAD);
    // The clause 22 command has the register from bit 16, the device address from bit 6 and 1 to
    // write or 3 to read: writing register 3 of device 0x10 is 0x00030401.
    EXPECT_EQ(writes(2, 0x900800, 0x900900),
              (std::vector<Write>{
                  {0x900804, 0x5678},
                  {0x900800, 3u << 16 | 0x10u << 6 | 1},
                  {0x900800, 0x1Fu << 16 | 0x1Bu << 6 | 3},
              }));
    // With the busy bit held up for several reads after each command, a command sent without
    // waiting would be counted here.
    EXPECT_EQ(copperBus->lostCommands(), 0);
    EXPECT_EQ(switchBus->lostCommands(), 0);

    // A busy bit that never clears: every transaction gives up with a message.
    fpga.board.stickBits(2, 0x900000, 1, 1);
    fpga.board.stickBits(2, 0x900800, 1, 1);
    // A mark: neither of the failed reads below may store anything in value.
    value = 7;
    captureMessages();
    EXPECT_FALSE(FpgaEth::mdioWaitIdle(copper));
    EXPECT_FALSE(FpgaEth::mdioRead45(copper, 2, 1, 0x8000, value));
    EXPECT_FALSE(FpgaEth::mdioWrite45(copper, 2, 1, 0x8000, 1));
    EXPECT_EQ(FpgaEth::mdioRead22(switchMaster, 0x1B, 0x1F, value), 1);
    EXPECT_EQ(FpgaEth::mdioWrite22(switchMaster, 0x1B, 0x1F, 1), 1);
    const std::string busy = messages();
    // Searched for and not compared as a whole, since several calls run into the time-out within
    // this one capture.
    EXPECT_NE(busy.find("Error: MDIO master still busy after 20 ms\n"), std::string::npos) << busy;
    EXPECT_EQ(value, 7);
}

TEST_F(FpgaNetworkTest, ComponentReset)
{
    RegisterHandle components;
    ASSERT_TRUE(components.open(2, FpgaEth::ComponentWindowOffset, FpgaEth::ComponentWindowBytes));
    auto window = fpga.board.blockAt<Simulation::ComponentWindow>(2, FpgaEth::ComponentWindowOffset);
    ASSERT_NE(window, nullptr);
    // Each component has 1 << 17 bytes of the window, so component 4 starts 0x80000 into it.
    const uint64_t base4 = FpgaEth::ComponentWindowOffset + (4u << 17);
    window->registers().set(4u << 17, 0xABCD1234);
    fpga.board.log().clear();
    EXPECT_TRUE(FpgaEth::resetComponent(components, 4));
    // The reset keeps the low half of the register and adds bit 15: 0x1234 becomes 0x9234. The
    // upper half, 0xABCD, is written as 0. The block clears the bit itself, so there is no second
    // write.
    EXPECT_EQ(writes(2, base4, base4 + 4), (std::vector<Write>{{base4, 0x9234}}));
    EXPECT_EQ(window->resets(4), 1);

    // A reset that never ends.
    fpga.board.stickBits(2, FpgaEth::ComponentWindowOffset + (1u << 17), 0x8000, 0x8000);
    captureMessages();
    EXPECT_FALSE(FpgaEth::resetComponent(components, 1));
    EXPECT_EQ(messages(), "FPGA component 1 reset failed to complete\n");
    // The request did reach the block, once: the time-out reports the missing end of the reset and
    // does not try again.
    EXPECT_EQ(window->resets(1), 1);
}
