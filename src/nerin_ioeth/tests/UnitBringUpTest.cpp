// The bring-up and the board services on a cold-started simulated unit through the unit's own
// board controllers: the coprocessor link to the simulated coprocessor (firmware check, EEPROM
// record, DIP switches, reset reason, FPGA download, sensors, watchdog, LEDs) and the I/O card
// code on the simulated card. Every failure flag that the simulated parts can cause, and the
// version-comparing firmware check against the simulated coprocessor and HDMI microcontroller.

#include "../../../hardware/tests/ColdStartedUnit.h"
#include "hardware/BoardServices.h"
#include "hardware/BoardState.h"
#include "hardware/BringUp.h"
#include "hardware/CoprocessorLink.h"
#include "hardware/FirmwareVersionCheck.h"
#include "hardware/HardwareTexts.h"
#include "hardware/UnitSeams.h"
#include "hardware/simulation/Unit.h"
#include "hardware/simulation/blocks/IdentWindow.h"
#include "nerin_ioeth/IoEth.h"
#include "nerin_ioeth/UnitBoardControllers.h"
#include "testing/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::coldStart;
using testing_support::writeFileBytes;
using namespace Hardware::InitResult;

// A build identification section of the version at offset in a firmware image.
QByteArray firmwareImage(int offset, uint8_t major, uint8_t minor, uint8_t build)
{
    // The image ends exactly with the section: the last word goes to offset + 152 and fills the
    // final four bytes, so offset 0x410 gives 1040 + 156 = 1196 bytes. Everything not set below
    // stays zero.
    QByteArray image(offset + 156, '\0');
    // Stores the value lowest byte first, so 0x00FFAA55 lands in the image as 55 AA FF 00 whatever
    // the byte order of the host.
    auto put32 = [&image](int at, uint32_t value) {
        for (int i = 0; i < 4; i++)
            image[at + i] = char(value >> (8 * i));
    };
    // Marker pairs frame the section: one pair at its start, the same two words in swapped order
    // at 136, and a third pair right behind the version bytes. A test that damages one of them
    // makes the whole section unusable.
    put32(offset, 0x00FFAA55);
    put32(offset + 4, 0x55AAFF00);
    put32(offset + 136, 0x55AAFF00);
    put32(offset + 140, 0x00FFAA55);
    image[offset + 144] = char(major);
    image[offset + 145] = char(minor);
    // The top bit of the build byte marks a beta, so callers pass 0x80 | 4 for beta build 4.
    image[offset + 146] = char(build);
    put32(offset + 148, 0xA55A0FF0);
    put32(offset + 152, 0x0FF0A55A);
    return image;
}

// A cold-started unit with the unit's board controllers on its seams.
class UnitBringUp
{
public:
    // The member order carries this initializer list: the unit is built on the folder's path, and
    // seams() reads the unit and takes the address of geometry, so all three must be constructed
    // before installed.
    explicit UnitBringUp(unsigned productType = 7) : unit(coldStart(folder.path(), productType)), installed(seams())
    {
        // The board state and the installed controllers are global to the process, so what an
        // earlier unit left there has to go before this one is brought up.
        Hardware::resetBoardState();
        Hardware::installBoardControllers(&controllers);
        // The Ostrel card's copper PHYs load their firmware from the package.
        const QString phyFirmware = unit.path("/usr/local/fw/88X3220-FW.hdr");
        QDir().mkpath(QFileInfo(phyFirmware).absolutePath());
        EXPECT_TRUE(writeFileBytes(phyFirmware, QByteArray(64, '\x5A')));
    }
    // Runs while the unit, the seams and the controllers all still exist. Handles are closed and
    // the comms thread is stopped first, so that nothing uses the simulated parts once the members
    // are destroyed.
    ~UnitBringUp()
    {
        IoEth::closeCardHandles();
        Hardware::coprocessorLink().stopCommsThread();
        // The global pointer would otherwise outlive the controllers member it refers to.
        Hardware::installBoardControllers(nullptr);
        Hardware::resetBoardState();
    }
    // The unit's own seams with the drive geometry replaced by this object's. The result holds a
    // pointer to the geometry member, so it must not be used after this object is gone.
    Hardware::UnitSeams seams()
    {
        Hardware::UnitSeams s = unit.seams();
        s.driveGeometry = &geometry;
        return s;
    }

