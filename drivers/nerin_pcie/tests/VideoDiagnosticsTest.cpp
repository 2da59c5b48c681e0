// The diagnostics files of the scheduler, the HDMI receiver, the HDMI gated video input and the
// SDI multi-rate adapter in BAR 0, against the simulated unit's models of those blocks.

#include "DiagnosticsFixture.h"
#include "hardware_simulation/blocks/HdmiGatedInput.h"
#include "hardware_simulation/blocks/HdmiReceiver.h"
#include "hardware_simulation/blocks/SchedulerControl.h"
#include "hardware_simulation/blocks/SdiRateAdapter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Sets status values in the simulated video blocks of BAR 0 and compares the text that the debugfs
// files then give, down to padding and length. SetUp plugs a simulated unit and fetches the four
// block models; a test puts raw register values into a model and reads the matching file back
// through the driver. The access log of the board shows the order of register writes where a file
// has to select a word first. The last test replugs the unit with a shorter BAR and leaves the
// fetched models unused.
class VideoDiagnosticsTest : public DiagnosticsTest
{
protected:
    void SetUp() override
    {
        DiagnosticsTest::SetUp();
        ASSERT_EQ(plugSimulated(0xE005), 0);
        scheduler = block<Simulation::SchedulerControl>(0, Simulation::SchedulerControl::Offset);
        hdmi = block<Simulation::HdmiReceiver>(0, Simulation::HdmiReceiver::Offset);
        gvi = block<Simulation::HdmiGatedInput>(0, Simulation::HdmiGatedInput::Offset);
        sdi = block<Simulation::SdiRateAdapter>(0, Simulation::SdiRateAdapter::Offset);
        ASSERT_TRUE(scheduler && hdmi && gvi && sdi);
    }
    std::string read(const std::string &file) { return kernel.debugfsRead("nerin/" + file, 4096); }

    std::shared_ptr<Simulation::SchedulerControl> scheduler;
    std::shared_ptr<Simulation::HdmiReceiver> hdmi;
    std::shared_ptr<Simulation::HdmiGatedInput> gvi;
    std::shared_ptr<Simulation::SdiRateAdapter> sdi;
};

TEST_F(VideoDiagnosticsTest, FilesOfEachBlock)
{
    std::vector<std::string> paths;
    for (const std::string &path : kernel.debugfsPaths()) {
        for (const char *dir : {"nerin/scheduler", "nerin/hdmi", "nerin/sdi_mra"}) {
            // The directory nerin/hdmi_gvi shares its beginning with nerin/hdmi but does not lie
            // below it, so it needs its own condition. That condition holds already for the first
            // dir, and the break keeps a path from being listed more than once.
            if (path.rfind(std::string(dir) + "/", 0) == 0 || path == dir || path.rfind("nerin/hdmi_gvi", 0) == 0) {
                paths.push_back(path);
                // Position 6 is just behind "nerin/". A path with no further slash is a directory,
                // for which mode 0 is expected; the others are files readable by everyone and
                // writable by no one.
                EXPECT_EQ(kernel.debugfsMode(path), path.find('/', 6) == std::string::npos ? 0 : 0444) << path;
                break;
            }
        }
    }
    EXPECT_THAT(paths,
                ElementsAre("nerin/scheduler", "nerin/scheduler/port0_period_max", "nerin/scheduler/port1_period_max",
                            "nerin/scheduler/port2_period_max", "nerin/scheduler/port3_period_max",
                            "nerin/scheduler/desc_wr_buffer_free", "nerin/hdmi", "nerin/hdmi/aux_sop_cnt",
                            "nerin/hdmi/aux_error_cnt", "nerin/hdmi/rx_vid_lock_cnt", "nerin/hdmi/last_fast_meas_tmds",
                            "nerin/hdmi/last_fast_meas_dirty", "nerin/hdmi/last_fast_meas_clean", "nerin/hdmi/status",
                            "nerin/hdmi/avi_info", "nerin/hdmi_gvi", "nerin/hdmi_gvi/gate_open", "nerin/sdi_mra",
                            "nerin/sdi_mra/vpid", "nerin/sdi_mra/detailed_locks", "nerin/sdi_mra/detailed_format",
                            "nerin/sdi_mra/gate_open"));
}

