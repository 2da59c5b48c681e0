// The bring-up and the board services on a cold-started simulated unit through the unit's own
// board controllers: the coprocessor link to the simulated coprocessor (firmware check, EEPROM
// record, DIP switches, reset reason, FPGA download, sensors, watchdog, LEDs) and the I/O card
// code on the simulated card. Every failure flag that the simulated parts can cause, and the
// firmware check against the simulated coprocessor and HDMI microcontroller, whose chips are
// reprogrammed through the simulated serial-wire debug node.

#include "../../hardware/tests/ColdStartedUnit.h"
#include "../../hardware/tests/FirmwarePackage.h"
#include "hardware/BoardServices.h"
#include "hardware/BoardState.h"
#include "hardware/BringUp.h"
#include "hardware/CoprocessorLink.h"
#include "hardware/FirmwareCheck.h"
#include "hardware/FirmwareVersionCheck.h"
#include "hardware/HardwareTexts.h"
#include "hardware/UnitSeams.h"
#include "hardware_simulation/Unit.h"
#include "hardware_simulation/blocks/IdentWindow.h"
#include "nerin_ioeth/IoEth.h"
#include "nerin_ioeth/UnitBoardControllers.h"
#include "testing/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

using Hardware::BuildIdent;

// The unit's check with short waits, for the cases that wait out all ten attempts for a
// coprocessor that never connects or never answers.
class QuickCheck : public Hardware::FirmwareVersionCheck
{
public:
    // Runs the real check with two waits shortened and passes both usability results on through
    // the references. The remaining timing values stay at their defaults, so the sequence of
    // attempts is the same and only gets through sooner.
    bool check(Hardware::CoprocessorLink &link, bool &coprocessorUsable, bool &hdmiCoprocessorUsable) override
    {
        Hardware::FirmwareCheckTiming timing;
        timing.linkPollMs = 5;
        timing.requestTimeoutMs = 100;
        return Hardware::FirmwareCheck(link, timing).run(coprocessorUsable, hdmiCoprocessorUsable);
    }
};

// A cold-started unit with the unit's board controllers on its seams.
class UnitBringUp
{
public:
    // check null: the controllers' own; root empty: a folder of its own.
    explicit UnitBringUp(unsigned productType = 7, Hardware::FirmwareVersionCheck *check = nullptr,
                         const QString &root = QString())
        : unit(coldStart(root.isEmpty() ? folder.path() : root, productType)), installed(seams()), controllers(check)
    {
        // Board state and installed controllers belong to the process, not to this object. The
        // reset comes first so that nothing from a unit of an earlier case or loop round is taken
        // for this one's; the controllers go in afterwards.
        Hardware::resetBoardState();
        Hardware::installBoardControllers(&controllers);
        // The Ostrel card's copper PHYs load their firmware from the package.
        const QString phyFirmware = unit.path("/usr/local/fw/88X3220-FW.hdr");
        // The cold-started folder need not have this directory yet, and the file can't be created
        // without it.
        QDir().mkpath(QFileInfo(phyFirmware).absolutePath());
        // The firmware is put in place before any bring-up, so a case that wants a failure
        // elsewhere does not trip over the copper PHYs.
        EXPECT_TRUE(writeFileBytes(phyFirmware, QByteArray(64, '\x5A')));
    }
    // Takes things down from the user to the used: card handles first, then the coprocessor link's
    // thread, then the controllers, and finally the board state. The members follow after this
    // body, so the unit and its seams still exist while the handles and the thread are being
    // ended.
    ~UnitBringUp()
    {
        IoEth::closeCardHandles();
        Hardware::coprocessorLink().stopCommsThread();
        Hardware::installBoardControllers(nullptr);
        Hardware::resetBoardState();
    }
    // Called from the initialiser list to fill the member named installed, so it may use only
    // members declared before that one, namely the unit and the geometry.
    Hardware::UnitSeams seams()
    {
        Hardware::UnitSeams s = unit.seams();
        // The unit's own seams with the drive geometry replaced by the one held here.
        s.driveGeometry = &geometry;
        return s;
    }

