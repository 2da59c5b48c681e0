// The "xcvr" diagnostics of the four transceivers: loopback, equaliser and adaptation settings
// as register writes, tap formats, adapted values, the eye measurement against the simulated
// transceiver, its pictures, and the bounds of every wait.

#include "DiagnosticsFixture.h"
#include "hardware_simulation/blocks/Transceiver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Simulation::Transceiver;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Drives the transceiver files of BAR 3 with keywords and numbers and checks the register writes,
// the texts read back and the time spent waiting. Most tests preset registers through set(), write
// or read a file, and then look at writes(), get() or the text. The eye tests give the simulated
// transceiver an eye, start a scan through odi/req and read the results from the other odi files.
// The two picture tests skip the device and hand made-up cells straight to the render functions.
// Time is simulated, so the limits on waits are exact and cost no real waiting.
class XcvrDiagnosticsTest : public DiagnosticsTest
{
protected:
    void SetUp() override
    {
        DiagnosticsTest::SetUp();
        ASSERT_EQ(plugSimulated(0xE005), 0);
        xcvr = block<Transceiver>(3, 0);
        ASSERT_TRUE(xcvr);
    }
    void TearDown() override
    {
        // These two globals outlive the unplugged unit, and one test changes them; without the
        // reset the next test would measure with its threshold and bandwidth.
        g_xcvr_odi_threshold = 0;
        g_xcvr_odi_bw = 2;
        DiagnosticsTest::TearDown();
    }
    std::string read(const std::string &file, size_t count = 4096)
    {
        return diagText(kernel.debugfsRead("nerin/xcvr/xcvr0/" + file, count));
    }
    ssize_t write(const std::string &file, const std::string &data)
    {
        return kernel.debugfsWrite("nerin/xcvr/xcvr0/" + file, data);
    }
    void set(uint64_t offset, uint32_t value) { xcvr->write(offset, value); }
    uint32_t get(uint64_t offset) { return xcvr->read(offset); }
    // The register writes since the last call, as "0x4dc 0x0".
    std::vector<std::string> writes()
    {
        // Only writes to BAR 3 are kept, with the prefix "w 3 " cut off. The whole log is cleared
        // afterwards, reads included, so a second call returns only what came in between.
        std::vector<std::string> out;
        for (const std::string &access : accesses()) {
            if (access.rfind("w 3 ", 0) == 0)
                out.push_back(access.substr(4));
        }
        board().log().clear();
        return out;
    }

    std::shared_ptr<Transceiver> xcvr;
};

TEST_F(XcvrDiagnosticsTest, FilesOfATransceiver)
{
    std::vector<std::string> paths;
    for (const std::string &path : kernel.debugfsPaths()) {
        // The prefix is 17 characters long. The mode is put behind the name in decimal, so one
        // list checks names, order and modes together, and directories show as 0.
        if (path.rfind("nerin/xcvr/xcvr0/", 0) == 0)
            paths.push_back(path.substr(17) + " " + std::to_string(kernel.debugfsMode(path)));
    }
    std::vector<std::string> expected = {
        "loopback 384", "ctle_adaptation 384", "ctle_stages 384", "s4_dc_gain 384",  "s4_eq_bw 384",
        "s1_eq_bw 384", "vga_bw 384",          "s4_ac_gain 384",  "s1_ac_gain 384",  "vga 384",
        "adapted 0",    "adapted/ac_gain 292", "adapted/vga 292", "adapted/vref 292"};
    // Tap numbers are padded to two characters, so the names below 10 contain a space that is part
    // of the file name.
    const char *taps[] = {"dfe 1", "dfe 2", "dfe 3", "dfe 4", "dfe 5", "dfe 6",
                          "dfe 7", "dfe 8", "dfe 9", "dfe10", "dfe11"};
    for (const char *tap : taps)
        expected.push_back(std::string("adapted/") + tap + " 292");
    expected.push_back("dfe 0");
    for (const char *tap : taps)
        expected.push_back(std::string("dfe/") + tap + " 292");
    expected.push_back("dfe_bp 0");
    for (const char *tap : taps)
        expected.push_back(std::string("dfe_bp/") + tap + " 384");
    for (const char *file : {"odi 0", "odi/threshold 384", "odi/bw 384", "odi/req 128", "odi/eye 292", "odi/bath 292",
                             "odi/meas_width 292", "odi/meas_height 292", "odi/meas_area 292", "odi/meas_area10 292"})
        expected.push_back(file);
    EXPECT_THAT(paths, ElementsAreArray(expected)) << "modes: 384 = 0600, 292 = 0444, 128 = 0200";
    for (const char *dir : {"nerin/xcvr/xcvr1", "nerin/xcvr/xcvr2", "nerin/xcvr/xcvr3"})
        EXPECT_TRUE(kernel.debugfsExists(std::string(dir) + "/odi/bath")) << dir;
}