TEST_F(VideoDiagnosticsTest, RegisterTexts)
{
    // The period is right-aligned in 16 characters before "ns" and the newline, which makes 19
    // bytes: 2500 gets 12 spaces, and the largest 32-bit value, with 10 digits, still fits with 6.
    scheduler->setPortPeriodMax(2, 2500);
    scheduler->setPortPeriodMax(3, 4294967295u);
    hdmi->setStatus(0x00, 0x0007FFFF);
    hdmi->setStatus(0x04, 0xFFFF0000);
    // The measured frequency sits above the low byte, which is filled with ones here to show that
    // it is dropped: (594 << 8 | 0xFF) >> 8 is 594. In the same way 0xFFFFFF00 gives 16777215.
    hdmi->setStatus(0x0C, (594u << 8) | 0xFF);
    hdmi->setStatus(0x14, 0xFFFFFF00);
    gvi->setGateOpen(true);
    // Bit 19 becomes the plus sign, bits 18 to 16 the std value 5, and the low 16 bits the format
    // 0x8a2b.
    sdi->setStatus(0x14, (1u << 19) | (5u << 16) | 0x8A2B);
    // Every bit but bit 0 is set, and the file still has to answer 0x0.
    sdi->setStatus(0x1C, 0xFFFFFFFE);
    struct
    {
        const char *file;
        std::string expected;
    } cases[] = {
        {"scheduler/port2_period_max", std::string(12, ' ') + "2500ns\n"},
        {"scheduler/port3_period_max", "      4294967295ns\n"},
        {"scheduler/port0_period_max", std::string(15, ' ') + "0ns\n"},
        {"scheduler/desc_wr_buffer_free", "0x1\n"},
        {"hdmi/aux_sop_cnt", "7\n"},
        {"hdmi/aux_error_cnt", "65535\n"},
        {"hdmi/rx_vid_lock_cnt", "0\n"},
        {"hdmi/last_fast_meas_tmds", "594MHz\n"},
        {"hdmi/last_fast_meas_clean", "16777215MHz\n"},
        {"hdmi_gvi/gate_open", "0x1\n"},
        {"sdi_mra/detailed_format", "+clkout_is_ntsc_paln std:0x5 format:0x8a2b\n"},
        {"sdi_mra/gate_open", "0x0\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(read(c.file), c.expected) << c.file;
    EXPECT_EQ(read("scheduler/port2_period_max").size(), 19u);
    scheduler->write(Simulation::SchedulerControl::TablesRegister, 1);
    EXPECT_EQ(read("scheduler/desc_wr_buffer_free"), "0x0\n") << "tables announced and not yet taken";
}

TEST_F(VideoDiagnosticsTest, StatusFlagsInTheirOrder)
{
    // The text runs from bit 21 down to bit 0, one sign per bit, and a name with several signs
    // covers several bits. Bits 20 to 17 give "---+" before tx_xcvr_cal_busy, so the lowest bit of
    // a group stands next to the name.
    hdmi->setStatus(0x1C, (1u << 21) | (1u << 17) | (1u << 13) | (1u << 6) | (1u << 1) | 1u);
    const std::string expected = "+tx_fpll_cal_busy ---+tx_xcvr_cal_busy -HDMI_CLN_LOL --+rx_xcvr_set_locktoref\n"
                                 "---rx_xcvr_cal_busy -os_enable -hdmi_rx_vid_locked -tx_pll_locked +tx_ready\n"
                                 "-TMDS_Bit_clock_Ratio -hdmi_rx_locked --+rx_xcvr_ready +hdmi_rx_iopll_locked\n";
    EXPECT_EQ(read("hdmi/status"), expected);
    EXPECT_EQ(expected.size(), 231u);
    // The same order holds from bit 11 down to bit 0: bits 9 to 6 give "+---" before in_trs_b, and
    // bits 5 to 2 give "---+" before in_trs. A space stays before the newline and counts in the 69
    // bytes.
    sdi->setStatus(0x10, (1u << 11) | (1u << 9) | (1u << 2) | 1u);
    EXPECT_EQ(read("sdi_mra/detailed_locks"), "+in_frame_b -in_frame +---in_trs_b ---+in_trs -in_align_b +in_align \n");
    EXPECT_EQ(read("sdi_mra/detailed_locks").size(), 69u);
}

TEST_F(VideoDiagnosticsTest, AviInfoFrameByteByByte)
{
    EXPECT_EQ(read("hdmi/avi_info"), "response unavailable\n") << "no InfoFrame came yet";
    // The upper half of this register is the count shown by aux_sop_cnt; once it is 1, the file
    // gives the bytes instead of the refusal.
    hdmi->setStatus(0x00, 0x00010000);
    std::array<uint8_t, 15> avi{};
    for (size_t i = 0; i < avi.size(); i++)
        avi[i] = static_cast<uint8_t>(0xA0 + i);
    hdmi->setAviInfoFrame(avi);
    // The highest byte comes first, so avi[14] = 0xAE leads. The length is 2 for "0x", 15 times 3
    // and the newline, 48 in total.
    const std::string whole = "0x ae ad ac ab aa a9 a8 a7 a6 a5 a4 a3 a2 a1 a0\n";
    EXPECT_EQ(read("hdmi/avi_info"), whole);
    EXPECT_EQ(whole.size(), 48u);

    auto file = kernel.debugfsOpen("nerin/hdmi/avi_info");
    // A short read must continue where it stopped: the position moves by 10 and the next read
    // gives the other 38 bytes.
    EXPECT_EQ(file->read(10), whole.substr(0, 10));
    EXPECT_EQ(file->position(), 10);
    EXPECT_EQ(file->read(100), whole.substr(10));
    EXPECT_EQ(file->read(100), "") << "end of file at the end of the text";
}

TEST_F(VideoDiagnosticsTest, VpidSelectsEachWordAndPutsTheEngineSelectionBack)
{
    sdi->setVpid({0x0000, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777});
    board().write(0, Simulation::SdiRateAdapter::Offset + 0x08, 3u << 29); // the engine's selection
    board().log().clear();
    const std::string expected = "0x 7777 6666 5555 4444 3333 2222 1111 0000\n";
    EXPECT_EQ(read("sdi_mra/vpid"), expected);
    EXPECT_EQ(expected.size(), 43u);
    std::vector<std::string> selects;
    for (const std::string &access : accesses()) {
        // The prefix is 12 characters long, so substr(12) leaves the written value. The selection
        // is in the top three bits: word 7 is 0xe0000000 and word 0 is 0x0. The ninth write is 3
        // << 29 again; without it the engine would go on with word 0 selected.
        if (access.rfind("w 0 0x4a0c8 ", 0) == 0)
            selects.push_back(access.substr(12));
    }
    EXPECT_THAT(selects,
                ElementsAre("0xe0000000", "0xc0000000", "0xa0000000", "0x80000000", "0x60000000", "0x40000000",
                            "0x20000000", "0x0", "0x60000000"));
}

TEST_F(VideoDiagnosticsTest, TwoReadersOfTheSelectedRegistersDoNotMixTheirWords)
{
    hdmi->setStatus(0x00, 0x00010000);
    std::array<uint8_t, 15> avi{};
    for (size_t i = 0; i < avi.size(); i++)
        avi[i] = static_cast<uint8_t>(i * 17);
    hdmi->setAviInfoFrame(avi);
    sdi->setVpid({0x0000, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777});
    // Both texts are taken before the threads start, so nothing can disturb them. A VPID word
    // takes a select write and then a read, and another reader's select between the two would give
    // a wrong word.
    const std::string aviText = read("hdmi/avi_info");
    const std::string vpidText = read("sdi_mra/vpid");
    auto reader = [&](const char *file, const std::string &expected, int *wrong) {
        for (int i = 0; i < 200; i++) {
            if (kernel.debugfsRead(file, 4096) != expected)
                ++*wrong;
        }
    };
    // Each thread counts in its own element, and the array is looked at only after the joins, so
    // no lock is needed.
    int wrong[4] = {};
    std::thread a(reader, "nerin/hdmi/avi_info", aviText, &wrong[0]);
    std::thread b(reader, "nerin/hdmi/avi_info", aviText, &wrong[1]);
    std::thread c(reader, "nerin/sdi_mra/vpid", vpidText, &wrong[2]);
    std::thread d(reader, "nerin/sdi_mra/vpid", vpidText, &wrong[3]);
    a.join();
    b.join();
    c.join();
    d.join();
    EXPECT_THAT(wrong, ElementsAreArray({0, 0, 0, 0}));
}

TEST_F(VideoDiagnosticsTest, NoBlockBeyondTheMappingOfBarZero)
{
    kernel.unplug();
    kernel.forget(simulated.get());
    engines.clear();
    fake::PciBoard pci;
    // This length is 0x20000 bytes, while the SDI selection register lies at 0x4a0c8. The
    // directories of blocks behind the end must be absent, as a read there would leave the
    // mapping.
    pci.barLength[0] = 128 << 10; // holds the scheduler only
    ASSERT_EQ(plugSimulated(0xE008, pci), 0);
    EXPECT_TRUE(kernel.debugfsExists("nerin/scheduler/port0_period_max"));
    for (const char *dir : {"nerin/hdmi", "nerin/hdmi_gvi", "nerin/sdi_mra"})
        EXPECT_FALSE(kernel.debugfsExists(dir)) << dir;
}

} // namespace
