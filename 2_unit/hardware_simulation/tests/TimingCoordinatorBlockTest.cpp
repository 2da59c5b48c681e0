#include "hardware_simulation/blocks/TimingCoordinatorBlock.h"

#include "hardware_simulation/Board.h"
#include "hardware_simulation/BoardProfile.h"
#include "hardware_simulation/blocks/StandardBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Simulation::Board;
using Simulation::BoardProfile;
using Simulation::TimingCoordinatorBlock;

constexpr uint64_t coordinatorRegister(unsigned index)
{
    return TimingCoordinatorBlock::Offset + 4 * uint64_t(index);
}

constexpr uint32_t hz(uint32_t rate)
{
    return rate << 16;
}

class TimingCoordinatorBlockTest : public ::testing::Test
{
protected:
    TimingCoordinatorBlockTest() { Simulation::attachStandardBlocks(board); }

    uint32_t outputRate() { return board.read(0, coordinatorRegister(34)); }

    Board board{BoardProfile()};
};

// The output follows a measured reference and runs free at the programmed rate whenever its
// reference is absent, as a unit without any input does.
TEST_F(TimingCoordinatorBlockTest, OutputRateFollowsTheMeasuredReferenceElseRunsFree)
{
    struct Case
    {
        const char *what;
        uint32_t internalRate; // register 1, written by the host
        uint32_t selected; // register 32, written by the host
        uint32_t period; // register 4s + 3 of the selected source (not the internal one), the hardware's
        uint32_t sourceRate; // register 4s + 1 of the selected source, written by the host (for the
                             // internal generator: register 1, as internalRate)
        uint32_t expected;
    };
    const Case cases[] = {
        {"nothing programmed", 0, 0, 0, 0, 0},
        {"internal generator", hz(60), 0, 0, hz(60), hz(60)},
        {"internal generator, multiplied", hz(120), 0, 0, hz(120), hz(120)},
        {"HDMI without signal: free", hz(60), 1, 0, 0, hz(60)},
        {"HDMI at 50 Hz", hz(60), 1, 3000000, hz(50), hz(50)},
        {"HDMI gone, its last rate still programmed: free", hz(60), 1, 0, hz(50), hz(60)},
        {"SDI measured, rate not yet programmed: free", hz(50), 2, 3000000, 0, hz(50)},
        {"SDI fractional", hz(60), 2, 2502500, 0x3BF0A3, 0x3BF0A3},
        {"reference input at 25 Hz", hz(60), 3, 6000000, hz(25), hz(25)},
        {"no such source: free", hz(60), 7, 3000000, hz(50), hz(60)},
    };
    for (const Case &c : cases) {
        board.registers(0).clear();
        // A selection beyond the sources leaves the period and rate on HDMI, which must not lead.
        const unsigned source = c.selected < TimingCoordinatorBlock::Sources ? c.selected : 1;
        board.write(0, coordinatorRegister(1), c.internalRate);
        board.write(0, coordinatorRegister(4 * source + 1), c.sourceRate);
        board.write(0, coordinatorRegister(32), c.selected);
        if (source != 0) {
            board.registers(0).set(coordinatorRegister(4 * source + 3), c.period);
        }
        EXPECT_EQ(outputRate(), c.expected) << c.what;
    }
}

// The host's writes read back, a test sets the hardware's registers in the BAR's store, and the
// output rate is the coordinator's measurement: a host write to it changes nothing.
TEST_F(TimingCoordinatorBlockTest, RegistersKeepWritesButTheOutputRateIsMeasured)
{
    board.write(0, coordinatorRegister(0), 2500000);
    board.write(0, coordinatorRegister(1), hz(60));
    board.write(0, coordinatorRegister(58), 1);
    board.registers(0).set(coordinatorRegister(7), 3000000);
    EXPECT_EQ(board.read(0, coordinatorRegister(0)), 2500000u);
    EXPECT_EQ(board.read(0, coordinatorRegister(58)), 1u);
    EXPECT_EQ(board.read(0, coordinatorRegister(7)), 3000000u);

    board.write(0, coordinatorRegister(34), hz(30));
    EXPECT_EQ(outputRate(), hz(60));
    EXPECT_EQ(board.registers(0).get(coordinatorRegister(34)), 0u);
}

} // namespace