TEST_F(XcvrDiagnosticsTest, EachTransceiverReachesItsOwnWindow)
{
    kernel.debugfsRead("nerin/xcvr/xcvr2/loopback", 64);
    // The windows are 0x1000 apart: transceiver 2 has the registers 0xB84 and 0x4C8 at 0x2B84 and
    // 0x24C8.
    EXPECT_THAT(readOffsets(3), ElementsAre(0x2B84, 0x24C8));
}

TEST_F(XcvrDiagnosticsTest, Loopback)
{
    EXPECT_EQ(read("loopback"), "Normal\n");
    set(0x4C8, 0x10);
    EXPECT_EQ(read("loopback"), "Reverse Serial Loopback\n");
    set(0xB84, 0x1);
    // Bit 4 of 0x4C8 is still set from the step before, so this also shows that serial loopback
    // wins when both bits are set.
    EXPECT_EQ(read("loopback"), "Serial Loopback\n");

    struct
    {
        const char *keyword;
        std::vector<std::string> writes;
    } cases[] = {
        {"host\n", {"0xb84 0xff"}},
        {"normal", {"0xb84 0xfe", "0x4dc 0x7f", "0x4f0 0x7f", "0x4c8 0xcf", "0x508 0xef", "0x474 0xfe"}},
        {"line\n", {"0x4dc 0x7f", "0x4f0 0xff", "0x4c8 0xdf", "0x508 0xef", "0x474 0xfe"}},
        {"lin", {"0x4dc 0x7f", "0x4f0 0xff", "0x4c8 0xdf", "0x508 0xef", "0x474 0xfe"}},
        {"remote", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyword);
        for (uint64_t offset : {0xB84, 0x4DC, 0x4F0, 0x4C8, 0x508, 0x474})
            set(offset, offset == 0xB84 ? 0xFE : 0xFF);
        board().log().clear();
        EXPECT_EQ(write("loopback", c.keyword), static_cast<ssize_t>(strlen(c.keyword)));
        EXPECT_THAT(writes(), ElementsAreArray(c.writes));
    }
}

