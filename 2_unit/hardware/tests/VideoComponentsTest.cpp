// The FPGA video blocks on the simulated board: the register writes each operation makes (from the
// board's log, in order), what the readouts make of the blocks' registers, the SDI receiver chips
// and the scaler as the simulated blocks carry the writes out, and the bounded waits.

#include "SimulatedFpga.h"
#include "hardware/ChromaResampler.h"
#include "hardware/ColourSpaceConverter.h"
#include "hardware/HdmiGatedVideoInput.h"
#include "hardware/HistogramGenerator.h"
#include "hardware/IntelVipSuiteComponent.h"
#include "hardware/NerinRequests.h"
#include "hardware/ProcAmp.h"
#include "hardware/SdiMultiRateAdapter.h"
#include "hardware/SdiRx.h"
#include "hardware/TestPattern.h"
#include "hardware/Thumbnailer.h"
#include "hardware/TimingCoordinator.h"
#include "hardware/VideoComponent.h"
#include "hardware/VideoScaler.h"
#include "hardware/VideoSwitch.h"
#include "hardware_simulation/blocks/HdmiGatedInput.h"
#include "hardware_simulation/blocks/SdiRateAdapter.h"
#include "hardware_simulation/blocks/SdiRxSpi.h"
#include "hardware_simulation/blocks/VideoScalerBlock.h"
#include "hardware_simulation/blocks/VideoSwitchBlock.h"
#include "vortan_core/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace Nerin;
using HardwareTest::SimulatedFpga;
using Simulation::BoardEvent;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// A write as register index and value, relative to a block's base.
struct BlockWrite
{
    // Counted in 32-bit words, not bytes: a write at base + 12 has index 3.
    unsigned index;
    uint32_t value;
    // Lets the gmock matchers compare whole writes, so a right value in the wrong register still
    // fails.
    bool operator==(const BlockWrite &other) const { return index == other.index && value == other.value; }
};

// gtest finds this by argument-dependent lookup when it prints a mismatch. The stream goes back to
// decimal at the end, or the register numbers of the writes printed after this one would come out
// in hex.
std::ostream &operator<<(std::ostream &out, const BlockWrite &write)
{
    return out << "r" << write.index << "=0x" << std::hex << write.value << std::dec;
}

// Builds the name under which the fault injector knows one ioctl: the prefix and the request code
// in lower-case hex without padding. The name is matched as text, so the format has to agree with
// the simulated driver's.
std::string ioctlPoint(unsigned long request)
{
    // The prefix takes 13 characters, a 64-bit request at most 16 and the terminator one: 30 in
    // all.
    char text[32];
    std::snprintf(text, sizeof text, "fpga.ioctl.0x%lx", request);
    return text;
}

// Injecting a fault here makes register reads fail while writes still go through, so a test can
// tell a refused write from a failed one.
const std::string readPoint = ioctlPoint(NERIN_IOC_READ_REGISTER);

// Opens what a block keeps protected for these tests.
class ProbeComponent : public VideoComponent
{
public:
    using VideoComponent::waitForBits;
    // Counts the calls of the hook below. A refused open has to leave it unchanged.
    int initialised = 0;

protected:
    // Writes no register, so opening a probe adds nothing of its own to the board's log.
    void initialise() override { ++initialised; }
};

// Gathers log lines for as long as it lives. The sink is registered with this object's address, so
// an instance must stay where it was built: a copy would not be registered, yet its destructor
// would still ask for a removal.
class LogCollector
{
public:
    LogCollector() { addLogSink(&LogCollector::sink, this); }
    // Has to name the same function and pointer as the constructor, or the logger would keep
    // calling into a dead object.
    ~LogCollector() { removeLogSink(&LogCollector::sink, this); }
    // In order of arrival. The text is kept as the logger hands it over, including its trailing
    // newline.
    std::vector<std::pair<LogPriority, std::string>> lines;

private:
    // Static because the logger takes a plain function pointer; the object comes back through the
    // last argument.
    static void sink(LogPriority priority, time_t, const char *text, void *self)
    {
        static_cast<LogCollector *>(self)->lines.emplace_back(priority, text);
    }
};