    // Runs the whole bring-up and returns its result flags, 0 when everything came up. Both output
    // streams are caught meanwhile: the firmware check writes to standard output, which becomes
    // checkLog, and standard error becomes log. A case can then look for a message in the right
    // stream, or in both.
    uint32_t bringUp()
    {
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        const uint32_t result = Hardware::bringUp(Hardware::allowedProductTypes(), 0, nullptr, nullptr);
        checkLog = QString::fromStdString(::testing::internal::GetCapturedStdout());
        log = QString::fromStdString(::testing::internal::GetCapturedStderr());
        return result;
    }
    // Copies the unit's profile, lets the caller change some fields and hands the copy to the
    // coprocessor, so fields left alone keep their values. It belongs before bringUp when the
    // start itself has to see the change.
    void setCoprocessor(const std::function<void(Simulation::CoprocessorProfile &)> &change)
    {
        Simulation::CoprocessorProfile profile = unit.profile().coprocessor;
        change(profile);
        unit.coprocessor().setProfile(profile);
    }
    void package(BuildIdent coprocessor, BuildIdent hdmi) { firmware.write(unit, coprocessor, hdmi); }
    // The chip's flash holds the firmware it runs (its profile's version).
    void flashRunning(unsigned chip, BuildIdent version)
    {
        // The two chips use different image layouts: the coprocessor's image is 3000 bytes with
        // its build identity at 0x410, the HDMI microcontroller's is 2000 bytes with it at 0x100.
        const std::vector<uint8_t> image =
            testing_support::packageImage(chip == 0 ? 3000 : 2000, chip == 0 ? 0x410 : 0x100, version);
        // Fills the start of the flash and leaves the bytes behind the image as they were.
        std::copy(image.begin(), image.end(), unit.swdNode().chip(chip).flash().begin());
    }
    QString mounted(const char *target) { return unit.mounts().mountedDevice(target); }
    // Both streams together, for the text of a failed expectation.
    std::string logs() const { return (checkLog + log).toStdString(); }

    // The order of these members matters: the folder is made before the unit that lives in it, and
    // the unit and geometry before the seams that point to them. Destruction runs the other way,
    // so the folder is removed last.
    QTemporaryDir folder;
    Simulation::Unit unit;
    testing_support::ImageGeometry geometry;
    Hardware::ScopedUnitSeams installed;
    IoEth::UnitBoardControllers controllers;
    testing_support::FirmwarePackage firmware;
    QString log;
    QString checkLog; // the firmware check's, on standard output
};

class UnitBringUpTest : public ::testing::Test
{ };

TEST_F(UnitBringUpTest, BothProductsComeUp)
{
    // The product types stand for the two cards: 7 carries the Ostrel card and 9 the Brisal card.
    for (unsigned type : {7u, 9u}) {
        SCOPED_TRACE(type);
        // Made anew in each round, so the first unit is fully closed before the second starts.
        UnitBringUp t(type);
        EXPECT_EQ(t.bringUp(), 0u) << t.logs();
        EXPECT_TRUE(t.unit.coprocessor().isFpgaConfigured());
        EXPECT_TRUE(t.unit.isDriverLoaded());
        EXPECT_EQ(t.mounted("/data"), "/dev/sda2");
        EXPECT_EQ(Hardware::productType(), type);
        // The type is part of the number, as in SIM7-000001, and it is also the fifth byte of the
        // first MAC address below. A record left over from the other product would therefore show.
        EXPECT_EQ(Hardware::serialNumber(), QStringLiteral("SIM%1-000001").arg(type));
        EXPECT_EQ(Hardware::macAddresses()[0], MacAddress({0x02, 0xC0, 0x52, 0x00, uint8_t(type), 0x10}));
        EXPECT_EQ(Hardware::boardRevision(), 3);
        EXPECT_EQ(IoEth::boardType(), type == 7 ? IoEth::OstrelBoard : IoEth::BrisalBoard);
        // Counts the commands that created network links: 4 × 13 = 52 for the Ostrel card and 8
        // for the Brisal card.
        EXPECT_EQ(t.unit.commands().historyText().filter("ip link add").size(), type == 7 ? 4 * 13 : 8)
            << "four trunks or eight ports";
        EXPECT_TRUE(t.checkLog.contains("version_reply: 2.7 12, comms 3, board_rev 3\n")) << t.logs();
        EXPECT_TRUE(t.checkLog.contains("hdmi kinetis version: 1.4.7\n")) << t.logs();
        // What the check read reaches the board services (the processor status's MCU versions).
        EXPECT_EQ(Hardware::mainMcuVersion(), (Hardware::McuVersion{2, 7, 12}));
        EXPECT_EQ(Hardware::hdmiMcuVersion(), (Hardware::McuVersion{1, 4, 7}));
    }
}