TEST_F(XcvrDiagnosticsTest, AdaptationModesAsRegisterWrites)
{
    struct
    {
        const char *keyword;
        std::vector<std::string> writes;
        const char *mode;
    } cases[] = {
        {"triggered\n",
         {"0x48c 0xf", "0x520 0x1f", "0x52c 0x0", "0x56c 0x0", "0x578 0x0", "0x580 0x0", "0x598 0x0", "0x59c 0x0",
          "0x58c 0xe0", "0x534 0x0", "0x490 0x20"},
         "CTLE: Triggered, DFE: Triggered\n"},
        {"manual",
         {"0x48c 0xf", "0x520 0x0", "0x52c 0x0", "0x56c 0x15", "0x578 0x1", "0x580 0x1", "0x598 0x1", "0x59c 0x1",
          "0x58c 0x0", "0x534 0x7", "0x490 0x20"},
         "CTLE: Manual, DFE: Manual\n"},
        {"disabled\n",
         {"0x48c 0x1", "0x520 0x0", "0x52c 0x0", "0x56c 0x15", "0x578 0x1", "0x580 0x1", "0x598 0x1", "0x59c 0x1",
          "0x58c 0x0", "0x534 0x7", "0x490 0x20"},
         "CTLE: Manual, DFE: Disabled\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyword);
        // Starting from zero in each round keeps bits left by the previous keyword out of the
        // expected values.
        for (uint64_t offset : {0x48C, 0x520, 0x52C, 0x56C, 0x578, 0x580, 0x598, 0x59C, 0x58C, 0x534, 0x490})
            set(offset, 0);
        board().log().clear();
        EXPECT_EQ(write("ctle_adaptation", c.keyword), static_cast<ssize_t>(strlen(c.keyword)));
        EXPECT_THAT(writes(), ElementsAreArray(c.writes));
        EXPECT_EQ(read("ctle_adaptation"), c.mode);
        EXPECT_EQ(read("ctle_adaptation"), c.mode) << "a second reader sees the same";
    }
}

TEST_F(XcvrDiagnosticsTest, TrigAdaptsOnceAndOnlyAsTheBareWord)
{
    set(0x534, 0x7);
    set(0x56C, 0x35);
    board().log().clear();
    const uint64_t before = kernel.nowUs();
    EXPECT_EQ(write("ctle_adaptation", "trig"), 4);
    EXPECT_GE(kernel.nowUs() - before, 10000u) << "adapts for 10 ms";
    // Register 0x524 starts at 0. Setting bit 4 gives 0x10, clearing bit 6 leaves 0x10, setting it
    // gives 0x50, clearing bit 5 leaves 0x50 and setting it gives 0x70. Register 0x56C loses bits
    // 4 and 5 for the adaptation and gets its old value 0x35 back at the end.
    EXPECT_THAT(writes(),
                ElementsAre("0x534 0x4", "0x56c 0x5", "0x524 0x10", "0x524 0x10", "0x524 0x50", "0x524 0x50",
                            "0x524 0x70", "0x56c 0x35"));
    // The length is passed because a string built from the literal alone would end before the
    // zero.
    EXPECT_EQ(write("ctle_adaptation", std::string("trig\0", 5)), 5);
    EXPECT_EQ(writes().size(), 8u) << "the word with its terminating zero";
    EXPECT_EQ(write("ctle_adaptation", "trig\n"), 5);
    EXPECT_THAT(writes(), IsEmpty()) << "a newline after trig matches nothing";
    EXPECT_EQ(write("ctle_adaptation", "cont\n"), 5);
    // The same steps as for trig now start from the 0x70 it left behind, so the cleared bits show
    // as 0x30 and 0x50. The closing write to 0x56C is absent: restoring 0x35 would put back the
    // bits cleared for the adaptation.
    EXPECT_THAT(
        writes(),
        ElementsAre("0x534 0x4", "0x56c 0x5", "0x524 0x70", "0x524 0x30", "0x524 0x70", "0x524 0x50", "0x524 0x70"))
        << "keeps adapting";
}

TEST_F(XcvrDiagnosticsTest, EqualiserCache)
{
    // 40 into the cache, then a write applies it clamped.
    EXPECT_EQ(write("s4_ac_gain", "40\n"), 3);
    EXPECT_EQ(write("ctle_stages", "s4"), 2);
    // The four-stage gain is a 5-bit field from bit 1 on, and 28 is its upper limit here.
    EXPECT_EQ((get(0x59C) >> 1) & 0x1F, 28u);
    EXPECT_EQ(read("s4_ac_gain"), "28\n");

    // A write before any read applies the zeroed cache to every field of the active setting.
    kernel.unplug();
    // A newly plugged unit starts with a cache that no read has filled. The model must be fetched
    // again, since xcvr would otherwise still point to the one of the old unit.
    kernel.forget(simulated.get());
    engines.clear();
    ASSERT_EQ(plugSimulated(0xE005), 0);
    xcvr = block<Transceiver>(3, 0);
    set(0x470, 0xF);
    set(0x468, 0xFF);
    set(0x59C, 0x3E);
    set(0x47C, 0xF0);
    set(0x580, 0xE);
    // The registers were preset to nonzero values so that the zeros show. In 0x47C, bits 5 and 4
    // take 1 for "full" and bits 7 and 6 go from 3 to 0, so 0xF0 becomes 0x10.
    EXPECT_EQ(write("s4_eq_bw", "full\n"), 5);
    EXPECT_EQ(get(0x470), 0u);
    EXPECT_EQ(get(0x468), 0u);
    EXPECT_EQ(get(0x59C), 0u);
    EXPECT_EQ(get(0x47C), 0x10u) << "the bandwidth written, the VGA bandwidth zeroed";
    EXPECT_EQ(get(0x580), 0u);

    set(0x46C, 0x8);
    set(0x47C, 0x20 | 0xC0);
    set(0x598, 7 << 1);
    // Bit 3 of 0x46C selects the one-stage setting, and this read brings the cache in line with
    // the registers before anything is written.
    EXPECT_EQ(read("ctle_stages"), "S1\n");
    EXPECT_EQ(read("s1_eq_bw"), "10G<x<=20G\n");
    // The file counts from 1 while the field counts from 0: the stored 3 reads as 4, and the "2"
    // written below is stored as 1. Together with the kept 0x20 that makes 0x60.
    EXPECT_EQ(read("vga_bw"), "vga bw 4\n");
    EXPECT_EQ(read("s1_ac_gain"), "7\n");
    EXPECT_EQ(write("s1_ac_gain", "99"), 2);
    EXPECT_EQ(write("vga_bw", "2"), 1);
    EXPECT_EQ((get(0x598) >> 1) & 0xF, 15u) << "the one-stage gain clamped to 15";
    EXPECT_EQ(get(0x47C), 0x60u) << "one-stage bandwidth kept, VGA bandwidth 1";
    board().log().clear();
    EXPECT_EQ(write("s1_eq_bw", "5"), 1);
    EXPECT_THAT(writes(), IsEmpty()) << "another digit changes nothing";

    set(0x46C, 0);
    set(0x47C, 0);
    EXPECT_EQ(read("ctle_stages"), "S4\n") << "the cache follows the hardware to the four-stage setting";
    EXPECT_EQ(write("s4_dc_gain", "3"), 1);
    EXPECT_EQ(get(0x470), 0xFu);
    EXPECT_EQ(get(0x468), 0xF8u);
    EXPECT_EQ(read("s4_dc_gain"), "stage 3, #20\n");
    // A refused digit still returns the written length; only the log message and the unchanged
    // value show that it had no effect.
    EXPECT_EQ(write("s4_dc_gain", "9"), 1);
    EXPECT_TRUE(kernel.logged("invalid gain requested\n"));
    EXPECT_EQ(read("s4_dc_gain"), "stage 3, #20\n");
    set(0x468, 0x12);
    // 0x12 matches none of the known gain patterns, and the file says so instead of naming the
    // nearest one.
    EXPECT_EQ(read("s4_dc_gain"), "not found\n");
    EXPECT_EQ(read("s4_eq_bw"), "medium (3.152GHz)\n");
}

TEST_F(XcvrDiagnosticsTest, TapFormats)
{
    struct
    {
        unsigned tap;
        int value;
        uint32_t packed;
        uint32_t mask;
        int readBack;
    } cases[] = {
        {1, -5, 0x05, 0x7F, 5},    {2, -5, 0x85, 0xFF, -5}, {3, 100, 0x64, 0xFF, 100},  {4, -5, 0x45, 0x7F, -5},
        {5, 63, 0x3F, 0x7F, 63},   {5, 64, 0x00, 0x7F, 0},  {6, -5, 0x25, 0x3F, -5},    {7, 40, 0x08, 0x3F, 8},
        {6, 200, 0x38, 0x3F, -24}, {8, -5, 0x45, 0x7F, -5}, {11, -63, 0x7F, 0x7F, -63}, {2, -128, 0x80, 0xFF, 0},
        {1, 300, 0x2C, 0x7F, 44},  {9, 0, 0x00, 0x7F, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.tap) + " " + std::to_string(c.value));
        uint32_t mask = 0;
        EXPECT_EQ(xcvr_pack_tap(XCVR_TAP_CODE(c.tap), c.value, &mask), c.packed);
        EXPECT_EQ(mask, c.mask);
        EXPECT_EQ(xcvr_unpack_tap(XCVR_TAP_CODE(c.tap), c.packed), c.readBack);
    }
    uint32_t mask = 1;
    // For a code without a format the mask must come back as 0, so that a masked update changes no
    // bit. It starts as 1 to show that the function really writes it.
    EXPECT_EQ(xcvr_pack_tap(41, -5, &mask), 0u);
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(xcvr_unpack_tap(29, 0x85), 0);
}