// Counts newline characters, so a last line without one is not counted. Tests use it to show that
// a failure is reported once and not once per retry.
int lineCount(const std::string &text)
{
    return int(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

// gtest builds a new fixture for each test, so registers, open windows and the log start afresh.
// Tests follow one pattern: operate a component, then compare what writes() returns with the
// expected sequence.
class VideoComponentsTest : public ::testing::Test
{
protected:
    // Register writes to [base, base + bytes) of BAR 0 since the last call, as indices.
    std::vector<BlockWrite> writes(uint64_t base, uint64_t bytes)
    {
        std::vector<BlockWrite> result;
        // The upper bound is exclusive, so the first register of a neighbouring block is not
        // picked up.
        for (const BoardEvent &event : fpga.board.log().registerWrites(0, base, base + bytes))
            result.push_back({unsigned((event.address - base) / 4), event.value});
        // Empties the whole log, not just this block's range. Two calls in a row for different
        // blocks would therefore find nothing the second time.
        fpga.board.log().clear();
        return result;
    }
    // Plays the hardware's part: the value goes straight to the board, past the component under
    // test. The log is cleared so that this write does not show up in the next writes(), which
    // also discards any earlier write not yet fetched.
    void setRegister(uint64_t base, unsigned index, uint32_t value)
    {
        fpga.board.write(0, base + 4 * index, value);
        fpga.board.log().clear();
    }
    // gtest allows one stderr capture at a time, so each call needs a messages() before the next
    // one, even where the text itself is of no interest.
    void captureMessages() { ::testing::internal::CaptureStderr(); }
    std::string messages() { return ::testing::internal::GetCapturedStderr(); }

    // Lives in the base fixture, so it is built before the components of the derived fixtures and
    // destroyed after them: they close while the board still exists.
    SimulatedFpga fpga;
};

// ----- The component base

TEST_F(VideoComponentsTest, OpenRunsInitialiseOnceAndARefusedWindowNot)
{
    ProbeComponent first;
    EXPECT_FALSE(first.isOpen());
    ASSERT_TRUE(first.open(0, 0x4A300, 0x40));
    EXPECT_EQ(first.initialised, 1);

    // Opening an open component again is refused by the register handle, before the hook runs a
    // second time.
    captureMessages();
    EXPECT_FALSE(first.open(0, 0x4A300, 0x40));
    EXPECT_NE(messages().find("Error: register handle already initialised"), std::string::npos);
    EXPECT_EQ(first.initialised, 1);

    // The driver refuses a window over another one: no initialise, and a block that would start
    // itself there writes nothing.
    ProbeComponent second;
    captureMessages();
    // 0x4A320 to 0x4A330 lies inside the first probe's window of 0x4A300 to 0x4A340.
    EXPECT_FALSE(second.open(0, 0x4A320, 0x10));
    // The text does not matter here; the call ends the capture so that the next one can begin.
    messages();
    EXPECT_EQ(second.initialised, 0);
    EXPECT_FALSE(second.isOpen());
    // Starts from an empty log, so that the check over all of BAR 0 below concerns this one
    // refused open.
    fpga.board.log().clear();
    // This type writes its go bit when an open succeeds, which makes it suited to show that a
    // refused open writes nothing.
    IntelVipSuiteComponent refused;
    captureMessages();
    EXPECT_FALSE(refused.open(0, 0x4A300, 0x40));
    messages();
    EXPECT_TRUE(fpga.board.log().registerWrites(0, 0, ~0ull).empty());
}

TEST_F(VideoComponentsTest, WordAccessAndGo)
{
    ProbeComponent component;
    ASSERT_TRUE(component.open(0, 0x4A300, 0x40));
    // The upper digits differ from the lower ones, so a swapped or truncated word would be
    // noticed.
    setRegister(0x4A300, 3, 0xABCD1234);
    EXPECT_EQ(component.readRegister(3), 0xABCD1234u); // byte offset 12
    component.writeRegister(5, 0x55);
    EXPECT_THAT(writes(0x4A300, 0x40), ElementsAre(BlockWrite{5, 0x55}));

    // Go is bit 0 of register 0, and the other bits have to survive: 0x6 with go on becomes 0x7,
    // and 0x7 with go off becomes 0x6. The last two cases show that the write is made even when
    // the value does not change.
    struct Case
    {
        uint32_t before;
        bool go;
        uint32_t after;
    };
    for (const Case &c : {Case{0x6, true, 0x7}, Case{0x7, false, 0x6}, Case{0x7, true, 0x7}, Case{0, false, 0}}) {
        setRegister(0x4A300, 0, c.before);
        EXPECT_TRUE(component.setGo(c.go));
        EXPECT_THAT(writes(0x4A300, 0x40), ElementsAre(BlockWrite{0, c.after})) << c.before << " " << c.go;
    }

    // A failed read yields 0; setGo then writes nothing.
    fpga.faults.inject(readPoint, EIO, 2);
    // Uses up the first of the two injected faults; the read inside setGo meets the second.
    EXPECT_EQ(component.readRegister(3), 0u);
    // Carrying on with the 0 of a failed read would clear the other bits of register 0, so setGo
    // has to give up before its write.
    EXPECT_FALSE(component.setGo(true));
    EXPECT_TRUE(writes(0x4A300, 0x40).empty());

    // A closed component reports through the handle and reaches no register.
    ProbeComponent closed;
    captureMessages();
    // No exception and no crash: the read yields the same 0 as a failed one, and the message is
    // what tells them apart.
    EXPECT_EQ(closed.readRegister(0), 0u);
    closed.writeRegister(0, 1);
    const std::string text = messages();
    EXPECT_NE(text.find("Error: calling read on uninitialised register handle"), std::string::npos);
    EXPECT_NE(text.find("Error: calling write on uninitialised register handle"), std::string::npos);
}

TEST_F(VideoComponentsTest, VipSuiteBlocksStartWhenOpened)
{
    // Bits 1 and 2 are set beforehand, so the 0x7 below shows that opening adds go to what is
    // there and does not overwrite the register with 1.
    setRegister(0x4A300, 0, 0x6);
    IntelVipSuiteComponent block;
    ASSERT_TRUE(block.open(0, 0x4A300, 0x40));
    EXPECT_THAT(writes(0x4A300, 0x40), ElementsAre(BlockWrite{0, 0x7}));
}

TEST_F(VideoComponentsTest, WaitsEndInATimeOutOrAFailedRead)
{
    ProbeComponent component;
    ASSERT_TRUE(component.open(0, 0x4A300, 0x40));
    setRegister(0x4A300, 1, 0);
    // Waits for bit 0 of register 1 to read 0, which it already does, so the wait succeeds without
    // a message.
    EXPECT_TRUE(component.waitForBits("Probe", 1, 1, 0));

    // Byte address 0x4A304 is register 1. With bit 0 held at 1 the awaited 0 cannot arrive, and
    // the wait has to end by itself.
    fpga.board.stickBits(0, 0x4A304, 1, 1);
    // The count below needs the reads in the log as well as the writes.
    fpga.board.log().setRecordReads(true);
    captureMessages();
    EXPECT_FALSE(component.waitForBits("Probe", 1, 1, 0));
    std::string text = messages();
    EXPECT_EQ(lineCount(text), 1) << text;
    EXPECT_NE(text.find("Probe: register 1 stayed 0x00000001"), std::string::npos) << text;
    int reads = 0;
    for (const BoardEvent &event : fpga.board.log().events())
        reads += event.kind == BoardEvent::Kind::RegisterRead;
    // The time limit alone must not end a wait: at least WaitMinReads polls have to have been
    // made. The loop counts every read in the log, which works because this component is the sole
    // reader here.
    EXPECT_GE(reads, VideoComponent::WaitMinReads);

    fpga.board.unstickBits(0, 0x4A304);
    // One fault only: a second read would succeed, so the message below shows that the wait gives
    // up at the first failed read and does not go on polling until its limit.
    fpga.faults.inject(readPoint, EIO);
    captureMessages();
    EXPECT_FALSE(component.waitForBits("Probe", 1, 1, 0));
    text = messages();
    EXPECT_EQ(lineCount(text), 1) << text;
    EXPECT_NE(text.find("Probe: reading register 1 failed"), std::string::npos) << text;
}

// ----- The video inputs

class VideoInputsTest : public VideoComponentsTest
{
protected:
    // Each input is held from both sides: the simulated block, through which a test plays the
    // source, and the component, which reads it back through the driver. A fatal failure in here
    // keeps the test body from running, so the tests can use both pointers unchecked.
    void SetUp() override
    {
        hdmiBlock = fpga.board.blockAt<Simulation::HdmiGatedInput>(0, Simulation::HdmiGatedInput::Offset);
        sdiBlock = fpga.board.blockAt<Simulation::SdiRateAdapter>(0, Simulation::SdiRateAdapter::Offset);
        ASSERT_TRUE(hdmiBlock && sdiBlock);
        ASSERT_TRUE(hdmi.open(0, HdmiGatedVideoInput::Offset, HdmiGatedVideoInput::Bytes));
        ASSERT_TRUE(sdi.open(0, SdiMultiRateAdapter::Offset, SdiMultiRateAdapter::Bytes));
    }
    // An SDI source: lock and inference in register 0, a VPID of link 0 bytes (and link 1 zero).
    void sdiSource(bool locked, bool inferredInterlace, const std::array<uint8_t, 4> &vpid, uint32_t vpidFlags)
    {
        // Bit 0 is lock, bit 1 the inferred interlace and the standard code starts at bit 3.
        // Locked and interlaced with code 0x2B gives 0x158 | 3 = 0x15B.
        sdiBlock->setStatus(Simulation::SdiRateAdapter::Status,
                            (locked ? 1u : 0u) | (inferredInterlace ? 2u : 0u) | 0x2Bu << 3);
        sdiBlock->setStatus(Simulation::SdiRateAdapter::VpidSelect, vpidFlags);
        // Each entry holds one VPID byte for both links, link 0 in the low half and link 1 in the
        // high half, so plain byte values leave link 1 at zero.
        sdiBlock->setVpid({vpid[0], vpid[1], vpid[2], vpid[3], 0, 0, 0, 0});
    }

    std::shared_ptr<Simulation::HdmiGatedInput> hdmiBlock;
    std::shared_ptr<Simulation::SdiRateAdapter> sdiBlock;
    HdmiGatedVideoInput hdmi;
    SdiMultiRateAdapter sdi;
};

TEST_F(VideoInputsTest, HdmiSizesLockAndInterlace)
{
    // Size registers carry the total in the upper 16 bits and the active size in the lower: 2200
    // total, 1920 active. The next two do the same for the lines of field 0 and field 1.
    hdmiBlock->setSignal(0x00, 2200u << 16 | 1920);
    hdmiBlock->setSignal(0x04, 1125u << 16 | 540);
    hdmiBlock->setSignal(0x08, 1125u << 16 | 540);
    // The low two bits are a lock state, of which 2 means locked; bit 2 marks interlace.
    hdmiBlock->setSignal(0x0C, 0x4 | 0x2);
    EXPECT_TRUE(hdmi.isLocked());
    EXPECT_TRUE(hdmi.isInterlaced());
    EXPECT_EQ(hdmi.activeWidth(), 1920u);
    EXPECT_EQ(hdmi.totalWidth(), 2200u);
    // Interlaced, so the two fields add up: 540 + 540 active lines and 1125 + 1125 total lines.
    EXPECT_EQ(hdmi.activeHeight(), 1080u);
    EXPECT_EQ(hdmi.totalHeight(), 2250u);

    hdmi.setSplitFrameMode(1);
    EXPECT_THAT(writes(HdmiGatedVideoInput::Offset, 0x40), ElementsAre(BlockWrite{0, 1}));
    EXPECT_EQ(hdmiBlock->splitFrameMode(), 1u);
    EXPECT_TRUE(hdmi.splitFrameMode());
    // In split frame mode the active height is that of field 0 alone, although the signal is still
    // interlaced.
    EXPECT_EQ(hdmi.activeHeight(), 540u);
    EXPECT_EQ(hdmi.totalHeight(), 2250u); // not halved
    hdmi.setSplitFrameMode(0);

    // 4:2:0 measures half the width.
    hdmiBlock->setSignal(0x1C, 3u << 8);
    // Pixel encoding 3 in bits 8 and 9 is 4:2:0, so both widths are doubled: 1920 to 3840 and 2200
    // to 4400.
    EXPECT_EQ(hdmi.activeWidth(), 3840u);
    EXPECT_EQ(hdmi.totalWidth(), 4400u);

    // Lock is a comparison with state 2 and not a test of one bit: state 3 has the same bit set
    // and still does not count as locked.
    for (uint32_t state : {0u, 1u, 3u}) {
        hdmiBlock->setSignal(0x0C, state);
        EXPECT_FALSE(hdmi.isLocked()) << state;
        EXPECT_FALSE(hdmi.isInterlaced());
    }
    // The field 1 register still holds 540 lines; without the interlace bit they are not added.
    EXPECT_EQ(hdmi.activeHeight(), 540u); // progressive: field 0 only
}

TEST_F(VideoInputsTest, HdmiGateSignallingAndHdr)
{
    hdmi.openGate();
    EXPECT_TRUE(hdmiBlock->gateOpen());
    EXPECT_TRUE(hdmi.isGateOpen());
    hdmi.closeGate();
    EXPECT_FALSE(hdmi.isGateOpen());
    // Register 7 is byte offset 0x1C, the word whose higher bits carry the colour signalling set
    // next. The gate is its bit 0.
    EXPECT_THAT(writes(HdmiGatedVideoInput::Offset, 0x40), ElementsAre(BlockWrite{7, 1}, BlockWrite{7, 0}));

    // YCbCr full range, depth code 5, 4:2:2, extended colorimetry 6, colorimetry 3.
    hdmiBlock->setSignal(0x1C, 3u << 2 | 5u << 4 | 1u << 8 | 6u << 10 | 3u << 13);
    // The fields start at bits 2, 4, 8, 10 and 13, so the word reads 0x795C. Neighbouring fields
    // get different values, so a wrong shift shows.
    EXPECT_EQ(hdmi.hdmiColourEncoding(), 3);
    EXPECT_EQ(hdmi.hdmiColourDepthCode(), 5);
    EXPECT_EQ(hdmi.hdmiPixelEncoding(), 1);
    EXPECT_EQ(hdmi.hdmiExtendedColorimetry(), 6);
    EXPECT_EQ(hdmi.hdmiColorimetry(), 3);
    EXPECT_EQ(hdmi.activeWidth(), 0u); // 4:2:2 is not doubled

    // Bit 31 says that the InfoFrame changed, next to lock state 2 in the low bits.
    hdmiBlock->setSignal(0x0C, 1u << 31 | 2);
    EXPECT_TRUE(hdmi.takeInfoFrameChanged());
    // Taking the flag also clears it, so a change is reported once. The lock state in the same
    // register has to survive that, as the next line checks.
    EXPECT_FALSE(hdmi.takeInfoFrameChanged());
    EXPECT_TRUE(hdmi.isLocked());

    // The bits above the EOTF code are all set, so a readout that forgot to mask them would not
    // give 2.
    hdmiBlock->setSignal(0x20, 0xFFFFFFF2);
    // Chromaticities are packed with x in the upper half and y in the lower. The primaries occupy
    // 0x24, 0x28 and 0x2C, and the white point follows at 0x30.
    hdmiBlock->setSignal(0x24, 0x8A48u << 16 | 0x3908);
    hdmiBlock->setSignal(0x2C, 0x1770u << 16 | 0xABCD);
    hdmiBlock->setSignal(0x30, 0x3D13u << 16 | 0x4042);
    hdmiBlock->setSignal(0x34, 50u << 16 | 1000);
    hdmiBlock->setSignal(0x38, 1000u << 16 | 400);
    EXPECT_EQ(hdmi.hdrEotf(), 2);
    EXPECT_EQ(hdmi.hdrPrimary(0).x, 0x8A48);
    EXPECT_EQ(hdmi.hdrPrimary(0).y, 0x3908);
    EXPECT_EQ(hdmi.hdrPrimary(2).x, 0x1770);
    // Without the bound on the index, the register after the third primary would be read, which is
    // the white point: x would be 0x3D13.
    EXPECT_EQ(hdmi.hdrPrimary(3).x, 0); // no fourth primary, no read
    EXPECT_EQ(hdmi.hdrWhitePoint().y, 0x4042);
    EXPECT_EQ(hdmi.hdrMinLuminance(), 50);
    EXPECT_EQ(hdmi.hdrMaxLuminance(), 1000);
    EXPECT_EQ(hdmi.hdrMaxContentLightLevel(), 1000);
    EXPECT_EQ(hdmi.hdrMaxFrameAverageLightLevel(), 400);
}

TEST_F(VideoInputsTest, SdiMeasurementsBySelect)
{
    // The position is the select code: active width, active lines of fields 0 and 1, total width,
    // total lines of fields 0 and 1. The two total line counts differ, so swapped fields would
    // show.
    const uint32_t values[6] = {1920, 540, 540, 2200, 563, 562};
    for (unsigned select = 0; select < 6; ++select)
        sdiBlock->setMeasurement(select, values[select]);
    fpga.board.write(0, SdiMultiRateAdapter::Offset + 4, 0x0ABC); // bits the select keeps
    fpga.board.log().clear();
    EXPECT_EQ(sdi.activeWidth(), 1920u);
    EXPECT_EQ(sdi.activeLinesField0(), 540u);
    EXPECT_EQ(sdi.activeLinesField1(), 540u);
    EXPECT_EQ(sdi.totalWidth(), 2200u);
    EXPECT_EQ(sdi.totalLinesField0(), 563u);
    EXPECT_EQ(sdi.totalLinesField1(), 562u);
    std::vector<uint32_t> selects;
    // One register serves all six measurements, so each readout first writes its select and then
    // reads the value. Exactly one write per readout is expected, in the order of the calls above.
    for (const BlockWrite &write : writes(SdiMultiRateAdapter::Offset, 0x20)) {
        EXPECT_EQ(write.index, 1u);
        // The select occupies the top three bits; the shift drops the others.
        selects.push_back(write.value >> 29);
    }
    EXPECT_THAT(selects, ElementsAre(0, 1, 2, 3, 4, 5));

    // Interlaced without a VPID: the receiver's inference, both fields.
    sdiSource(true, true, {}, 0);
    EXPECT_TRUE(sdi.isInterlaced());
    // Both fields added: 540 + 540 active lines, and 563 + 562 = 1125 total lines.
    EXPECT_EQ(sdi.activeHeight(), 1080u);
    EXPECT_EQ(sdi.totalHeight(), 1125u);
    sdi.setSplitFrameMode(1);
    EXPECT_TRUE(sdiBlock->splitFrameMode());
    EXPECT_TRUE(sdi.splitFrameMode());
    EXPECT_EQ(sdi.activeHeight(), 540u);
    sdi.setSplitFrameMode(0);
    EXPECT_FALSE(sdi.splitFrameMode());
    EXPECT_TRUE(sdi.isLocked()); // the hardware's bits stay

    // A failed read of the measurement writes no select and yields 0.
    fpga.board.log().clear();
    fpga.faults.inject(readPoint, EIO);
    // The failed read is the one before the select is written. Going on with its 0 would lose the
    // other bits of the register, so the readout stops there.
    EXPECT_EQ(sdi.activeWidth(), 0u);
    EXPECT_TRUE(writes(SdiMultiRateAdapter::Offset, 0x20).empty());
}

TEST_F(VideoInputsTest, SdiGateKeepsTheOtherBits)
{
    // Offset 0x1C is register 7. Its upper bits are preset so that opening the gate must give 0xF1
    // and closing it 0xF0, with bit 0 alone changing.
    sdiBlock->setStatus(0x1C, 0xF0);
    fpga.board.log().clear();
    sdi.openGate();
    EXPECT_TRUE(sdiBlock->gateOpen());
    EXPECT_TRUE(sdi.isGateOpen());
    sdi.closeGate();
    EXPECT_FALSE(sdi.isGateOpen());
    EXPECT_THAT(writes(SdiMultiRateAdapter::Offset, 0x20), ElementsAre(BlockWrite{7, 0xF1}, BlockWrite{7, 0xF0}));
}

TEST_F(VideoInputsTest, SdiVpidAndInterlace)
{
    // A usable VPID outranks the receiver's inference. For payload 0x85 the interlace comes from
    // bit 7 of the second byte (0x49 has it clear: interlaced), for 0x84 from bit 6 (0x49 has it
    // set: progressive). Without a usable VPID the inference decides, and without lock the input
    // counts as progressive.
    struct Case
    {
        const char *name;
        bool locked;
        bool inferred;
        std::array<uint8_t, 4> vpid;
        // 5 is therefore a VPID that is present but damaged, which is treated like a missing one.
        uint32_t flags; // register 2: bit 0 present, bit 2 error
        bool interlaced;
        // From bits 4 and 5 of the third byte: 0x10 gives 1 and 0x20 gives 2. Without lock or a
        // valid VPID the result is 3.
        uint8_t colorimetry;
        // Needs the present bit, no error bit and a payload code other than 0. Lock plays no part,
        // as the last case shows.
        bool valid;
        // Stricter than valid: it also needs lock, and it is false for payload 0x85 and for bit
        // depth code 2 in the fourth byte.
        bool supported;
    };
    const Case cases[] = {
        {"1080p 4:2:2 10-bit", true, true, {0x89, 0xC9, 0x10, 0x01}, 1, false, 1, true, true},
        {"payload 0x85, transport interlaced", true, false, {0x85, 0x49, 0x00, 0x01}, 1, true, 0, true, false},
        {"payload 0x85, bit 6 clear too", true, false, {0x85, 0x09, 0x00, 0x01}, 1, true, 0, true, false},
        {"payload 0x84, progressive picture", true, true, {0x84, 0x49, 0x20, 0x01}, 1, false, 2, true, true},
        {"no VPID, receiver interlaced", true, true, {0x89, 0xC9, 0x10, 0x01}, 0, true, 3, false, false},
        {"no VPID, receiver progressive", true, false, {}, 0, false, 3, false, false},
        {"VPID error", true, true, {0x89, 0xC9, 0x10, 0x01}, 5, true, 3, false, false},
        {"payload code 0", true, false, {0x00, 0xC9, 0x10, 0x01}, 1, false, 3, false, false},
        {"bit depth code 2", true, false, {0x89, 0xC9, 0x00, 0x02}, 1, false, 0, true, false},
        {"not locked", false, true, {0x89, 0xC9, 0x10, 0x01}, 1, false, 3, true, false},
    };
    for (const Case &c : cases) {
        sdiSource(c.locked, c.inferred, c.vpid, c.flags);
        EXPECT_EQ(sdi.isInterlaced(), c.interlaced) << c.name;
        EXPECT_EQ(sdi.vpidFields().colorimetry, c.colorimetry) << c.name;
        EXPECT_EQ(sdi.isVpidValid(), c.valid) << c.name;
        EXPECT_EQ(sdi.isVpidSupported(), c.supported) << c.name;
        // 255 stands for no standard while unlocked, although the register still holds 0x2B.
        EXPECT_EQ(sdi.sdiStandardCode(), c.locked ? 0x2B : 255) << c.name;
    }
    // Now both links carry data: 0x1189 is byte 0x89 on link 0 and 0x11 on link 1.
    sdiBlock->setVpid({0x1189, 0x22C9, 0x3310, 0x4401, 0, 0, 0, 0});
    // The first argument is the byte, counted from 1 to 4, the second the link, counted from 0.
    // Outside these ranges the result is 0.
    EXPECT_EQ(sdi.vpidByte(1, 1), 0x11);
    EXPECT_EQ(sdi.vpidByte(4, 0), 0x01);
    EXPECT_EQ(sdi.vpidByte(4, 1), 0x44);
    EXPECT_EQ(sdi.vpidByte(5, 0), 0);
    EXPECT_EQ(sdi.vpidByte(1, 2), 0);
}

// ----- The SDI receiver chips

class SdiRxTest : public VideoComponentsTest
{
protected:
    // Prepares words and a path but leaves the file unwritten, so a test can also open the
    // receiver without microcode. The words differ from each other, so one that lands at the wrong
    // address is noticed.
    void SetUp() override
    {
        spi = fpga.board.blockAt<Simulation::SdiRxSpi>(0, Simulation::SdiRxSpi::Offset);
        ASSERT_TRUE(spi);
        ASSERT_TRUE(dir.isValid());
        path = dir.path().toStdString() + "/sdi_rx.mcode";
        words.resize(SdiRxMicrocode::WordCount);
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = uint16_t(0x9000 + i * 7);
    }
    // Writes to the current value of path, so a test that wants the file elsewhere changes path
    // first. The stream is a temporary and closes at the end of the statement; the file is
    // complete on return.
    void writeMicrocode()
    {
        const std::vector<uint8_t> file = SdiRxMicrocode::encode(words);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(file.data()), long(file.size()));
    }

    std::shared_ptr<Simulation::SdiRxSpi> spi;
    QTemporaryDir dir;
    std::string path;
    std::vector<uint16_t> words;
};

TEST_F(SdiRxTest, WordAccessSequences)
{
    SdiRx rx(path); // no microcode file: nothing reaches the chips
    captureMessages();
    // A missing file does not fail the open: the registers stay usable and isLoaded tells the
    // difference.
    ASSERT_TRUE(rx.open(0, SdiRx::Offset, SdiRx::Bytes));
    EXPECT_NE(messages().find("cannot be opened"), std::string::npos);
    EXPECT_FALSE(rx.isLoaded());
    EXPECT_TRUE(writes(SdiRx::Offset, SdiRx::Bytes).empty());

    // Chip 1 is select value 2, one bit per chip. The address is split: 0x45 goes into the command
    // word, giving 0x2045, and 0x6789 follows as a word of its own.
    ASSERT_TRUE(rx.writeWord(1, 0x456789, 0xBEEF));
    EXPECT_EQ(spi->word(1, 0x456789), 0xBEEF);
    // The other chip shares the bus but was not selected, so it must not have taken the word.
    EXPECT_EQ(spi->word(0, 0x456789), 0);
    // Control, select, command with address bits 16-22, address, the drain (nothing was ready
    // only after the address word: one clear), data, control, select.
    EXPECT_THAT(writes(SdiRx::Offset, SdiRx::Bytes),
                ElementsAre(BlockWrite{3, 0x400}, BlockWrite{5, 2}, BlockWrite{1, 0x2045}, BlockWrite{1, 0x6789},
                            BlockWrite{2, 0}, BlockWrite{1, 0xBEEF}, BlockWrite{3, 0}, BlockWrite{5, 2}));

    spi->setWord(0, 0x7328, 0x1234);
    // The command now has its top bit set, 0xA000 in place of 0x2000. The data word sent is a
    // dummy 0: SPI shifts a word in only while one is shifted out.
    EXPECT_EQ(rx.readWord(0, 0x7328), std::optional<uint16_t>(0x1234));
    EXPECT_THAT(writes(SdiRx::Offset, SdiRx::Bytes),
                ElementsAre(BlockWrite{3, 0x400}, BlockWrite{5, 1}, BlockWrite{1, 0xA000}, BlockWrite{1, 0x7328},
                            BlockWrite{2, 0}, BlockWrite{1, 0}, BlockWrite{3, 0}, BlockWrite{5, 1}));

    // update: mask 0x00FF, keep 0x000F over 0x1234 with 0xABCD: low nibble kept, 0xC0 taken.
    ASSERT_TRUE(rx.update(0, 0x7328, 0x00FF, 0xABCD, 0x000F));
    // The bits taken from the new value are the mask without the keep bits, 0x00F0. So 0x1234
    // becomes 0x1204 | 0x00C0.
    EXPECT_EQ(spi->word(0, 0x7328), 0x12C4);
    // Counts over all accesses so far, so the sequences above are also valid for the simulated
    // chips and not just equal to the lists.
    EXPECT_EQ(spi->protocolErrors(), 0);
    EXPECT_FALSE(rx.readWord(2, 0)); // no third chip
}

TEST_F(SdiRxTest, MicrocodeLoadWritesEveryEntryToBothChips)
{
    // Has to come before the open, which is when the load runs.
    writeMicrocode();
    SdiRx rx(path);
    ASSERT_TRUE(rx.open(0, SdiRx::Offset, SdiRx::Bytes));
    EXPECT_TRUE(rx.isLoaded());
    EXPECT_EQ(spi->protocolErrors(), 0);

    std::vector<uint32_t> expected;
    // Takes the expected order from the same table as the driver. What is checked is that each
    // entry reaches each chip, once and in order.
    for (const SdiRxEntry &entry : SdiRxMicrocode::loadTable(words))
        expected.push_back(entry.address);
    EXPECT_THAT(spi->writtenAddresses(1), ElementsAreArray(expected));
    // Chip 0 gets one more write after the table. It is an update that reads the word first, hence
    // one read more than on chip 1.
    expected.push_back(0x7328);
    EXPECT_THAT(spi->writtenAddresses(0), ElementsAreArray(expected));
    EXPECT_EQ(spi->reads(0), 1935);
    EXPECT_EQ(spi->reads(1), 1934);
    for (unsigned chip = 0; chip < 2; ++chip) {
        EXPECT_EQ(spi->word(chip, 0x6480), words[0]);
        // The words lie one after another from 0x6480: index 1926 is 0x786, and 0x6480 + 0x786 =
        // 0x6C06.
        EXPECT_EQ(spi->word(chip, 0x6C06), words[1926]);
        EXPECT_EQ(spi->word(chip, 0x000D), 0x6480);
        EXPECT_EQ(spi->word(chip, 0x0002), 0x0000);
        EXPECT_EQ(spi->word(chip, 0x0059), 0x0500);
        EXPECT_EQ(spi->word(chip, 0x0051), 0x0300);
    }
    EXPECT_EQ(spi->word(0, 0x7328), 0x070A);
    // The extra update is for chip 0 alone; here the word is still untouched.
    EXPECT_EQ(spi->word(1, 0x7328), 0);
}

TEST_F(SdiRxTest, StuckReadyBitEndsTheLoadWithOneLine)
{
    writeMicrocode();
    struct Case
    {
        const char *name;
        // Both directions matter. Held at 1, the receive side can never be drained; held at 0, no
        // transferred word is ever reported as ready.
        uint32_t stuck; // the value bit 7 of the status reads
    };
    for (const Case &c : {Case{"ready never clears", 0x80}, Case{"ready never sets", 0}}) {
        // A board of its own for each case, so that stuck bits and write counts do not carry over.
        // The receiver opened below has to reach this board and not the fixture's.
        SimulatedFpga board;
        auto chips = board.board.blockAt<Simulation::SdiRxSpi>(0, Simulation::SdiRxSpi::Offset);
        // Byte offset 8 is register 2, the status.
        board.board.stickBits(0, SdiRx::Offset + 8, 0x80, c.stuck);
        SdiRx rx(path);
        captureMessages();
        ASSERT_TRUE(rx.open(0, SdiRx::Offset, SdiRx::Bytes));
        const std::string text = messages();
        EXPECT_FALSE(rx.isLoaded()) << c.name;
        // A single line shows that the load ended at the first time out. Going on would wait and
        // complain again for each entry of the table.
        EXPECT_EQ(lineCount(text), 1) << c.name << ": " << text;
        EXPECT_NE(text.find("SDI receiver SPI: register 2 stayed"), std::string::npos) << c.name << ": " << text;
        // Stopped at the first entry: nothing written to any chip.
        EXPECT_EQ(chips->writes(0) + chips->writes(1), 0) << c.name;
    }

    // A failed status read fails the access with its own line.
    SdiRx rx(path);
    // One fault is enough, since the first register read during the open is that of the status, as
    // the message below confirms.
    fpga.faults.inject(readPoint, EIO);
    captureMessages();
    ASSERT_TRUE(rx.open(0, SdiRx::Offset, SdiRx::Bytes));
    const std::string text = messages();
    EXPECT_FALSE(rx.isLoaded());
    EXPECT_EQ(lineCount(text), 1) << text;
    EXPECT_NE(text.find("SDI receiver SPI: reading register 2 failed"), std::string::npos) << text;
}

// ----- The processing blocks

TEST_F(VideoComponentsTest, ChromaResamplerModeUnderGoOff)
{
    ChromaResampler resampler;
    ASSERT_TRUE(resampler.open(0, ChromaResampler::Offset, ChromaResampler::Bytes));
    // Opening starts the block. Fetching this write here also keeps it out of the sequence below.
    EXPECT_THAT(writes(ChromaResampler::Offset, ChromaResampler::Bytes), ElementsAre(BlockWrite{0, 1}));
    resampler.setMode(true);
    resampler.setMode(false);
    // Each change stops the block, sets register 3 and starts it again, so the mode does not
    // change while the block runs.
    EXPECT_THAT(writes(ChromaResampler::Offset, ChromaResampler::Bytes),
                ElementsAre(BlockWrite{0, 0}, BlockWrite{3, 1}, BlockWrite{0, 1}, BlockWrite{0, 0}, BlockWrite{3, 0},
                            BlockWrite{0, 1}));
}

TEST_F(VideoComponentsTest, ColourSpaceConverterWritesThenCommits)
{
    ColourSpaceConverter converter;
    ASSERT_TRUE(converter.open(0, ColourSpaceConverter::HdmiOffset, ColourSpaceConverter::Bytes));
    // Discards whatever the open wrote.
    writes(ColourSpaceConverter::HdmiOffset, ColourSpaceConverter::Bytes);
    EXPECT_TRUE(converter.configure(4, true, false, false, 10));
    // The expected words come from the same function the converter's values are compared with, so
    // this checks their placement and order, not the arithmetic.
    const auto words = colourSpaceWords(4, true, false, false, 10);
    std::vector<BlockWrite> expected;
    for (unsigned i = 0; i < 12; ++i)
        expected.push_back({4 + i, (*words)[i]});
    // Register 3 commits and must come last: an earlier commit would let the block take a mix of
    // old and new coefficients.
    expected.push_back({3, 1});
    EXPECT_THAT(writes(ColourSpaceConverter::HdmiOffset, ColourSpaceConverter::Bytes), ElementsAreArray(expected));

    // Arguments for which there is no set of words are refused before the first write, so the
    // block keeps its previous matrix.
    EXPECT_FALSE(converter.configure(7, true, false, false, 10));
    EXPECT_FALSE(converter.configure(4, true, false, false, 0));
    EXPECT_TRUE(writes(ColourSpaceConverter::HdmiOffset, ColourSpaceConverter::Bytes).empty());
}

TEST_F(VideoComponentsTest, ProcAmpPacksTheMatrix)
{
    ProcAmp amp;
    ASSERT_TRUE(amp.open(0, ProcAmp::SdiOffset, ProcAmp::Bytes));
    EXPECT_TRUE(writes(ProcAmp::SdiOffset, ProcAmp::Bytes).empty()); // nothing at open
    // Nine matrix coefficients and three offsets, with negative ones among them so that the
    // handling of the sign shows.
    Hardware::ProcAmpSettings::Coefficients coefficients{{1024, -2, 3, -4, 900, 6, 7, -8, -1024}, {409, -1, 0}};
    amp.write(coefficients);
    // Two coefficients share a register as 16-bit halves, the first in the lower: 1024 and -2 give
    // 0xFFFE0400. The ninth has a register to itself and is sign-extended, -1024 to 0xFFFFFC00, as
    // are the three offsets.
    EXPECT_THAT(writes(ProcAmp::SdiOffset, ProcAmp::Bytes),
                ElementsAre(BlockWrite{1, 0xFFFE0400}, BlockWrite{2, 0xFFFC0003}, BlockWrite{3, 0x00060384},
                            BlockWrite{4, 0xFFF80007}, BlockWrite{5, 0xFFFFFC00}, BlockWrite{6, 409},
                            BlockWrite{7, 0xFFFFFFFF}, BlockWrite{8, 0}));
}

TEST_F(VideoComponentsTest, VideoSwitchRoutesAndReportsDone)
{
    auto block = fpga.board.blockAt<Simulation::VideoSwitchBlock>(0, VideoSwitch::Offset);
    ASSERT_TRUE(block);
    VideoSwitch videoSwitch;
    ASSERT_TRUE(videoSwitch.open(0, VideoSwitch::Offset, VideoSwitch::Bytes));
    EXPECT_THAT(writes(VideoSwitch::Offset, VideoSwitch::Bytes), ElementsAre(BlockWrite{0, 3}, BlockWrite{16, 3}));
    EXPECT_FALSE(videoSwitch.takeDone());

    videoSwitch.route(VideoSwitch::Sdi);
    // The source goes in first and register 3 then commits it; the other way round the commit
    // would apply the previous source.
    EXPECT_THAT(writes(VideoSwitch::Offset, VideoSwitch::Bytes),
                ElementsAre(BlockWrite{4, 2}, BlockWrite{3, 1}, BlockWrite{0, 3}));
    EXPECT_EQ(block->routedSource(), 2u);
    EXPECT_TRUE(videoSwitch.takeDone());
    EXPECT_FALSE(videoSwitch.takeDone());
    // Two calls but one write: takeDone clears the flag when it finds it set, and writes nothing
    // when there is nothing to take.
    EXPECT_THAT(writes(VideoSwitch::Offset, VideoSwitch::Bytes), ElementsAre(BlockWrite{2, 0}));
}

class VideoScalerTest : public VideoComponentsTest
{
protected:
    void SetUp() override
    {
        block = fpga.board.blockAt<Simulation::VideoScalerBlock>(0, VideoScaler::Offset);
        ASSERT_TRUE(block);
        ASSERT_TRUE(scaler.open(0, VideoScaler::Offset, VideoScaler::Bytes));
        // Drops the writes of the open, so that each test sees just those of configure.
        writes(VideoScaler::Offset, VideoScaler::Bytes);
    }
    // The writes that load one filter: for each phase its taps into the registers from 14 on, then
    // the phase number into phaseRegister. That last write stores the row, so it has to follow the
    // taps. Register 12 loads the horizontal filter and 13 the vertical; the tap registers are
    // shared.
    static std::vector<BlockWrite> coefficientWrites(unsigned phaseRegister, const ScalerCoefficients &set)
    {
        std::vector<BlockWrite> result;
        for (int phase = 0; phase < ScalerPhases; ++phase) {
            for (int tap = 0; tap < ScalerTaps; ++tap)
                result.push_back({14u + tap, uint32_t(set[phase][tap])});
            result.push_back({phaseRegister, uint32_t(phase)});
        }
        return result;
    }
    // Brings a coefficient set into the block's own table type, so that what the block stored can
    // be compared as a whole.
    static Simulation::VideoScalerBlock::Table table(const ScalerCoefficients &set)
    {
        Simulation::VideoScalerBlock::Table result{};
        for (int phase = 0; phase < ScalerPhases; ++phase)
            std::copy(set[phase].begin(), set[phase].end(), result[phase].begin());
        return result;
    }

    std::shared_ptr<Simulation::VideoScalerBlock> block;
    VideoScaler scaler;
};

TEST_F(VideoScalerTest, ComputedFilterUnderGoOffAfterBusy)
{
    // The block still reports busy for a few reads after go is taken away, so configure has to
    // poll before it loads anything.
    block->setBusyReads(5);
    ASSERT_TRUE(scaler.configure(3840, 2160, 1920, 1080, VideoScaler::Computed, 2));
    // Halving the size doubles the filter length: 8 taps, against 4 when enlarging.
    const ScalerCoefficients horizontal = lanczosCoefficients(2, 8);
    const ScalerCoefficients vertical = lanczosCoefficients(2, 8);
    std::vector<BlockWrite> expected{{0, 0}};
    for (const BlockWrite &write : coefficientWrites(12, horizontal))
        expected.push_back(write);
    for (const BlockWrite &write : coefficientWrites(13, vertical))
        expected.push_back(write);
    // The output size follows the coefficients, and go comes back last.
    expected.insert(expected.end(), {{3, 1920}, {4, 1080}, {0, 1}});
    EXPECT_THAT(writes(VideoScaler::Offset, VideoScaler::Bytes), ElementsAreArray(expected));
    EXPECT_EQ(block->coefficients(0), table(horizontal));
    EXPECT_EQ(block->coefficients(1), table(vertical));
    // Counts rows stored while the block was running. Zero shows that the driver waited for busy
    // to clear and did not merely take go away.
    EXPECT_EQ(block->commitsWhileRunning(), 0);
    EXPECT_TRUE(block->running());

    // Upscaling: 4 taps; the nearest-neighbour set; another filter keeps the loaded set.
    ASSERT_TRUE(scaler.configure(1920, 1080, 3840, 2160, VideoScaler::Computed, 2));
    EXPECT_EQ(block->coefficients(0), table(lanczosCoefficients(2, 4)));
    ASSERT_TRUE(scaler.configure(1920, 1080, 3840, 2160, VideoScaler::NearestNeighbour, 2));
    EXPECT_EQ(block->coefficients(0), table(nearestNeighbourCoefficients()));
    EXPECT_EQ(block->coefficients(1), table(nearestNeighbourCoefficients()));
    writes(VideoScaler::Offset, VideoScaler::Bytes);
    // 7 is no known filter, so just the size changes. The block is still stopped and started
    // around it.
    ASSERT_TRUE(scaler.configure(1920, 1080, 1280, 720, 7, 2));
    EXPECT_THAT(writes(VideoScaler::Offset, VideoScaler::Bytes),
                ElementsAre(BlockWrite{0, 0}, BlockWrite{3, 1280}, BlockWrite{4, 720}, BlockWrite{0, 1}));
    EXPECT_EQ(block->commitsWhileRunning(), 0);
}

TEST_F(VideoScalerTest, StuckBusyEndsInATimeOut)
{
    // Register 1, bit 0 is the busy bit.
    fpga.board.stickBits(0, VideoScaler::Offset + 4, 1, 1);
    captureMessages();
    EXPECT_FALSE(scaler.configure(3840, 2160, 1920, 1080, VideoScaler::Computed, 2));
    const std::string text = messages();
    EXPECT_EQ(lineCount(text), 1) << text;
    EXPECT_NE(text.find("Video scaler: register 1 stayed"), std::string::npos) << text;
    // Started again with the old settings; nothing else written.
    EXPECT_THAT(writes(VideoScaler::Offset, VideoScaler::Bytes), ElementsAre(BlockWrite{0, 0}, BlockWrite{0, 1}));

    // Released again, so that the refusal below can only come from the argument and not from
    // another time out.
    fpga.board.unstickBits(0, VideoScaler::Offset + 4);
    captureMessages();
    EXPECT_FALSE(scaler.configure(3840, 2160, 1920, 1080, VideoScaler::Computed, 0));
    messages();
    // The arguments are checked before go is taken away, so the picture is not interrupted for a
    // request that cannot be met.
    EXPECT_TRUE(writes(VideoScaler::Offset, VideoScaler::Bytes).empty());
}

TEST_F(VideoComponentsTest, TimingCoordinatorTablesUnderTheUpdateFlag)
{
    TimingCoordinator timing;
    ASSERT_TRUE(timing.open(0, TimingCoordinator::Offset, TimingCoordinator::Bytes));
    EXPECT_TRUE(writes(TimingCoordinator::Offset, TimingCoordinator::Bytes).empty());

    ASSERT_TRUE(timing.programPhases(1000, 3, true, 0.1));
    // Computed by the same function as in the driver, so the test is about where the values go and
    // in what order.
    const TimingPhases phases = timingPhases(1000, 3, true, 0.1);
    // Register 58 is raised before the first entry and lowered after the last, which keeps the
    // block from using a half-written table.
    std::vector<BlockWrite> expected{{58, 1}};
    // The two tables are written in turn, a into 36 to 45 and b into 47 to 56. The register after
    // each, 46 and 57, is written separately afterwards.
    for (unsigned i = 0; i < 10; ++i) {
        expected.push_back({36 + i, phases.a[i]});
        expected.push_back({47 + i, phases.b[i]});
    }
    expected.insert(expected.end(), {{46, 500}, {57, 2}, {58, 0}});
    EXPECT_THAT(writes(TimingCoordinator::Offset, TimingCoordinator::Bytes), ElementsAreArray(expected));

    captureMessages();
    // Refused before the update flag is raised. A flag left standing would keep the tables locked.
    EXPECT_FALSE(timing.programPhases(1000, 0, false, 0));
    messages();
    EXPECT_TRUE(writes(TimingCoordinator::Offset, TimingCoordinator::Bytes).empty());

    timing.writeSourcePeriod(TimingCoordinator::Sdi, 2500000);
    // Rates are fixed point with 16 fractional bits: 50 is 50 << 16.
    timing.writeSourceRate(TimingCoordinator::Sdi, 50u << 16);
    timing.writeSourceNanoseconds(TimingCoordinator::Reference, 20000000);
    timing.selectSource(TimingCoordinator::Hdmi);
    EXPECT_THAT(
        writes(TimingCoordinator::Offset, TimingCoordinator::Bytes),
        ElementsAre(BlockWrite{8, 2500000}, BlockWrite{9, 50u << 16}, BlockWrite{14, 20000000}, BlockWrite{32, 1}));
    // Bit 0 is presence and the lock state starts at bit 1, so 0x5 is present with state 2. The
    // 0x3 further down is present with state 1, which is not locked.
    setRegister(TimingCoordinator::Offset, 4, 0x5); // HDMI present, lock state 2
    setRegister(TimingCoordinator::Offset, 7, 3000000);
    fpga.board.stickBits(0, TimingCoordinator::Offset + 4 * 34, ~0u, 60u << 16); // the measurement
    EXPECT_TRUE(timing.isSourcePresent(TimingCoordinator::Hdmi));
    EXPECT_TRUE(timing.isSourceLocked(TimingCoordinator::Hdmi));
    setRegister(TimingCoordinator::Offset, 4, 0x3);
    EXPECT_FALSE(timing.isSourceLocked(TimingCoordinator::Hdmi));
    EXPECT_EQ(timing.measuredPeriod(TimingCoordinator::Hdmi), 3000000u);
    EXPECT_EQ(timing.selectedSource(), 1u);
    EXPECT_EQ(timing.measuredOutputRate(), 60u << 16);
}

TEST_F(VideoComponentsTest, TestPatternRegisters)
{
    TestPattern pattern;
    ASSERT_TRUE(pattern.open(0, TestPattern::Offset, TestPattern::Bytes));
    // The upper digit is not part of the mode and has to survive: 0xA5 becomes 0xA3.
    setRegister(TestPattern::Offset, 0, 0xA5);
    pattern.setMode(3);
    // Each 8-bit component is widened to 12 bits by repeating its top digit: 0x12 becomes 0x121,
    // 0x34 becomes 0x343, 0x56 becomes 0x565. Two fit into register 4, the third goes into 10, and
    // the top byte is dropped.
    pattern.setColourA(0xFF123456);
    pattern.setColourB12(0xFFF, 0x800, 0x001);
    // Cut to three bits, hence the 7 below.
    pattern.setOrientation(0xF);
    // The size is written before the pattern is switched on, so it does not start with an old one.
    pattern.enable(1920, 1080);
    pattern.disable();
    EXPECT_THAT(writes(TestPattern::Offset, TestPattern::Bytes),
                ElementsAre(BlockWrite{0, 0xA3}, BlockWrite{4, 0x121343}, BlockWrite{10, 0x565},
                            BlockWrite{3, 0xFFF800}, BlockWrite{9, 0x001}, BlockWrite{8, 7},
                            BlockWrite{1, 1920u << 16 | 1080}, BlockWrite{7, 3}, BlockWrite{7, 0}));

    EXPECT_TRUE(pattern.setSteps(1, 0));
    EXPECT_TRUE(pattern.setRamp(1920, 1080));
    EXPECT_TRUE(pattern.setBands(true, 1920, 1080));
    const auto ramp = rampRegisters(1920, 1080);
    // A step pair packs dx into the upper half. For the bands, 0x10000 / 1080 is 60 in whole
    // numbers, also placed in the upper half.
    EXPECT_THAT(writes(TestPattern::Offset, TestPattern::Bytes),
                ElementsAre(BlockWrite{2, 1u << 16}, BlockWrite{5, ramp->first}, BlockWrite{6, ramp->second},
                            BlockWrite{6, (0x10000u / 1080) << 16}, BlockWrite{5, 1}));

    // Refused: steps above 1 (with the warning), and sizes the parameters would divide by 0.
    LogCollector log;
    EXPECT_FALSE(pattern.setSteps(2, 0));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, LogPriorities::Warning);
    EXPECT_EQ(log.lines[0].second, "Test pattern dx (2) and/or dy (0) value(s) invalid\n");
    captureMessages();
    EXPECT_FALSE(pattern.setRamp(0, 1080));
    EXPECT_FALSE(pattern.setRamp(1920, 0));
    EXPECT_FALSE(pattern.setBands(false, 0, 1080));
    EXPECT_FALSE(pattern.setBands(true, 1920, 0));
    // One line for each of the four refusals.
    EXPECT_EQ(lineCount(messages()), 4);
    EXPECT_TRUE(writes(TestPattern::Offset, TestPattern::Bytes).empty());
}

