// The bit transfer and the turnaround over recording pin functions: which pin goes to which
// level, in which order, and what comes back.

#include "SwdDriverApi.h"
#include "SwdFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace {

// Pin functions that write a trace of what they are asked ("clk0 out1 in? clk1") and answer
// reads from a script of levels.
struct RecordingPins
{
    RecordingPins()
    {
        bound.recorder = this;
        // Captureless lambdas convert to the plain function pointers of the C record. They carry
        // no state, so self() has to find the recorder from the record pointer they are given.
        pins.read = [](const nerinswd_pins *p, unsigned pin) { return self(p).read(pin); };
        pins.write = [](const nerinswd_pins *p, unsigned pin, int level) { self(p).write(pin, level); };
    }
    // A copy would keep bound.recorder and the pins reference aimed at the original, so its calls
    // would land in the wrong trace.
    RecordingPins(const RecordingPins &) = delete;
    RecordingPins &operator=(const RecordingPins &) = delete;

    // The functions get the pin record back; the recorder sits beside it.
    struct Bound
    {
        // Must stay the first member: self() casts the address of pins to a Bound, which works
        // because both start at the same address.
        nerinswd_pins pins{};
        RecordingPins *recorder = nullptr;
    };
    static RecordingPins &self(const nerinswd_pins *p) { return *reinterpret_cast<const Bound *>(p)->recorder; }

    int read(unsigned pin)
    {
        add(pin == NERINSWD_PIN_DATA_IN ? "in?" : pin == NERINSWD_PIN_DATA_IN2 ? "in2?" : "read" + std::to_string(pin));
        // A script that has run out answers 0, so a case without levels still gets a defined read.
        int level = script.empty() ? 0 : script.front();
        if (!script.empty())
            script.pop_front();
        return level;
    }

    void write(unsigned pin, int level)
    {
        // Indexed by pin number. Higher numbers keep the number in the name, so pin 3 at level 1
        // is traced as "pin31".
        const char *names[] = {"clk", "out", "dir"};
        std::string name = pin < 3 ? names[pin] : "pin" + std::to_string(pin);
        add(name + std::to_string(level));
        // Records the writes to data out, not the level at a clock edge. It equals the bits sent
        // because a transfer writes data out once per bit.
        if (pin == NERINSWD_PIN_DATA_OUT)
            outLevels += level ? '1' : '0';
    }

    void add(const std::string &step) { trace += (trace.empty() ? "" : " ") + step; }

    Bound bound;
    nerinswd_pins &pins = bound.pins;
    std::string trace;
    std::string outLevels; // data out of each bit, first bit first
    std::deque<int> script;
};

std::deque<int> levels(const std::string &bits)
{
    std::deque<int> script;
    for (char c : bits)
        script.push_back(c == '1');
    return script;
}

class BitTransferTest : public SwdTest
{ };

