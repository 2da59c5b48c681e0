// The FPGA video blocks on the simulated board: the register writes each operation makes (from the
// board's log, in order) and the bounded waits.

#include "SimulatedFpga.h"
#include "hardware/IntelVipSuiteComponent.h"
#include "hardware/NerinRequests.h"
#include "hardware/VideoComponent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Nerin;
using HardwareTest::SimulatedFpga;
using Simulation::BoardEvent;
using ::testing::ElementsAre;

namespace {

// A write as register index and value, relative to a block's base.
struct BlockWrite
{
    unsigned index;
    uint32_t value;
    // ElementsAre compares expected and recorded writes with this operator.
    bool operator==(const BlockWrite &other) const { return index == other.index && value == other.value; }
};

// The test framework prints a mismatch through this operator. The stream goes back to decimal
// because later output shares it.
std::ostream &operator<<(std::ostream &out, const BlockWrite &write)
{
    return out << "r" << write.index << "=0x" << std::hex << write.value << std::dec;
}

// Builds the name of a fault injection point from the request number in hexadecimal, so a test can
// make that one ioctl fail.
std::string ioctlPoint(unsigned long request)
{
    char text[32];
    std::snprintf(text, sizeof text, "fpga.ioctl.0x%lx", request);
    return text;
}

const std::string readPoint = ioctlPoint(NERIN_IOC_READ_REGISTER);

// Opens what a block keeps protected for these tests.
class ProbeComponent : public VideoComponent
{
public:
    using VideoComponent::waitForBits;
    int initialised = 0;

protected:
    void initialise() override { ++initialised; }
};

// Counts line ends, so a result of 1 shows that a failure was reported once and not at every poll.
int lineCount(const std::string &text)
{
    return int(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

class VideoComponentsTest : public ::testing::Test
{
protected:
    // Register writes to [base, base + bytes) of BAR 0 since the last call, as indices.
    std::vector<BlockWrite> writes(uint64_t base, uint64_t bytes)
    {
        std::vector<BlockWrite> result;
        for (const BoardEvent &event : fpga.board.log().registerWrites(0, base, base + bytes))
            result.push_back({unsigned((event.address - base) / 4), event.value});
        // Clears the whole log, writes outside the range included, so the next call sees only what
        // happens after this one.
        fpga.board.log().clear();
        return result;
    }
    // Sets the board directly, not through a component, and clears the log so that the preparation
    // is not taken for a write of the tested code. Writes not yet fetched are lost too.
    void setRegister(uint64_t base, unsigned index, uint32_t value)
    {
        fpga.board.write(0, base + 4 * index, value);
        fpga.board.log().clear();
    }
    // Only one capture of stderr can be active, so each call needs a messages() call before the
    // next, even where the text is not looked at.
    void captureMessages() { ::testing::internal::CaptureStderr(); }
    std::string messages() { return ::testing::internal::GetCapturedStderr(); }

    SimulatedFpga fpga;
};

// ----- The component base

TEST_F(VideoComponentsTest, OpenRunsInitialiseOnceAndARefusedWindowNot)
{
    ProbeComponent first;
    EXPECT_FALSE(first.isOpen());
    ASSERT_TRUE(first.open(0, 0x4A300, 0x40));
    EXPECT_EQ(first.initialised, 1);

    captureMessages();
    EXPECT_FALSE(first.open(0, 0x4A300, 0x40));
    EXPECT_NE(messages().find("Error: register handle already initialised"), std::string::npos);
    EXPECT_EQ(first.initialised, 1);

    // The driver refuses a window over another one: no initialise, and a block that would start
    // itself there writes nothing.
    ProbeComponent second;
    captureMessages();
    // The window 0x4A320 to 0x4A330 lies inside the first one, which runs from 0x4A300 to 0x4A340.
    EXPECT_FALSE(second.open(0, 0x4A320, 0x10));
    messages();
    EXPECT_EQ(second.initialised, 0);
    EXPECT_FALSE(second.isOpen());
    fpga.board.log().clear();
    IntelVipSuiteComponent refused;
    captureMessages();
    EXPECT_FALSE(refused.open(0, 0x4A300, 0x40));
    messages();
    // The range covers the whole address space of BAR 0, so a stray write to another block would
    // show too.
    EXPECT_TRUE(fpga.board.log().registerWrites(0, 0, ~0ull).empty());
}

TEST_F(VideoComponentsTest, WordAccessAndGo)
{
    ProbeComponent component;
    ASSERT_TRUE(component.open(0, 0x4A300, 0x40));
    setRegister(0x4A300, 3, 0xABCD1234);
    EXPECT_EQ(component.readRegister(3), 0xABCD1234u); // byte offset 12
    component.writeRegister(5, 0x55);
    EXPECT_THAT(writes(0x4A300, 0x40), ElementsAre(BlockWrite{5, 0x55}));

    // setGo changes bit 0 and keeps the rest: 0x6 becomes 0x7 and back. The last two rows show
    // that the write is made even when the bit already has the wanted state.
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
    // Uses up the first of the two injected faults; the second meets the read that setGo makes
    // before it writes.
    EXPECT_EQ(component.readRegister(3), 0u);
    EXPECT_FALSE(component.setGo(true));
    // Writing after a failed read would take the 0 for the register's content and wipe its other
    // bits.
    EXPECT_TRUE(writes(0x4A300, 0x40).empty());

    // A closed component reports through the handle and reaches no register.
    ProbeComponent closed;
    captureMessages();
    EXPECT_EQ(closed.readRegister(0), 0u);
    closed.writeRegister(0, 1);
    const std::string text = messages();
    EXPECT_NE(text.find("Error: calling read on uninitialised register handle"), std::string::npos);
    EXPECT_NE(text.find("Error: calling write on uninitialised register handle"), std::string::npos);
}

TEST_F(VideoComponentsTest, VipSuiteBlocksStartWhenOpened)
{
    setRegister(0x4A300, 0, 0x6);
    IntelVipSuiteComponent block;
    ASSERT_TRUE(block.open(0, 0x4A300, 0x40));
    // Opening alone sets the go bit, and 0x6 turning into 0x7 shows that the other control bits
    // survive.
    EXPECT_THAT(writes(0x4A300, 0x40), ElementsAre(BlockWrite{0, 0x7}));
}

TEST_F(VideoComponentsTest, WaitsEndInATimeOutOrAFailedRead)
{
    ProbeComponent component;
    ASSERT_TRUE(component.open(0, 0x4A300, 0x40));
    setRegister(0x4A300, 1, 0);
    EXPECT_TRUE(component.waitForBits("Probe", 1, 1, 0));

    // 0x4A304 is register 1, four bytes above the base. Its low bit is held at 1, so the wait for
    // 0 can only run out.
    fpga.board.stickBits(0, 0x4A304, 1, 1);
    fpga.board.log().setRecordReads(true);
    captureMessages();
    EXPECT_FALSE(component.waitForBits("Probe", 1, 1, 0));
    std::string text = messages();
    EXPECT_EQ(lineCount(text), 1) << text;
    EXPECT_NE(text.find("Probe: register 1 stayed 0x00000001"), std::string::npos) << text;
    int reads = 0;
    for (const BoardEvent &event : fpga.board.log().events())
        reads += event.kind == BoardEvent::Kind::RegisterRead;
    // Running out of time is not enough to give up: a minimum number of reads must have been made,
    // so a thread that was held up still looks at the register.
    EXPECT_GE(reads, VideoComponent::WaitMinReads);

    // The bit is released first, which leaves the injected read error as the reason for the
    // failure.
    fpga.board.unstickBits(0, 0x4A304);
    fpga.faults.inject(readPoint, EIO);
    captureMessages();
    EXPECT_FALSE(component.waitForBits("Probe", 1, 1, 0));
    text = messages();
    EXPECT_EQ(lineCount(text), 1) << text;
    EXPECT_NE(text.find("Probe: reading register 1 failed"), std::string::npos) << text;
}