TEST_F(XcvrDiagnosticsTest, ManualTapsKeepTheOtherBits)
{
    set(0x540, 0xF00);
    EXPECT_EQ(write("dfe_bp/dfe 2", "-5\n"), 3);
    // Only the low eight bits belong to tap 2: 0xF00 keeps its upper part and takes in 0x85.
    EXPECT_EQ(get(0x540), 0xF85u);
    EXPECT_EQ(read("dfe_bp/dfe 2"), "-5\n");
    EXPECT_EQ(write("dfe_bp/dfe 1", "-5"), 2);
    EXPECT_EQ(get(0x53C), 0x05u) << "tap 1 has no sign";
    EXPECT_EQ(read("dfe_bp/dfe 1"), "+5\n");
    EXPECT_EQ(write("dfe_bp/dfe11", "7"), 1);
    // Tap registers do not simply follow at steps of four from tap 1, as 0x53C plus 10 times 4
    // would be 0x564.
    EXPECT_EQ(get(0x568), 0x07u);
    EXPECT_EQ(read("dfe_bp/dfe 9"), "+0\n");
    board().log().clear();
    EXPECT_EQ(write("dfe_bp/dfe 3", "abc"), -1);
    EXPECT_THAT(writes(), IsEmpty());
}

TEST_F(XcvrDiagnosticsTest, AdaptedValuesAndCurrentTaps)
{
    xcvr->setAdapted(5, 3, 17);
    // The adapted gain of 5 is shown doubled.
    EXPECT_EQ(read("adapted/ac_gain"), "10\n");
    EXPECT_EQ(read("adapted/vga"), "3\n");
    EXPECT_EQ(read("adapted/vref"), "17\n");
    xcvr->setAdaptedTap(2, 0x83);
    xcvr->setAdaptedTap(9, 0x47);
    EXPECT_EQ(read("adapted/dfe 2"), "-3\n");
    // Tap 9 has its sign in bit 6, so 0x47 is -7, while tap 2 above has it in bit 7.
    EXPECT_EQ(read("adapted/dfe 9"), "-7\n");
    EXPECT_EQ(read("dfe/dfe 2"), "-3\n") << "adapting: the adapted value is applied";
    EXPECT_EQ(read("dfe/dfe 9"), "-7\n");
    set(0x56C, 0x5); // the DFE held in manual
    set(0x540, 0x12);
    set(0x560, 0x09);
    // With the DFE in manual, the dfe files switch to the registers 0x540 and 0x560, while the
    // adapted files go on showing the adapted value.
    EXPECT_EQ(read("dfe/dfe 2"), "+18\n");
    EXPECT_EQ(read("dfe/dfe 9"), "+9\n");
    EXPECT_EQ(read("adapted/dfe 9"), "-7\n");
}