// The coprocessor remembers the board reset it made while the processor reboots: the next boot's
// reason is its own (a "kinetis reset", through the coprocessor's watchdog), the first one after
// switching on a power up.
TEST_F(UnitBringUpTest, BootReasonIsTheCoprocessorsAcrossReboots)
{
    // Lives outside the loop so that what the coprocessor stored in it survives from one simulated
    // boot to the next.
    QTemporaryDir root;
    for (int boot = 0; boot < 3; ++boot) {
        SCOPED_TRACE(boot);
        // A new unit on the old folder plays the part of the processor starting again.
        UnitBringUp t(7, nullptr, root.path());
        ASSERT_EQ(t.bringUp(), 0u) << t.logs();
        // The first boot finds no earlier reset and reports a power up; the second and third each
        // follow the reboot requested at the end of the round before.
        EXPECT_EQ(Hardware::bootReasonText(Hardware::bootReason()),
                  boot == 0 ? QStringLiteral("Power Up") : QStringLiteral("MCU Watchdog"));
        // Receives the exit code in place of a real end of the process. Zero means that the end
        // has not come yet.
        std::atomic<int> ended{0};
        t.unit.setProgramEnd([&ended](int code) { ended = code; });
        EXPECT_TRUE(Hardware::reboot());
        // The end comes some time after reboot() has returned, so the loop waits up to 1000 × 10
        // ms, ten seconds, and stops as soon as a code is there.
        for (int wait = 0; wait < 1000 && ended == 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(ended, Simulation::Unit::RebootExitCode);
    }
    // Switching off and on again: the coprocessor starts afresh.
    ASSERT_TRUE(QFile::remove(root.filePath("simulation/coprocessor-reset")));
    // With the stored reset gone, the same folder gives a power up again, reason 0.
    UnitBringUp t(7, nullptr, root.path());
    ASSERT_EQ(t.bringUp(), 0u) << t.logs();
    EXPECT_EQ(Hardware::bootReason(), 0);
}

TEST_F(UnitBringUpTest, FailureFlags)
{
    // One disturbance with the exact flags it must lead to, a text that must appear, and how far
    // the bring-up got.
    struct Case
    {
        const char *what;
        // Runs after the unit is built and before bringUp, so the fault is in place from the first
        // step.
        std::function<void(UnitBringUp &)> arrange;
        uint32_t result;
        const char *message;
        // Shows where the bring-up stopped: false for failures before or during the FPGA download,
        // true for those found afterwards on the running board.
        bool fpgaConfigured;
        bool waitsOutEveryAttempt = false; // run with short waits
    };
    // The cases follow the order of the start: coprocessor, HDMI microcontroller, EEPROM record,
    // DIP switches, SSD, FPGA, memory calibration, network and I/O card. In the magic mismatch bit
    // 0 is held at 0, which turns 0xaabbccdd into the reported 0xaabbccdc. The FPGA is configured
    // by then, so a wrong magic is found only after a successful download.
    const Case cases[] = {
        {"coprocessor never found",
         [](UnitBringUp &t) { t.unit.faults().inject("usb.scan", 1, Simulation::Faults::Always); }, Coprocessor,
         "Failed to connect to Trevok\n", false, true},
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
             // Overwrites the first two bytes of the record, where the magic is expected.
             t.unit.coprocessor().setEeprom(0, {0xC4, 0x39});
         },
         IncorrectHardwareType, "Manu settings magic did not match\n", false},
        {"unknown layout",
         [](UnitBringUp &t) {
             // Leaves the magic intact and changes the layout number behind it: 0xFC is the 252 in
             // the message.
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
             // The interface never reports its calibration as done, so the wait for it runs out.
             // The next case does the same to interface B; both give the same flag and differ in
             // the message.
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
             // The driver loads and the command reports success, but the interface's entry is
             // taken away again. The failure must therefore come from waiting for nerin0 and not
             // from modprobe.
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
             // Attaching null takes the ID expander off the bus, so the card can't be identified.
             t.unit.coprocessor().attachI2c(Simulation::Unit::IoCardBus, Simulation::Unit::IdExpanderAddress, nullptr);
         },
         EthernetIoCard, "IoEth: Unable to communicate with ID GPIO expander\n", true},
        {"SFP+ module the maker did not program",
         [](UnitBringUp &t) { t.unit.fiberPhys().module(2)->setByte(0xA2, 0x80, 0x00); }, SfpIdentity, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the unit, because the controllers keep using the check until the unit is
        // gone.
        QuickCheck quick;
        // Most cases run the controllers' own check. The quick one is used where the coprocessor
        // never answers and all attempts have to run out.
        UnitBringUp t(7, c.waitsOutEveryAttempt ? &quick : nullptr);
        c.arrange(t);
        // The whole value is compared, so a fault that raised a second flag would fail the case
        // too.
        EXPECT_EQ(t.bringUp(), c.result) << t.logs();
        // Both streams are searched, since some messages come from the firmware check and others
        // from later steps.
        EXPECT_TRUE((t.checkLog + t.log).contains(c.message)) << t.logs();
        EXPECT_EQ(t.unit.coprocessor().isFpgaConfigured(), c.fpgaConfigured);
        EXPECT_EQ(Hardware::coprocessorLink().isConnected(), c.result != Coprocessor)
            << "the link stays up exactly when the coprocessor is usable";
    }
}