    // Runs the whole bring-up with both output streams captured and returns its failure flags, 0
    // for none. Standard output goes to checkLog and standard error to log, so a case can search
    // either. GoogleTest allows one capture per stream at a time, so do not call this inside
    // another capture.
    uint32_t bringUp()
    {
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        const uint32_t result = Hardware::bringUp(Hardware::allowedProductTypes(), 0, nullptr, nullptr);
        checkLog = QString::fromStdString(::testing::internal::GetCapturedStdout());
        log = QString::fromStdString(::testing::internal::GetCapturedStderr());
        return result;
    }
    // Hands the coprocessor a changed copy of the unit's profile, so fields the change does not
    // touch keep the unit's values. The tests call it before the bring-up, which then reads the
    // changed values.
    void setCoprocessor(const std::function<void(Simulation::CoprocessorProfile &)> &change)
    {
        Simulation::CoprocessorProfile profile = unit.profile().coprocessor;
        change(profile);
        unit.coprocessor().setProfile(profile);
    }
    // Puts a firmware image with the given version where the version-comparing check looks for the
    // packaged one. The offset has to be the one the check expects for that file: the cases use
    // 0x410 for trevok.bin and 0x100 for hdmi_edid_manager.bin.
    void packageFirmware(const char *file, int offset, uint8_t major, uint8_t minor, uint8_t build)
    {
        EXPECT_TRUE(writeFileBytes(unit.path(QStringLiteral("/usr/local/fw/") + file),
                                   firmwareImage(offset, major, minor, build)));
    }
    QString mounted(const char *target) { return unit.mounts().mountedDevice(target); }
    std::string logs() const { return (checkLog + log).toStdString(); }

    // Keep this order. Members are destroyed in reverse, so the seams are taken off before the
    // geometry and the unit they point to, and the folder is removed last.
    QTemporaryDir folder;
    Simulation::Unit unit;
    testing_support::ImageGeometry geometry;
    Hardware::ScopedUnitSeams installed;
    IoEth::UnitBoardControllers controllers;
    QString log;
    QString checkLog; // the firmware check's, on standard output
};

// Empty on purpose of the tests: each builds its own UnitBringUp, and those that loop over cases
// need a fresh unit per round rather than one per test.
class UnitBringUpTest : public ::testing::Test
{ };

TEST_F(UnitBringUpTest, BothProductsComeUp)
{
    for (unsigned type : {7u, 9u}) {
        SCOPED_TRACE(type);
        // Lives for one round only, so the first product is fully torn down before the second
        // installs its seams and controllers.
        UnitBringUp t(type);
        EXPECT_EQ(t.bringUp(), 0u) << t.logs();
        EXPECT_TRUE(t.unit.coprocessor().isFpgaConfigured());
        EXPECT_TRUE(t.unit.isDriverLoaded());
        EXPECT_EQ(t.mounted("/data"), "/dev/sda2");
        EXPECT_EQ(Hardware::productType(), type);
        // The serial number and the fifth MAC byte both carry the product type, for example
        // SIM7-000001 and 07 for type 7, which shows that the values come from this unit's EEPROM
        // record and not from the previous round.
        EXPECT_EQ(Hardware::serialNumber(), QStringLiteral("SIM%1-000001").arg(type));
        EXPECT_EQ(Hardware::macAddresses()[0], MacAddress({0x02, 0xC0, 0x52, 0x00, uint8_t(type), 0x10}));
        EXPECT_EQ(Hardware::boardRevision(), 3);
        EXPECT_EQ(IoEth::boardType(), type == 7 ? IoEth::OstrelBoard : IoEth::BrisalBoard);
        // filter() keeps the history entries that contain the text, so this counts the links
        // created: 4 * 13 = 52 for type 7 and 8 for type 9.
        EXPECT_EQ(t.unit.commands().historyText().filter("ip link add").size(), type == 7 ? 4 * 13 : 8)
            << "four trunks or eight ports";
        EXPECT_TRUE(t.checkLog.contains("version_reply: 2.7 12, comms 3, board_rev 3\n")) << t.logs();
        EXPECT_TRUE(t.checkLog.contains("hdmi kinetis version: 1.4.7\n")) << t.logs();
    }
}