TEST_F(VideoComponentsTest, ThumbnailerFitsItsSource)
{
    Thumbnailer thumbnailer;
    ASSERT_TRUE(thumbnailer.open(0, Thumbnailer::HdmiOffset, Thumbnailer::Bytes));
    EXPECT_TRUE(thumbnailer.setSourceSize(1920, 1080));
    // 96 x 54: factors 20, reciprocals 0x3FFFF / 20.
    const uint32_t r = 0x3FFFF / 20;
    // Register 11 is written last and makes the block take the new set; register 2 is not written.
    EXPECT_THAT(writes(Thumbnailer::HdmiOffset, Thumbnailer::Bytes),
                ElementsAre(BlockWrite{0, 1920}, BlockWrite{1, 1080}, BlockWrite{3, 96}, BlockWrite{4, 54},
                            BlockWrite{5, 20}, BlockWrite{6, 20}, BlockWrite{7, r}, BlockWrite{8, r}, BlockWrite{9, r},
                            BlockWrite{10, r}, BlockWrite{11, 1}));
    // The source size is remembered, so a new scale recomputes and writes the whole set without
    // another setSourceSize.
    thumbnailer.setScale(2);
    EXPECT_EQ(thumbnailer.thumbnailWidth(), 192u);
    EXPECT_EQ(thumbnailer.thumbnailHeight(), 108u);
    EXPECT_EQ(writes(Thumbnailer::HdmiOffset, Thumbnailer::Bytes).size(), 11u);
    thumbnailer.setScale(5); // still 2: nothing to do
    EXPECT_TRUE(writes(Thumbnailer::HdmiOffset, Thumbnailer::Bytes).empty());

    // 1920 x 1200: 86 x 54 at scale 1, factors 22 (rounded up 23) and 22.
    thumbnailer.setScale(1);
    EXPECT_EQ(writes(Thumbnailer::HdmiOffset, Thumbnailer::Bytes).size(), 11u);
    // The height limits the fit: 54 lines, and 54 * 1920 / 1200 = 86.4 gives a width of 86. The
    // factors are 1920 / 86 and 1200 / 54, both 22 in whole numbers.
    EXPECT_TRUE(thumbnailer.setSourceSize(1920, 1200));
    const std::vector<BlockWrite> fit = writes(Thumbnailer::HdmiOffset, Thumbnailer::Bytes);
    ASSERT_EQ(fit.size(), 11u);
    // Positions in the list are not register numbers: register 2 is left out, so from there on
    // they differ by one.
    EXPECT_EQ(fit[2], (BlockWrite{3, 86}));
    EXPECT_EQ(fit[3], (BlockWrite{4, 54}));
    EXPECT_EQ(fit[4], (BlockWrite{5, 22}));
    EXPECT_EQ(fit[6], (BlockWrite{7, 0x3FFFF / 23}));
    EXPECT_EQ(fit[7], (BlockWrite{8, 0x3FFFF / 22}));

    // An unlocked input measures 0; a tiny source is smaller than its thumbnail: the block and
    // the sizes stay as they were.
    EXPECT_FALSE(thumbnailer.setSourceSize(0, 0));
    EXPECT_FALSE(thumbnailer.setSourceSize(1920, 0));
    EXPECT_FALSE(thumbnailer.setSourceSize(64, 32));
    EXPECT_TRUE(writes(Thumbnailer::HdmiOffset, Thumbnailer::Bytes).empty());
    // The refused sizes were not stored either, so a later setScale would still work from the last
    // good source.
    EXPECT_EQ(thumbnailer.sourceWidth(), 1920u);
    EXPECT_EQ(thumbnailer.sourceHeight(), 1200u);
    EXPECT_EQ(thumbnailer.thumbnailWidth(), 86u);
}