TEST_F(UnitBringUpTest, BoardServicesAnswerFromTheSimulatedCoprocessor)
{
    UnitBringUp t;
    // These values differ from a plain unit's and are set before the start, because the boot
    // reason and the DIP switches are read on the way up.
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
    // 1120 in 32nds is 35 degrees, which is 280 eighths; read in sixteenths like word 0 it would
    // come out twice as high.
    EXPECT_EQ(Hardware::temperature(5).eighths, 280) << "sensor word 3 in 32nds";
    EXPECT_EQ(Hardware::temperature(12).eighths, 35 * 8) << "SFP+ module 0 of the I/O card";
    EXPECT_TRUE(Hardware::temperature(12).valid);
    EXPECT_EQ(Hardware::fanSpeed(1).rpm, 800);
    // 800 rpm is still reported as a speed but does not count as running, while fan 0 with 3000
    // rpm does.
    EXPECT_FALSE(Hardware::fanRunning(1).running);
    EXPECT_TRUE(Hardware::fanRunning(0).running);

    Hardware::setWatchdogEnabled(true);
    Hardware::overrideWatchdogTimeout(70);
    // The timeout travels as 16-bit milliseconds: 70 s would be 70000, which does not fit and
    // would wrap to 4464 if it were cut off.
    EXPECT_EQ(t.unit.coprocessor().watchdogTimeoutMs(), 65535) << "70 s held to the most the field carries";
    Hardware::setWatchdogEnabled(false);
    // Disabling is sent to the coprocessor as a timeout of 0.
    EXPECT_EQ(t.unit.coprocessor().watchdogTimeoutMs(), 0);

    uint8_t type = 0, variant = 0, revision = 0;
    Hardware::ioCardInfo(type, variant, revision);
    EXPECT_EQ(type, IoEth::OstrelBoard);
    EXPECT_EQ(variant, 2) << "ID byte 0x08: bits 3-4 (1) plus 1 for the Ostrel card";
    EXPECT_EQ(revision, 0) << "ID bits 5-7";
}