TEST_F(XcvrDiagnosticsTest, AStuckConfigurationBusFailsTheReadWithinItsBound)
{
    // Bit 2 is held at 1, so the bus looks busy for good. Reads are not recorded from here on,
    // because the polling would fill the log.
    board().stickBits(3, 0xA04, 0x4, 0x4);
    board().log().setRecordReads(false);
    const uint64_t before = kernel.nowUs();
    ssize_t result = 0;
    kernel.debugfsRead("nerin/xcvr/xcvr0/adapted/dfe 4", 64, &result);
    EXPECT_EQ(result, -EIO);
    EXPECT_LE(kernel.nowUs() - before, 20000u);
    EXPECT_TRUE(kernel.logged("transceiver configuration bus stays busy\n"));
    // Once the bit is released the next read must work, so the failed one may not leave anything
    // behind that blocks the bus.
    board().unstickBits(3, 0xA04);
    xcvr->setAdaptedTap(4, 0x42);
    EXPECT_EQ(read("adapted/dfe 4"), "-2\n");
}

// The eye of the simulated transceiver: open at phase steps [from, to) and rows below rows.
struct EyeResult
{
    unsigned area = 0;
    unsigned area10 = 0;
    unsigned height = 0;
};

// Computes independently of the driver what a scan must find, for 64 columns from firstStep on,
// wrapping after step 127. A cell's errors grow with its distance from the open area: h and v
// count the steps and rows outside it, starting at 1 for the first closed one.
EyeResult expectedEye(const Transceiver::Eye &eye, unsigned firstStep)
{
    EyeResult result;
    for (unsigned c = 0; c < 64; c++) {
        const unsigned step = (firstStep + c) % 128;
        for (unsigned r = 0; r < 32; r++) {
            const unsigned h = step < eye.openFrom ? eye.openFrom - step
                : step >= eye.openTo               ? step - eye.openTo + 1
                                                   : 0;
            const unsigned v = r >= eye.openRows ? r - eye.openRows + 1 : 0;
            const unsigned errors = std::min(0xFFFFu, (h + v) * eye.errorsPerStep);
            if (errors == 0) {
                // Both halves of the simulated eye are alike, so one pass over 32 rows counts each
                // cell twice.
                result.area += 2;
                // The height is taken from the single column 31, next to the middle of the 64
                // columns.
                result.height += c == 31 ? 2 : 0;
            } else if (eye.bitsPerCount / 10 >= errors) {
                // This counts only cells that have errors, up to a tenth of their bits; error-free
                // cells are in area alone.
                result.area10 += 2;
            }
        }
    }
    return result;
}