// Each case causes one fault on a fresh unit and then runs the full bring-up. The result is
// compared as a whole, so a case also fails when its fault raises a second flag.
TEST_F(UnitBringUpTest, FailureFlags)
{
    struct Case
    {
        const char *what;
        // Called before the bring-up, on a unit that would otherwise come up with result 0.
        std::function<void(UnitBringUp &)> arrange;
        uint32_t result;
        const char *message;
        // Tells how far the bring-up got: the cases that fail before or during the FPGA download
        // expect false, and those that fail after it expect true.
        bool fpgaConfigured;
    };
    const Case cases[] = {
        {"coprocessor never found",
         [](UnitBringUp &t) { t.unit.faults().inject("usb.scan", 1, Simulation::Faults::Always); }, Coprocessor,
         "Failed to connect to Trevok\n", false},
        {"comms version 2", [](UnitBringUp &t) { t.setCoprocessor([](auto &p) { p.commsVersion = 2; }); }, Coprocessor,
         "MISMATCHED comms version, comms may not work, aborting\n", false},
        {"board revision 1 has no HDMI microcontroller check",
         [](UnitBringUp &t) { t.setCoprocessor([](auto &p) { p.boardRevision = 1; }); }, HdmiCoprocessor,
         "This board rev does not support HDMI Kinetis FW reload\n", false},
        {"HDMI microcontroller silent",
         [](UnitBringUp &t) { t.unit.faults().inject("hdmi.silent", 1, Simulation::Faults::Always); }, HdmiCoprocessor,
         "no reply from hdmi kinetis\n", false},
        {"EEPROM magic",
         [](UnitBringUp &t) {
             // Overwrites the first two bytes of the record, where the magic is read, and leaves
             // the rest valid, so the refusal comes from the magic alone.
             t.unit.coprocessor().setEeprom(0, {0xC4, 0x39});
         },
         IncorrectHardwareType, "Manu settings magic did not match\n", false},
        {"unknown layout",
         [](UnitBringUp &t) {
             // The layout number follows the magic at offset 2; 0xFC is the 252 that the message
             // reports.
             t.unit.coprocessor().setEeprom(2, {0xFC, 0x00});
         },
         IncorrectHardwareType, "Unknown card type 252\n", false},
        {"EEPROM silent",
         [](UnitBringUp &t) { t.unit.faults().inject("coprocessor.silent.23", 1, Simulation::Faults::Always); },
         IncorrectHardwareType, "Failed to read settings header\n", false},
        {"DIP switches silent",
         [](UnitBringUp &t) { t.unit.faults().inject("coprocessor.silent.16", 1, Simulation::Faults::Always); }, Dip,
         "Failed to get dip switch values from Trevok", false},
        {"no SSD link", [](UnitBringUp &t) { QFile::remove(t.unit.path("/sys/block/sda")); }, SsdStorage,
         "No SSD detected\n", false},
        {"FPGA image missing",
         [](UnitBringUp &t) { QFile::remove(t.unit.path("/usr/local/zentavo/fpga/nerin_ostrel.fpga")); }, MainFpga,
         "Failed to open fpga config ", false},
        {"FPGA download refused", [](UnitBringUp &t) { t.unit.coprocessor().setConfigFinalStatus(4); }, MainFpga,
         "Failed to send fpga config\n", false},
        {"magic mismatch", [](UnitBringUp &t) { t.unit.board().stickBits(4, 0x100, 0x1, 0); }, MainFpga,
         "FPGA magic did not match, got 0xaabbccdc expecting 0xaabbccdd\n", true},
        {"EMIF A",
         [](UnitBringUp &t) {
             // Only interface A never reports its calibration as done while B still does, so the
             // message must name A. The next case is the mirror image.
             t.unit.board().blockAt<Simulation::IdentWindow>(4, 0x100)->setCalibrationReads(
                 Simulation::IdentWindow::Interface::A, Simulation::IdentWindow::Never);
         },
         DdrCalibration, "EMIF A failed to calibrate\n", true},
        {"EMIF B",
         [](UnitBringUp &t) {
             t.unit.board().blockAt<Simulation::IdentWindow>(4, 0x100)->setCalibrationReads(
                 Simulation::IdentWindow::Interface::B, Simulation::IdentWindow::Never);
         },
         DdrCalibration, "EMIF B failed to calibrate\n", true},
        {"nerin0 late",
         [](UnitBringUp &t) {
             t.unit.commands().answer("modprobe", {"nerin_pcie"}, [&t](const Simulation::CommandRunner::CommandLine &) {
                 t.unit.loadDriver();
                 QFile::remove(t.unit.path("/sys/class/net/nerin0"));
                 return Simulation::CommandRunner::exited(0);
             });
         },
         EthernetIoCard, "nerin0 file not created in allowed time\n", true},
        {"VLAN creation", [](UnitBringUp &t) { t.unit.faults().inject("command.ip", 2); }, EthernetIoCard, "", true},
        {"I/O card not answering",
         [](UnitBringUp &t) {
             // Attaching a null device at the expander's address leaves nobody there to answer,
             // while the rest of the bus stays as it was.
             t.unit.coprocessor().attachI2c(Simulation::Unit::IoCardBus, Simulation::Unit::IdExpanderAddress, nullptr);
         },
         EthernetIoCard, "IoEth: Unable to communicate with ID GPIO expander\n", true},
        {"SFP+ module the maker did not program",
         [](UnitBringUp &t) { t.unit.fiberPhys().module(2)->setByte(0xA2, 0x80, 0x00); }, SfpIdentity, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Faults injected with Always last as long as the unit, so a unit shared between cases
        // would carry them over.
        UnitBringUp t;
        c.arrange(t);
        EXPECT_EQ(t.bringUp(), c.result) << t.logs();
        // Both logs are searched because the firmware check writes to standard output and the
        // other steps to standard error.
        EXPECT_TRUE((t.checkLog + t.log).contains(c.message)) << t.logs();
        EXPECT_EQ(t.unit.coprocessor().isFpgaConfigured(), c.fpgaConfigured);
        EXPECT_EQ(Hardware::coprocessorLink().isConnected(), c.result != Coprocessor)
            << "the link stays up exactly when the coprocessor is usable";
    }
}

TEST_F(UnitBringUpTest, BoardServicesAnswerFromTheSimulatedCoprocessor)
{
    UnitBringUp t;
    // Set before the bring-up with values that differ from each other, so that a reading taken
    // from the wrong sensor or fan index shows up below.
    t.setCoprocessor([](auto &p) {
        p.resetReason = {2, 0, 0};
        p.dipSwitches = 0x05;
        p.temperatures = {640, 608, 720, 1120};
        p.fanSpeeds = {3000, 800, 2900};
    });
    ASSERT_EQ(t.bringUp(), 0u) << t.logs();
    EXPECT_EQ(Hardware::bootReason(), 1) << "coprocessor watchdog";
    EXPECT_EQ(Hardware::dipSwitches(), 0x05);

    Hardware::updateSensors();
    // 640 sixteenths are 40 degrees, which is 320 eighths.
    EXPECT_EQ(Hardware::temperature(2).eighths, 320) << "sensor word 0 in sixteenths";
    EXPECT_TRUE(Hardware::temperature(2).valid);
    // 1120 in 32nds is 35 degrees, or 280 eighths. Read in sixteenths like word 0 it would come
    // out as 560.
    EXPECT_EQ(Hardware::temperature(5).eighths, 280) << "sensor word 3 in 32nds";
    EXPECT_EQ(Hardware::temperature(12).eighths, 35 * 8) << "SFP+ module 0 of the I/O card";
    EXPECT_TRUE(Hardware::temperature(12).valid);
    // The speed is reported as measured even when the fan counts as not running: 800 rpm is too
    // slow for that, while fan 0 at 3000 rpm passes.
    EXPECT_EQ(Hardware::fanSpeed(1).rpm, 800);
    EXPECT_FALSE(Hardware::fanRunning(1).running);
    EXPECT_TRUE(Hardware::fanRunning(0).running);

    Hardware::setWatchdogEnabled(true);
    Hardware::overrideWatchdogTimeout(70);
    // 70 s are 70000 ms, more than 16 bits hold. Without the limit the value would wrap to 70000 -
    // 65536 = 4464 ms and the watchdog would fire far too early.
    EXPECT_EQ(t.unit.coprocessor().watchdogTimeoutMs(), 65535) << "70 s held to the most the field carries";
    Hardware::setWatchdogEnabled(false);
    // Switching the watchdog off reaches the coprocessor as a timeout of 0.
    EXPECT_EQ(t.unit.coprocessor().watchdogTimeoutMs(), 0);

    uint8_t type = 0, variant = 0, revision = 0;
    Hardware::ioCardInfo(type, variant, revision);
    EXPECT_EQ(type, IoEth::OstrelBoard);
    EXPECT_EQ(variant, 2) << "ID byte 0x08: bits 3-4 (1) plus 1 for the Ostrel card";
    EXPECT_EQ(revision, 0) << "ID bits 5-7";
}

TEST_F(UnitBringUpTest, ButtonsComeAsTheCoprocessorsStatusPackets)
{
    // Static because the callback captures nothing and can reach only such variables; atomic
    // because the test polls them while the callback may run on another thread.
    static std::atomic<int> changes{0};
    static std::atomic<int> last{0};
    // Statics keep their values when the test is repeated in one process, so the count starts over
    // before the unit can report anything.
    changes = 0;
    UnitBringUp t;
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    // Calls the bring-up directly because the helper in UnitBringUp passes no button callback. The
    // output is captured here only to keep it out of the test's log.
    Hardware::bringUp(Hardware::allowedProductTypes(), 0, nullptr, [](int which) {
        // The index is stored before the count goes up, so once the loop below sees a count, last
        // already holds the matching index.
        last = which;
        ++changes;
    });
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    // Only the second byte is nonzero, so a single callback with index 1 is expected and none for
    // the first byte.
    t.unit.coprocessor().sendStatus({0x00, 0x04});
    // Bounds the wait, so a callback that never comes ends in a failed expectation and not in a
    // hanging test. The steady clock keeps the limit independent of changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (changes.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(changes.load(), 1);
    EXPECT_EQ(last.load(), 1) << "the second byte changed";
}

// The version-comparing check on its own, against the simulated coprocessor and HDMI
// microcontroller, with and without packaged firmware.
TEST_F(UnitBringUpTest, VersionComparingCheck)
{
    struct Case
    {
        const char *what;
        std::function<void(UnitBringUp &)> arrange;
        // Expected verdicts for the two microcontrollers. A version that merely differs still
        // counts as true; false stands for a controller that gave no usable answer.
        bool coprocessor;
        bool hdmi;
        const char *message;
    };
    const Case cases[] = {
        {"no package: taken as correct", [](UnitBringUp &) {}, true, true,
         "Failed to find fw version of packaged Trevok fw, assuming correct\n"},
        {"equal versions",
         [](UnitBringUp &t) {
             // The same versions that the simulated parts report, 2.7 12 and 1.4.7, so neither
             // comparison finds a difference.
             t.packageFirmware("trevok.bin", 0x410, 2, 7, 12);
             t.packageFirmware("hdmi_edid_manager.bin", 0x100, 1, 4, 7);
         },
         true, true, "using correct HDMI fw version\n"},
        {"older coprocessor firmware is reported and runs on",
         [](UnitBringUp &t) { t.packageFirmware("trevok.bin", 0x410, 2, 8, 1); }, true, true,
         "Trevok fw 2.7 12 differs from the packaged 2.8 1: reload required"},
        {"a beta package matches a beta HDMI microcontroller",
         [](UnitBringUp &t) {
             // The package carries the beta mark inside the build byte, 0x80 | 4 = 0x84, while the
             // simulated controller takes it as a separate argument. The check has to bring both
             // to one form to find them equal.
             t.packageFirmware("hdmi_edid_manager.bin", 0x100, 3, 1, 0x80 | 4);
             t.unit.hdmiController().setVersion(3, 1, 4, true);
         },
         true, true, "using correct HDMI fw version\n"},
        {"a beta package does not match a release build",
         [](UnitBringUp &t) { t.packageFirmware("hdmi_edid_manager.bin", 0x100, 1, 4, 0x80 | 7); }, true, true,
         "HDMI fw 1.4 7 differs from the packaged 1.4 beta 7"},
        {"a package with wrong magics is taken as correct",
         [](UnitBringUp &t) {
             // Version 9.9 9 would differ from the running 2.7 12, so accepting this image would
             // show as a reported difference. Clearing the first marker byte must stop the check
             // before it compares.
             QByteArray image = firmwareImage(0x410, 9, 9, 9);
             image[0x410] = 0;
             writeFileBytes(t.unit.path("/usr/local/fw/trevok.bin"), image);
         },
         true, true, "buildident section's magics don't match\n"},
        {"board revision 8 is accepted without a comparison",
         [](UnitBringUp &t) {
             // The packaged 9.9 9 differs from the running version, so the expected message shows
             // that the board revision was looked at first.
             t.setCoprocessor([](auto &p) { p.boardRevision = 8; });
             t.packageFirmware("trevok.bin", 0x410, 9, 9, 9);
         },
         true, true, "Found unknown board rev, not considering firmware reload\n"},
        {"a malformed HDMI answer", [](UnitBringUp &t) { t.unit.hdmiController().setAnswer("1.4\n"); }, true, false,
         "hdmi kinetis version: 1.4\n"},
        {"the coprocessor does not answer the version request",
         [](UnitBringUp &t) { t.unit.faults().inject("coprocessor.silent.31", 1, Simulation::Faults::Always); }, false,
         false, "Failed to send version request\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UnitBringUp t;
        c.arrange(t);
        // Both flags start as the opposite of what is expected, so the case fails if the check
        // leaves one of them unset.
        bool coprocessor = !c.coprocessor;
        bool hdmi = !c.hdmi;
        Hardware::VersionComparingCheck check;
        ::testing::internal::CaptureStdout();
        // Runs without a bring-up, so the verdicts and the output come from this check alone.
        const bool both = check.check(Hardware::coprocessorLink(), coprocessor, hdmi);
        const QString output = QString::fromStdString(::testing::internal::GetCapturedStdout());
        EXPECT_EQ(coprocessor, c.coprocessor) << output.toStdString();
        EXPECT_EQ(hdmi, c.hdmi) << output.toStdString();
        EXPECT_EQ(both, c.coprocessor && c.hdmi);
        EXPECT_TRUE(output.contains(c.message)) << output.toStdString();
        EXPECT_EQ(Hardware::coprocessorLink().isConnected(), c.coprocessor);
    }
}

// Pins the accepted form: three numbers that fit their byte, an optional BETA suffix and a line
// end that must be there. Missing, extra, signed and non-numeric parts are refused.
TEST(HdmiVersionLine, Parsing)
{
    const struct
    {
        const char *line;
        int major, minor, build; // -1: refused
    } cases[] = {
        {"1.4.7\n", 1, 4, 7},    {"3.1.4.BETA\n", 3, 1, 0x84}, {"1.4.7\r\n", 1, 4, 7}, {"1.4\n", -1, 0, 0},
        {"1.4.7", -1, 0, 0},     {"1.4.128\n", -1, 0, 0},      {"1..7\n", -1, 0, 0},   {"a.b.c\n", -1, 0, 0},
        {"1.4.7.8\n", -1, 0, 0}, {"256.0.0\n", -1, 0, 0},      {"-1.0.0\n", -1, 0, 0}, {"\n", -1, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<Hardware::FirmwareVersion> version = Hardware::parseHdmiVersionLine(c.line);
        // An assertion and not an expectation, so a line accepted or refused against the table
        // ends the test here.
        ASSERT_EQ(version.has_value(), c.major >= 0);
        if (version) {
            EXPECT_EQ(version->major, c.major);
            EXPECT_EQ(version->minor, c.minor);
            // For a beta the build carries the top bit: 3.1.4.BETA gives 0x80 | 4 = 0x84. This
            // leaves seven bits for the number, and 1.4.128 is refused, since 128 would read as
            // beta build 0.
            EXPECT_EQ(version->build, c.build);
        }
    }
    // The beta bit is taken off before printing, so 0x8C appears as beta 12 and not as 140.
    EXPECT_EQ(Hardware::firmwareVersionText({2, 7, 0x80 | 12}), "2.7 beta 12");
    EXPECT_EQ(Hardware::firmwareVersionText({2, 7, 12}), "2.7 12");
}

} // namespace