TEST_F(BitTransferTest, TransferEdgeCases)
{
    struct Case
    {
        const char *name;
        nerin_swd_transfer transfer;
        const char *script; // levels that the reads answer
        int result;
        const char *trace;
        uint32_t data; // after the transfer
    };
    // In the 3-bit case 0xF5 ends in 101, so data out goes 1, 0, 1. The reads answer 1, 1, 0,
    // which replace bits 0 to 2 with 011 and give 0xF3; bits 3 to 7 stay. Where a mode does not
    // sample, the script holds ones that would show up in the data if a read took place.
    const Case cases[] = {
        {"nothing to clock", swdTransfer(0, NERIN_SWD_MODE_WRITE, 0x12345678), "", 0, "", 0x12345678},
        {"nothing to sample", swdTransfer(0, NERIN_SWD_MODE_READ_FIRST, 0x12345678), "", 0, "", 0x12345678},
        {"33 bits touch no pin", swdTransfer(33, NERIN_SWD_MODE_READ_FIRST, 0x12345678), "1", -EINVAL, "", 0x12345678},
        {"3 bits sampled on the first input, the others unchanged", swdTransfer(3, NERIN_SWD_MODE_READ_FIRST, 0xF5),
         "110", 0, "clk0 out1 in? clk1 clk0 out0 in? clk1 clk0 out1 in? clk1", 0xF3},
        {"2 bits sampled on the second input", swdTransfer(2, NERIN_SWD_MODE_READ_SECOND, 0x00), "11", 0,
         "clk0 out0 in2? clk1 clk0 out0 in2? clk1", 0x03},
        {"1 bit written", swdTransfer(1, NERIN_SWD_MODE_WRITE, 0xFFFFFFFE), "1", 0, "clk0 out0 clk1", 0xFFFFFFFE},
        {"another mode keeps the bits it sends", swdTransfer(2, 3, 0x02), "11", 0, "clk0 out0 clk1 clk0 out1 clk1",
         0x02},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPins pins;
        pins.script = levels(c.script);
        // The transfer is done on a copy because sampled bits are written back into it; the case
        // keeps the values to compare with.
        nerin_swd_transfer transfer = c.transfer;
        EXPECT_EQ(nerinswd_transfer(&pins.pins, &transfer), c.result);
        EXPECT_EQ(pins.trace, c.trace);
        EXPECT_EQ(swdData(transfer), c.data) << std::hex << swdData(transfer);
        EXPECT_EQ(transfer.bit_count, c.transfer.bit_count);
        EXPECT_EQ(transfer.mode, c.transfer.mode);
    }
    // Checked after the loop because the log is not reset between cases, so the message of the
    // 33-bit case is still in it.
    EXPECT_TRUE(kernel.logged("nerin-swd do_spi 33 bits is too many, max 32\n")) << kernel.logText();
}

// All 32 bits travel least significant first, byte 0 first, across the four data bytes.
TEST_F(BitTransferTest, ThirtyTwoBitsUseAllFourBytes)
{
    RecordingPins writer;
    nerin_swd_transfer transfer = swdTransfer(32, NERIN_SWD_MODE_WRITE, 0x8001FF02);
    ASSERT_EQ(nerinswd_transfer(&writer.pins, &transfer), 0);
    // The bytes of 0x8001FF02 go out as 02, FF, 01, 80. With the lowest bit first, 02 becomes
    // 01000000 and 80 becomes 00000001.
    EXPECT_EQ(writer.outLevels,
              "01000000"
              "11111111"
              "10000000"
              "00000001");
    EXPECT_EQ(swdData(transfer), 0x8001FF02u);

    RecordingPins reader;
    // Read lowest bit first, the four groups are the bytes 05, 00, 0F and C0, which make
    // 0xC00F0005.
    reader.script = levels("10100000"
                           "00000000"
                           "11110000"
                           "00000011");
    transfer = swdTransfer(32, NERIN_SWD_MODE_READ_FIRST, 0xFFFFFFFF);
    ASSERT_EQ(nerinswd_transfer(&reader.pins, &transfer), 0);
    EXPECT_EQ(swdData(transfer), 0xC00F0005u) << std::hex << swdData(transfer);
    // The word starts as all ones, so a 0 here would mean that a sampled level was stored before
    // the same bit had been sent.
    EXPECT_EQ(reader.outLevels, std::string(32, '1'));
}

TEST_F(BitTransferTest, TurnaroundHandsTheLineOver)
{
    struct Case
    {
        uint8_t clocks;
        uint8_t direction;
        const char *trace;
    };
    // On release the direction changes before the clocks, on taking the line after them. Zero
    // clocks still set the direction, and 0x80 shows that a nonzero direction is written as level
    // 1 and not as its raw value.
    const Case cases[] = {
        {1, NERIN_SWD_RELEASE_LINE, "dir0 clk0 clk1"},
        {1, NERIN_SWD_TAKE_LINE, "clk0 clk1 dir1"},
        {2, 0x80, "clk0 clk1 clk0 clk1 dir1"},
        {0, NERIN_SWD_RELEASE_LINE, "dir0"},
        {0, NERIN_SWD_TAKE_LINE, "dir1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.clocks) + " clocks, direction " + std::to_string(c.direction));
        RecordingPins pins;
        nerin_swd_turnaround turnaround{c.clocks, c.direction};
        nerinswd_turnaround(&pins.pins, &turnaround);
        EXPECT_EQ(pins.trace, c.trace);
    }
}

} // namespace