TEST_F(XcvrDiagnosticsTest, EyeMeasurementOfTheSimulatedEye)
{
    EXPECT_EQ(kernel.debugfsRead("nerin/xcvr/xcvr0/odi/eye", 8192), "") << "no measurement yet";
    board().log().setRecordReads(false);
    Transceiver::Eye eye; // open at steps 40 to 87, rows 0 to 19
    xcvr->setEye(eye);
    EXPECT_EQ(write("odi/req", "1"), 1);
    // The scan first takes two counts at each of the 128 phase steps to find the width, then one
    // for each of the 64 by 64 cells, 4352 in total.
    EXPECT_EQ(xcvr->counts(), 128u * 2 + 64 * 64);
    // The 64 columns are centred on the open part: 40 + 24 - 32 puts column 0 at step 32.
    const EyeResult expected = expectedEye(eye, 40 + 48 / 2 - 32);
    EXPECT_EQ(expected.area, 48u * 20 * 2);
    EXPECT_EQ(read("odi/meas_width"), "48\n");
    EXPECT_EQ(read("odi/meas_height"), std::to_string(expected.height) + "\n");
    EXPECT_EQ(read("odi/meas_area"), std::to_string(expected.area) + "\n");
    EXPECT_EQ(read("odi/meas_area10"), std::to_string(expected.area10) + "\n");
    char line[160];
    std::snprintf(line, sizeof(line),
                  "eye open for T  48, B  48 steps, start phase  40, area %6u, area10 %6u, height %3u\n", expected.area,
                  expected.area10, expected.height);
    EXPECT_TRUE(kernel.logged(line)) << kernel.logText();
    EXPECT_EQ(get(0x50C) & 0x3, 0u) << "measurement mode ends";

    const std::string picture = kernel.debugfsRead("nerin/xcvr/xcvr0/odi/eye", 8192);
    // The picture has 64 rows of 64 cells and a newline, and one more newline at the end: 64 times
    // 65 plus 1.
    ASSERT_EQ(picture.size(), 4161u);
    // Columns 0 to 63 are phase steps 32 to 95: open from column 8 to 55; a cell one to three
    // steps outside has fewer errors than a tenth of its bits.
    const std::string openRow = ".....---" + std::string(48, 'X') + "---.....\n";
    EXPECT_EQ(picture.substr(65 * 12, 65), openRow) << "upper row 19";
    EXPECT_EQ(picture.substr(65 * 32, 65), openRow) << "lower row 0";
    // One row outside adds a step to every distance: the open columns are now at 1, columns 7 and
    // 6 at 2 and 3, and column 5 at 4, beyond the tenth.
    EXPECT_EQ(picture.substr(65 * 11, 65), "......--" + std::string(48, '-') + "--......\n") << "upper row 20";
    EXPECT_EQ(kernel.debugfsRead("nerin/xcvr/xcvr0/odi/bath", 8192).size(), 846u);

    EXPECT_EQ(write("odi/req", "0"), 1);
    EXPECT_EQ(kernel.debugfsRead("nerin/xcvr/xcvr0/odi/eye", 8192), "") << "the measurement was freed";
}

TEST_F(XcvrDiagnosticsTest, AFullyOpenEyeIsAsWideAsTheScan)
{
    board().log().setRecordReads(false);
    Transceiver::Eye eye;
    eye.openFrom = 0;
    eye.openTo = 128;
    eye.openRows = 31;
    xcvr->setEye(eye);
    // The globals change after the unit was plugged and still reach the registers, so they are
    // taken up when a request starts.
    g_xcvr_odi_threshold = 5;
    g_xcvr_odi_bw = 1;
    EXPECT_EQ(write("odi/req", "1\n"), 2);
    EXPECT_EQ(read("odi/meas_width"), "128\n");
    // Rows 0 to 30 are open in both halves, 31 times 2.
    EXPECT_EQ(read("odi/meas_height"), "62\n") << "row 31 of both halves closed";
    EXPECT_EQ(get(0x5A0) >> 5 & 7, 5u);
    EXPECT_EQ(get(0x510) >> 7 & 1, 0u);
    EXPECT_EQ(get(0x514) >> 7 & 1, 1u);
}