TEST_F(UnitBringUpTest, ButtonsComeAsTheCoprocessorsStatusPackets)
{
    // The callback below captures nothing, so what it writes has to be static. The values are
    // atomic because the callback can run on another thread than the one waiting here.
    static std::atomic<int> changes{0};
    static std::atomic<int> last{0};
    // Statics keep their value if the test is repeated in one process, so the count starts again
    // here.
    changes = 0;
    UnitBringUp t;
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    Hardware::bringUp(Hardware::allowedProductTypes(), 0, nullptr, [](int which) {
        // Stored before the count goes up, so once the wait below sees a change, the index is
        // already there.
        last = which;
        ++changes;
    });
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    // The first byte stays 0 and the second becomes 0x04, so one change with index 1 is expected.
    t.unit.coprocessor().sendStatus({0x00, 0x04});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Ends with the first change or after ten seconds; in the latter case the count of 0 fails the
    // expectation instead of hanging the test.
    while (changes.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(changes.load(), 1);
    EXPECT_EQ(last.load(), 1) << "the second byte changed";
}

// The firmware check as the bring-up runs it, against the simulated coprocessor (2.7 build 12) and
// HDMI microcontroller (1.4.7), with and without packaged firmware: a chip whose firmware differs
// from the package is reprogrammed through the serial-wire debug node, and the bring-up goes on
// with the chip running what its flash now holds.
TEST_F(UnitBringUpTest, FirmwareCheck)
{
    // The versions the simulated chips report when nothing is changed; the cases build equal or
    // different packages from them.
    const BuildIdent running{2, 7, 12}, runningHdmi{1, 4, 7};
    // Besides flags and message, a case states which of the two chips must have been rewritten.
    struct Case
    {
        const char *what;
        std::function<void(UnitBringUp &)> arrange;
        uint32_t result;
        const char *message;
        bool coprocessorReprogrammed, hdmiReprogrammed;
        bool waitsOutEveryAttempt = false;
    };
    const Case cases[] = {
        {"no package: taken as correct", [](UnitBringUp &) {}, 0,
         "Failed to find fw version of packaged Trevok fw, assuming correct\n", false, false},
        {"equal versions", [&](UnitBringUp &t) { t.package(running, runningHdmi); }, 0,
         "using correct trevok version\nWe are using comms version 3\n", false, false},
        {"older coprocessor firmware is reprogrammed",
         [&](UnitBringUp &t) {
             // The flash first gets the 2.7.12 that the chip reports, then a package with 2.8.3 is
             // laid beside it. The difference leads to a reload, after which the chip must answer
             // with the new version.
             t.flashRunning(0, running);
             t.package({2, 8, 3}, runningHdmi);
         },
         0, "Reload completed successfully\nversion_reply: 2.8 3, comms 3, board_rev 3\nusing correct trevok version\n",
         true, false},
        {"older HDMI firmware is reprogrammed",
         [&](UnitBringUp &t) {
             // The same for chip 1: 1.4.7 is running and 1.5.0 is packaged, while the
             // coprocessor's package matches and must be left alone.
             t.flashRunning(1, runningHdmi);
             t.package(running, {1, 5, 0});
         },
         0, "hdmi kinetis version: 1.4.7\nreload required\n", false, true},
        {"a beta package matches a beta HDMI microcontroller",
         [&](UnitBringUp &t) {
             // The top bit of the build number marks a beta, so 0x80 | 4 is build 4 beta and
             // equals what the controller is made to report.
             t.package(running, {3, 1, 0x80 | 4});
             t.unit.hdmiController().setVersion(3, 1, 4, true);
         },
         0, "hdmi kinetis version: 3.1.4.BETA\nusing correct HDMI fw version\n", false, false},
        {"a release build is reprogrammed with a beta package",
         [&](UnitBringUp &t) {
             // The numbers equal those running, 1.4.7, and just the beta mark differs. That is
             // enough for a reload, and the chip then reports itself as a beta.
             t.package(running, {1, 4, 0x80 | 7});
         },
         0, "hdmi kinetis version: 1.4.7.BETA\nusing correct HDMI fw version\n", false, true},
        {"a package with wrong magics is taken as correct",
         [&](UnitBringUp &t) {
             // Version 9.9.9 would force a reload if it were believed. Clearing the byte at 0x410,
             // where the identity begins, spoils a magic, so the version must not be used.
             std::vector<uint8_t> image = testing_support::packageImage(3000, 0x410, {9, 9, 9});
             image[0x410] = 0;
             testing_support::writeUnitFile(t.unit, Hardware::FirmwareCheck::coprocessorImage, image);
         },
         0, "buildident section's magics don't match\n", false, false},
        {"board revision 8 is accepted without a comparison",
         [&](UnitBringUp &t) {
             // The packaged 9.9.9 again differs from the running version, but with this revision
             // it is not compared and the chip keeps its firmware.
             t.setCoprocessor([](auto &p) { p.boardRevision = 8; });
             t.package({9, 9, 9}, runningHdmi);
         },
         0, "Found unknown board rev, not considering firmware reload\n", false, false},
        {"a malformed HDMI answer is reprogrammed",
         [&](UnitBringUp &t) {
             // The package holds the very version the controller runs, so the reload is due to the
             // unreadable answer and not to a difference.
             t.package(running, runningHdmi);
             // The third number is missing, so the text can't be read as a version.
             t.unit.hdmiController().setAnswer("1.4\n");
         },
         0, "hdmi kinetis version: 1.4\nAttempting a fw reload\n", false, true},
        {"a malformed HDMI answer without a package to reload",
         [](UnitBringUp &t) { t.unit.hdmiController().setAnswer("1.4\n"); }, HdmiCoprocessor,
         "hdmi kinetis version: 1.4\nAttempting a fw reload\nfailed to open file ", false, false},
        {"the coprocessor does not answer the version request",
         [](UnitBringUp &t) { t.unit.faults().inject("coprocessor.silent.31", 1, Simulation::Faults::Always); },
         Coprocessor, "Failed to send version request\n", false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QuickCheck quick;
        UnitBringUp t(7, c.waitsOutEveryAttempt ? &quick : nullptr);
        c.arrange(t);
        EXPECT_EQ(t.bringUp(), c.result) << t.logs();
        // Looks in standard output alone, where the check reports. Messages of several lines also
        // fix the order of the steps.
        EXPECT_TRUE(t.checkLog.contains(c.message)) << t.logs();
        // Counts traffic on the debug node in both directions of the condition: a reload must
        // cause some, and a chip that is accepted must cause none at all.
        EXPECT_EQ(t.unit.swdNode().transfers() > 0, c.coprocessorReprogrammed || c.hdmiReprogrammed) << t.logs();
        // The flash is compared with the packaged image, so a reload that was merely reported
        // would not pass.
        if (c.coprocessorReprogrammed) {
            EXPECT_TRUE(testing_support::flashHolds(t.unit, 0, t.firmware.coprocessorImage));
        }
        if (c.hdmiReprogrammed) {
            EXPECT_TRUE(testing_support::flashHolds(t.unit, 1, t.firmware.hdmiImage));
        }
        EXPECT_EQ(t.unit.coprocessor().isFpgaConfigured(), c.result == 0) << "the bring-up goes on";
        EXPECT_EQ(Hardware::coprocessorLink().isConnected(), c.result != Coprocessor);
        if (c.result == 0) {
            // Asks the link for the version after the bring-up: 2.8.3 where the coprocessor was
            // rewritten and the original 2.7.12 otherwise. This shows that the chip restarted from
            // its new flash.
            EXPECT_EQ(Hardware::coprocessorLink().firmwareVersion(),
                      (c.coprocessorReprogrammed ? std::array<uint8_t, 3>{2, 8, 3} : std::array<uint8_t, 3>{2, 7, 12}));
        }
    }
}

} // namespace