TEST_F(VideoComponentsTest, HistogramGeneratorSetUp)
{
    HistogramGenerator histogram;
    ASSERT_TRUE(histogram.open(0, HistogramGenerator::Offset, HistogramGenerator::Bytes));
    // Register 9, the one writeControl uses, is written last, after the rest of the set-up is in
    // place.
    EXPECT_THAT(writes(HistogramGenerator::Offset, HistogramGenerator::Bytes),
                ElementsAre(BlockWrite{1, 0x0B710367}, BlockWrite{2, 0x128}, BlockWrite{3, 4096}, BlockWrite{4, 0},
                            BlockWrite{5, 0x10000000}, BlockWrite{6, 0}, BlockWrite{7, 0}, BlockWrite{8, 4096},
                            BlockWrite{9, 1}));
    EXPECT_TRUE(histogram.selectInput(1));
    uint32_t selected = 0;
    // The result says whether the read worked and the value comes back separately, so input 0
    // cannot be mistaken for a failure.
    EXPECT_TRUE(histogram.selectedInput(selected));
    EXPECT_EQ(selected, 1u);
    EXPECT_TRUE(histogram.writeControl(0));
    EXPECT_THAT(writes(HistogramGenerator::Offset, HistogramGenerator::Bytes),
                ElementsAre(BlockWrite{0, 1}, BlockWrite{9, 0}));
}

TEST_F(SdiRxTest, DefaultFileLiesUnderTheUnitsRoots)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("root/usr/local/zentavo/fpga"));
    // Changes where writeMicrocode puts the file, so this has to precede the call.
    path = dir.path().toStdString() + "/root/usr/local/zentavo/fpga/sdi_rx.mcode";
    writeMicrocode();
    // Built on the same shim, so the receiver still talks to the simulated board; only the storage
    // root moves to the temporary directory.
    Hardware::UnitSeams seams = SimulatedFpga::seamsWith(fpga.shim);
    seams.roots = Hardware::StorageRoots(dir.path() + "/root");
    // Must be in place before the receiver is constructed, since that takes no path and has to
    // find the default file under this root. Being declared first, it also outlives the receiver.
    Hardware::ScopedUnitSeams rooted(seams);
    SdiRx rx;
    ASSERT_TRUE(rx.open(0, SdiRx::Offset, SdiRx::Bytes));
    EXPECT_TRUE(rx.isLoaded());
}