TEST_F(XcvrDiagnosticsTest, AStuckReadyBitEndsTheMeasurementWithinItsBound)
{
    board().log().setRecordReads(false);
    // Bit 1 is held at 0, so a count never reports that it is ready.
    board().stickBits(3, 0x5DC, 0x2, 0x0);
    const uint64_t before = kernel.nowUs();
    EXPECT_EQ(write("odi/req", "1"), -ETIMEDOUT);
    EXPECT_LE(kernel.nowUs() - before, 30000000u) << "at most 30 s of simulated time";
    EXPECT_TRUE(kernel.logged("timeout waiting for ODI\n"));
    EXPECT_TRUE(kernel.logged("ODI measurement took too long\n"));
    EXPECT_EQ(kernel.debugfsRead("nerin/xcvr/xcvr0/odi/eye", 8192), "") << "no valid data";
    EXPECT_EQ(read("odi/meas_width"), "0\n");
    // Measurement mode must be left on the failure path too.
    EXPECT_EQ(get(0x50C) & 0x3, 0u);
}

TEST_F(XcvrDiagnosticsTest, AFatalSignalEndsTheMeasurement)
{
    board().log().setRecordReads(false);
    // With three polls per count, the signal falls inside a running count and not between two of
    // them.
    xcvr->setCountPolls(3);
    kernel.signalAfterTicks(1); // during the first count's second poll
    EXPECT_EQ(write("odi/req", "1"), -EINTR);
    kernel.signalAfterTicks(-1);
    EXPECT_EQ(kernel.debugfsRead("nerin/xcvr/xcvr0/odi/eye", 8192), "");
    EXPECT_EQ(write("odi/req", "1"), 1) << "the next request measures";
    EXPECT_EQ(kernel.debugfsRead("nerin/xcvr/xcvr0/odi/eye", 8192).size(), 4161u);
}

TEST_F(XcvrDiagnosticsTest, PicturesAreCutAtTheReadersCountAndAnswerOncePerOpenFile)
{
    board().log().setRecordReads(false);
    EXPECT_EQ(write("odi/req", "1"), 1);
    auto eye = kernel.debugfsOpen("nerin/xcvr/xcvr0/odi/eye");
    ssize_t result = -1;
    // A read of zero bytes does not use up the answer: the read after it still gets the beginning
    // of the picture.
    EXPECT_EQ(eye->read(0, &result), "");
    EXPECT_EQ(result, 0);
    const std::string cut = eye->read(10, &result);
    EXPECT_EQ(result, 10);
    // The last byte of a cut picture is replaced by a newline, so a reader asking for 10 bytes
    // sees 9 cells, and one asking for a single byte sees only the newline.
    EXPECT_EQ(cut, std::string(9, '.') + "\n") << "upper row 31 begins far outside the eye";
    EXPECT_EQ(eye->read(8192, &result), "");
    EXPECT_EQ(result, 0) << "end of file";
    auto other = kernel.debugfsOpen("nerin/xcvr/xcvr0/odi/bath");
    EXPECT_EQ(other->read(1, &result), "\n");
    // After it has reported the end of file, the same open file gives the whole picture again.
    EXPECT_EQ(eye->read(8192).size(), 4161u);
}

// Synthetic measurements: one cell kind per column.
xcvr_odi_data syntheticEye()
{
    xcvr_odi_data data{};
    // A cell holds errors and bits. With 1000 bits, 0 errors draw X, 9 draw o, 99 draw a dash, 999
    // a dot and 1000 a blank, so the middle three stay just under 1, 10 and 100 percent.
    const xcvr_odi_cell kinds[5] = {{0, 1000}, {9, 1000}, {99, 1000}, {999, 1000}, {1000, 1000}};
    for (int r = 0; r < 32; r++) {
        for (int c = 0; c < 64; c++) {
            data.upper[r][c] = kinds[c % 5];
            // Shifting the kinds by the row makes neighbouring lower rows differ, so printing them
            // in the wrong order would show.
            data.lower[r][c] = kinds[(c + r) % 5];
        }
    }
    return data;
}

TEST_F(XcvrDiagnosticsTest, EyePictureByteForByte)
{
    const xcvr_odi_data data = syntheticEye();
    // The question marks would remain visible wherever the function left a byte unwritten.
    std::string picture(XCVR_EYE_BYTES, '?');
    xcvr_render_eye(&data, picture.data());
    const std::string pattern = "Xo-. ";
    std::string expected;
    for (int r = 31; r >= 0; r--) {
        for (int c = 0; c < 64; c++)
            expected += pattern[c % 5];
        expected += '\n';
    }
    for (int r = 0; r < 32; r++) {
        for (int c = 0; c < 64; c++)
            expected += pattern[(c + r) % 5];
        expected += '\n';
    }
    expected += '\n';
    ASSERT_EQ(expected.size(), 4161u);
    EXPECT_EQ(picture, expected);
    EXPECT_EQ(picture.substr(0, 65), "Xo-. Xo-. Xo-. Xo-. Xo-. Xo-. Xo-. Xo-. Xo-. Xo-. Xo-. Xo-. Xo-.\n");
}

TEST_F(XcvrDiagnosticsTest, BathtubPictureByteForByte)
{
    xcvr_odi_data data{};
    for (int c = 0; c < 64; c++) {
        switch (c % 4) {
        case 0: // every bit wrong
            data.upper[0][c] = {20000, 20000};
            data.lower[0][c] = {20000, 20000};
            break;
        case 1: // one error in 2000 bits
            data.upper[0][c] = {20, 20000};
            data.lower[0][c] = {0, 20000};
            break;
        case 2: // no error
            data.upper[0][c] = {0, 20000};
            data.lower[0][c] = {0, 20000};
            break;
        // Cells without bits stay zero and are drawn like a column where every bit is wrong, with
        // a star on each line, and the ratio must not be formed by dividing by zero.
        default: // nothing counted
            break;
        }
        data.upper[5][c] = {65535, 1}; // rows above 0 do not count
    }
    std::string picture(XCVR_BATH_BYTES, '?');
    xcvr_render_bath(&data, picture.data());
    std::string expected;
    for (int k = 0; k < 13; k++) {
        for (int i = 0; i < 16; i++)
            expected += k < 4 ? "*  *" : "** *";
        expected += '\n';
    }
    expected += '\n';
    ASSERT_EQ(expected.size(), 846u);
    EXPECT_EQ(picture, expected);
}

TEST_F(XcvrDiagnosticsTest, RequestsAndPicturesOnTwoThreads)
{
    board().log().setRecordReads(false);
    // The two threads cause a very large number of accesses, so the log is kept short.
    board().log().setCapacity(1000);
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread measure([&] {
        for (int i = 0; i < 2; i++) {
            if (kernel.debugfsWrite("nerin/xcvr/xcvr0/odi/req", "1") != 1)
                bad++;
            if (kernel.debugfsWrite("nerin/xcvr/xcvr0/odi/req", "0") != 1)
                bad++;
        }
        done = true;
    });
    std::thread show([&] {
        while (!done) {
            const std::string eye = kernel.debugfsRead("nerin/xcvr/xcvr0/odi/eye", 8192);
            // An empty answer is fine, because there is no data before a measurement ends and
            // after it is freed. A picture read while it is being replaced or freed must still be
            // complete.
            if (!eye.empty() && (eye.size() != 4161 || eye.back() != '\n'))
                bad++;
            const std::string bath = kernel.debugfsRead("nerin/xcvr/xcvr0/odi/bath", 8192);
            if (!bath.empty() && bath.size() != 846)
                bad++;
            std::this_thread::yield();
        }
    });
    measure.join();
    show.join();
    EXPECT_EQ(bad, 0);
}

TEST_F(XcvrDiagnosticsTest, LongWritesAreRefusedUntouched)
{
    board().log().clear();
    for (const char *file : {"loopback", "ctle_adaptation", "s4_dc_gain", "dfe_bp/dfe 2", "odi/req"})
        EXPECT_EQ(write(file, std::string(64 << 10, 'n')), -1) << file;
    EXPECT_THAT(accesses(), IsEmpty());
    // A write of 4096 bytes is still taken, while 65536 bytes were refused before any register was
    // touched.
    EXPECT_EQ(write("loopback", "host" + std::string(4096 - 4, ' ')), 4096);
}

TEST_F(XcvrDiagnosticsTest, NoTreeWithoutTheWholeBar)
{
    kernel.unplug();
    kernel.forget(simulated.get());
    engines.clear();
    fake::PciBoard pci;
    // The fourth window starts at 0x3000, so its register 0xB84 would be the first one behind this
    // end. One transceiver that does not fit removes the whole tree, while the rest of the
    // diagnostics stays.
    pci.barLength[3] = 0x3B84;
    ASSERT_EQ(plugSimulated(0xE005, pci), 0);
    EXPECT_FALSE(kernel.debugfsExists("nerin/xcvr"));
    EXPECT_TRUE(kernel.debugfsExists("nerin/10g"));
}

} // namespace
