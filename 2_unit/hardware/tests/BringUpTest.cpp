// The bring-up on a simulated unit started cold (nothing mounted, FPGA unconfigured, driver not
// loaded), with scripted board controllers: every failure flag it sets, the storage steps with
// their formats and recovery, and the boot-option parser.

#include "hardware/BringUp.h"
#include "ColdStartedUnit.h"
#include "FakeBoardControllers.h"
#include "hardware/BoardServices.h"
#include "hardware/BoardState.h"
#include "hardware/UnitSeams.h"
#include "hardware_simulation/Unit.h"
#include "hardware_simulation/blocks/IdentWindow.h"
#include "os/drives/Drive.h"
#include "os/drives/DriveGeometrySource.h"
#include "testing/Files.h"
#include "vortan_core/ProgressReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>

namespace {

using testing_support::coldStart;
using testing_support::FakeBoardControllers;
using testing_support::ImageGeometry;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

// A manufacturing record of the layout (0xFA or 0xFB) with distinct MAC addresses.
std::vector<uint8_t> manufacturingRecord(uint16_t layout, uint16_t productType, const char *serial,
                                         uint16_t magic = 0x39C5)
{
    // The layout moves the fields after the addresses. Ten six-byte addresses from offset 32 end
    // at 92 and six end at 68, which is where the product type is then written. Any layout other
    // than 0xFB, such as the unknown 0xFC of a failure case, gets the six-address form.
    const bool brisal = layout == 0xFB;
    // Filling with a non-zero byte makes a field read from a wrong offset come out as 0xEE instead
    // of a believable zero.
    std::vector<uint8_t> record(256, 0xEE);
    record[0] = magic & 0xFF;
    record[1] = magic >> 8;
    record[2] = layout & 0xFF;
    record[3] = layout >> 8;
    for (int mac = 0; mac < (brisal ? 10 : 6); ++mac) {
        // The last byte counts from 1, so an address found in a result tells which entry of the
        // record it came from.
        const uint8_t address[6] = {0x02, 0x4E, 0x00, 0x00, 0x00, uint8_t(mac + 1)};
        std::memcpy(record.data() + 32 + 6 * mac, address, 6);
    }
    const int typeOffset = brisal ? 92 : 68;
    record[size_t(typeOffset)] = productType & 0xFF;
    record[size_t(typeOffset + 1)] = productType >> 8;
    // The 30 serial bytes are cleared first because the copy below leaves out the terminator. A
    // serial may therefore have up to 29 characters and still end in a zero.
    std::memset(record.data() + typeOffset + 2, 0, 30);
    std::memcpy(record.data() + typeOffset + 2, serial, std::strlen(serial));
    return record;
}

// A cold-started unit with scripted controllers, installed for the object's lifetime.
class SimulatedBringUp
{
public:
    // The argument reaches only the simulated unit. The EEPROM record always says type 7, so a
    // test of another type must replace controllers.eeprom as well.
    explicit SimulatedBringUp(unsigned productType = 7)
        : unit(coldStart(folder.path(), productType)), installed(seams())
    {
        controllers.eeprom = manufacturingRecord(0xFA, 7, "VR7-000123");
        // The scripted controllers and the simulated coprocessor are separate objects. This
        // callback carries a configured FPGA from one to the other, which the later driver and
        // magic steps depend on. It captures this, so the object must stay where it was built.
        controllers.onFpgaConfiguration = [this] { unit.coprocessor().setFpgaConfigured(true); };
    }
    Hardware::UnitSeams seams()
    {
        // The unit's own seams are kept except for the drive geometry, because the disks here are
        // plain image files. The pointer refers to a member, so the seams must not outlive this
        // object.
        Hardware::UnitSeams s = unit.seams();
        s.driveGeometry = &geometry;
        return s;
    }

    // Runs the bring-up with stderr captured into log and returns its failure flags, 0 meaning
    // none. Googletest allows one stderr capture at a time, so a caller must not have its own
    // capture open around this call.
    uint32_t bringUp(ProgressReporter *progress = nullptr)
    {
        ::testing::internal::CaptureStderr();
        const uint32_t result = Hardware::bringUp(Hardware::allowedProductTypes(), 0, progress, nullptr);
        log = QString::fromStdString(::testing::internal::GetCapturedStderr());
        return result;
    }
    QString unitPath(const QString &path) const { return unit.path(path); }
    QString mounted(const char *target) { return unit.mounts().mountedDevice(target); }
    // Tells that an image reached the controller, not that it was accepted: the refused download
    // in the failure table still counts as programmed.
    bool programmed() const { return !controllers.fpgaImage.empty(); }
    // A failed ASSERT leaves only this helper. The test that called it is marked as failed but
    // runs on.
    void setCommandLine(const QByteArray &line) { ASSERT_TRUE(writeFileBytes(unitPath("/proc/cmdline"), line)); }

    // The declaration order matters. The folder must exist before the unit is built in it, and the
    // unit and geometry before installed takes their seams. Destruction runs in reverse, so the
    // seams are removed while everything they point to still exists.
    QTemporaryDir folder;
    Simulation::Unit unit;
    ImageGeometry geometry;
    FakeBoardControllers controllers;
    Hardware::ScopedUnitSeams installed;
    QString log;
};

// The helper is a separate base class so that table-driven tests can also build a fresh
// SimulatedBringUp for each row, without going through the googletest fixture.
class BringUpTest : public ::testing::Test, public SimulatedBringUp
{ };

// The healthy run that the other tests depart from: result 0, all three partitions mounted, the
// FPGA configured and the network interfaces created.
TEST_F(BringUpTest, AllWell)
{
    std::vector<uint64_t> positions;
    ProgressReporter progress([&](uint64_t done, uint64_t, void *) { positions.push_back(done); });
    EXPECT_EQ(bringUp(&progress), 0u) << log.toStdString();
    EXPECT_EQ(progress.stageCount(), 0u) << "the stage is ended";

    EXPECT_EQ(mounted("/boot"), "/dev/sda1");
    EXPECT_EQ(mounted("/data"), "/dev/sda2");
    EXPECT_EQ(mounted("/mnt"), "/dev/sda3");
    EXPECT_TRUE(unit.coprocessor().isFpgaConfigured());
    EXPECT_EQ(controllers.fpgaImage.size(),
              size_t(readFileBytes(unitPath("/usr/local/zentavo/fpga/nerin_ostrel.fpga")).size()));
    EXPECT_TRUE(controllers.calls.contains("sendFpgaConfiguration 4096 800000"));
    EXPECT_TRUE(controllers.calls.contains("detectIoCard 2"));
    // The index counts trunks and the last byte counts record entries. Index 3 holds the sixth
    // address of the record, so the two numberings differ by two.
    EXPECT_EQ(controllers.detectedWith[3], MacAddress({0x02, 0x4E, 0, 0, 0, 6})) << "trunk 4's address";
    EXPECT_EQ(controllers.detectedWith[4], MacAddress()) << "layout 0xFA fills four entries";

    const QStringList commands = unit.commands().historyText();
    EXPECT_TRUE(commands.contains("modprobe nerin_pcie"));
    EXPECT_TRUE(commands.contains("ifconfig nerin0 up"));
    // The product is 52 commands, one for each interface of each trunk.
    EXPECT_EQ(commands.filter("ip link add").size(), 4 * 13) << "four trunks of 13 interfaces";

    // These getters take no unit: they read state that the bring-up leaves behind, so they mean
    // something only after bringUp() has returned.
    EXPECT_EQ(Hardware::productType(), 7);
    EXPECT_EQ(Hardware::serialNumber(), "VR7-000123");
    EXPECT_EQ(Hardware::boardRevision(), 3);
    EXPECT_EQ(Hardware::bootSource(), int(Hardware::BootSource::Ssd));
    EXPECT_EQ(Hardware::bootReason(), 0);
    EXPECT_EQ(Hardware::boardState().nextSensorReadMs, 0u) << "sensor polls allowed";
    // Comparing only the leading part checks that the settings live under the mounted system
    // partition without fixing the rest of the file name.
    EXPECT_EQ(QSettings().fileName().left(unitPath("/data/.config").size()), unitPath("/data/.config"));

    for (const char *stage : {"Coprocessor init took", "Initial disk setup took", "System partition took",
                              "User partition took", "Program FPGA took", "Setup PCIE took", "Remaining init took"})
        EXPECT_TRUE(log.contains(stage)) << stage;
    EXPECT_TRUE(log.contains("Parsed command line options: usbRecovery:0 formatData:0 resetDefaults:0 "
                             "keepUsbBoot:0 netboot:0\n"));
}

// Each failure of the table, with what it leaves undone.
TEST_F(BringUpTest, FailureFlags)
{
    using namespace Hardware::InitResult;
    // One row is one fault on an otherwise healthy unit. The result is compared for equality, so a
    // fault must raise its own flag and no follow-on flags. An empty message is contained in every
    // log and so checks nothing.
    struct Case
    {
        const char *what;
        std::function<void(SimulatedBringUp &)> arrange;
        uint32_t result;
        const char *message;
        // True when the bring-up gets as far as the system partition, even if mounting it then
        // fails.
        bool storageTouched;
        // True when the image is sent, including the rows where the failure comes during or after
        // the download.
        bool fpgaProgrammed;
    };
    // The rows follow the faults roughly in bring-up order, so the two booleans change from false
    // to true down the table. In the magic row bit 0 is stuck at 0, which turns 0xaabbccdd into
    // the 0xaabbccdc of the message; in the system partition row the trailing 5 is EIO.
    const Case cases[] = {
        {"coprocessor silent", [](SimulatedBringUp &t) { t.controllers.coprocessorUsable = false; }, Coprocessor, "",
         false, false},
        {"HDMI coprocessor unusable", [](SimulatedBringUp &t) { t.controllers.hdmiCoprocessorUsable = false; },
         HdmiCoprocessor, "", true, false},
        {"board revision", [](SimulatedBringUp &t) { t.controllers.boardRevisionAnswers = false; }, Coprocessor,
         "Failed to send board rev request\n", false, false},
        {"EEPROM silent", [](SimulatedBringUp &t) { t.controllers.eepromAnswers = false; }, IncorrectHardwareType,
         "Failed to read settings header\n", false, false},
        {"EEPROM magic", [](SimulatedBringUp &t) { t.controllers.eeprom = manufacturingRecord(0xFA, 7, "X", 0x39C4); },
         IncorrectHardwareType, "Manu settings magic did not match\n", false, false},
        {"unknown layout", [](SimulatedBringUp &t) { t.controllers.eeprom = manufacturingRecord(0xFC, 7, "X"); },
         IncorrectHardwareType, "Unknown card type 252\n", false, false},
        {"product type not allowed",
         [](SimulatedBringUp &t) { t.controllers.eeprom = manufacturingRecord(0xFB, 8, "X"); }, IncorrectHardwareType,
         "Product type not in allowed list\n", false, false},
        {"DIP switches", [](SimulatedBringUp &t) { t.controllers.dipSwitchesAnswer = false; }, Dip,
         "Failed to get dip switch values from Trevok", true, false},
        {"no SSD link", [](SimulatedBringUp &t) { QFile::remove(t.unitPath("/sys/block/sda")); }, SsdStorage,
         "No SSD detected\n", false, false},
        {"SSD on another SATA path",
         [](SimulatedBringUp &t) {
             // The old link has to go first, because QFile::link does not replace an existing
             // file. The new one still names an sda, but its target runs through ata2, which shows
             // that the drive is recognised by its path and not by its name.
             QFile::remove(t.unitPath("/sys/block/sda"));
             QFile::link("../devices/pci0000:00/0000:00:12.0/ata2/host1/block/sda", t.unitPath("/sys/block/sda"));
         },
         SsdStorage, "No SSD detected\n", false, false},
        {"system partition", [](SimulatedBringUp &t) { t.unit.faults().inject("mount./data", EIO); }, PersistentStorage,
         "Failed to mount /dev/sda2 to /data: 5\n", true, false},
        {"FPGA image missing",
         [](SimulatedBringUp &t) { QFile::remove(t.unitPath("/usr/local/zentavo/fpga/nerin_ostrel.fpga")); }, MainFpga,
         "Failed to open fpga config ", true, false},
        {"FPGA download", [](SimulatedBringUp &t) { t.controllers.fpgaConfigurationAccepted = false; }, MainFpga,
         "Failed to send fpga config\n", true, true},
        {"driver node late",
         [](SimulatedBringUp &t) {
             // The command reports success without loading the simulated driver, so the exit code
             // alone cannot satisfy the bring-up: it has to wait for the device file and give up.
             t.unit.commands().answer("modprobe", {"nerin_pcie"}, [](const Simulation::CommandRunner::CommandLine &) {
                 return Simulation::CommandRunner::exited(0);
             });
         },
         MainFpga, "Nerin module did not create device file in allowed time\n", true, true},
        {"magic mismatch", [](SimulatedBringUp &t) { t.unit.board().stickBits(4, 0x100, 0x1, 0); }, MainFpga,
         "FPGA magic did not match, got 0xaabbccdc expecting 0xaabbccdd\n", true, true},
        {"EMIF A",
         [](SimulatedBringUp &t) {
             // Interface A is set never to report calibration, so the wait for it must end by
             // itself. The next row does the same for B, to show that each interface is checked
             // and named separately.
             t.unit.board().blockAt<Simulation::IdentWindow>(4, 0x100)->setCalibrationReads(
                 Simulation::IdentWindow::Interface::A, Simulation::IdentWindow::Never);
         },
         DdrCalibration, "EMIF A failed to calibrate\n", true, true},
        {"EMIF B",
         [](SimulatedBringUp &t) {
             t.unit.board().blockAt<Simulation::IdentWindow>(4, 0x100)->setCalibrationReads(
                 Simulation::IdentWindow::Interface::B, Simulation::IdentWindow::Never);
         },
         DdrCalibration, "EMIF B failed to calibrate\n", true, true},
        {"nerin0 late",
         [](SimulatedBringUp &t) {
             // Here the driver really loads, so the device file and magic steps pass, and only the
             // network entry is taken away again. Capturing t by reference works because the
             // answer is used only while that row's unit is alive.
             t.unit.commands().answer("modprobe", {"nerin_pcie"}, [&t](const Simulation::CommandRunner::CommandLine &) {
                 t.unit.loadDriver();
                 QFile::remove(t.unitPath("/sys/class/net/nerin0"));
                 return Simulation::CommandRunner::exited(0);
             });
         },
         EthernetIoCard, "nerin0 file not created in allowed time\n", true, true},
        {"nerin0 not up", [](SimulatedBringUp &t) { t.unit.commands().answer("ifconfig", 1); }, EthernetIoCard,
         "Failed to bring nerin0 up\n", true, true},
        {"VLAN creation", [](SimulatedBringUp &t) { t.unit.faults().inject("command.ip", 2); }, EthernetIoCard, "",
         true, true},
        {"I/O card", [](SimulatedBringUp &t) { t.controllers.ioCardDetected = false; }, EthernetIoCard, "", true, true},
        {"SFP+ identity", [](SimulatedBringUp &t) { t.controllers.sfpIdentityOk = false; }, SfpIdentity, "", true,
         true},
        {"SFP+ identity on card type 1",
         [](SimulatedBringUp &t) {
             // The same identity failure as in the row above, but with card type 1 it must not
             // raise the flag, so the expected result is 0.
             t.controllers.sfpIdentityOk = false;
             t.controllers.cardType = 1;
         },
         0, "", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs a new cold unit, since a bring-up leaves mounts, a loaded driver and a
        // configured FPGA behind. Its seams are installed while those of the fixture's own unit
        // are in place too.
        SimulatedBringUp t;
        c.arrange(t);
        EXPECT_EQ(t.bringUp(), c.result) << t.log.toStdString();
        EXPECT_TRUE(t.log.contains(c.message)) << t.log.toStdString();
        // /data ends up mounted in each row that reaches storage, except the one where that very
        // mount fails.
        EXPECT_EQ(!t.mounted("/data").isEmpty(),
                  c.storageTouched && c.result != Hardware::InitResult::PersistentStorage);
        EXPECT_EQ(t.programmed(), c.fpgaProgrammed);
        // A value of 0 lets sensor polls start. A failed SFP+ identity is the one flag in this
        // table that still allows them; after the other failures the value must stay non-zero.
        EXPECT_EQ(Hardware::boardState().nextSensorReadMs == 0, c.result == 0 || c.result == SfpIdentity)
            << "sensors stay blocked after a failure";
    }
}

// Maps the controller's reset cause to the boot reason. A held reset button wins over the cause: 9
// with held set gives 6, although unheld 4 falls back to 100. Without an answer the stored cause
// is ignored, so 1 gives 100 instead of 3.
TEST_F(BringUpTest, ResetReasons)
{
    const struct
    {
        uint8_t reason;
        uint8_t held;
        bool answers;
        int bootReason;
    } cases[] = {
        {0, 0, true, 0},   {1, 0, true, 3}, {2, 0, true, 1}, {3, 0, true, 13},
        {4, 0, true, 100}, {9, 1, true, 6}, {0, 1, true, 6}, {1, 0, false, 100},
    };
    for (const auto &c : cases) {
        SimulatedBringUp t;
        t.controllers.resetCause = {c.reason, c.held};
        t.controllers.resetReasonAnswers = c.answers;
        // The flags are not checked here, because only the boot reason matters to this table.
        t.bringUp();
        EXPECT_EQ(Hardware::bootReason(), c.bootReason) << int(c.reason) << " " << int(c.held);
    }
}

TEST_F(BringUpTest, FrontPanelResetHeldFormatsBothDataPartitions)
{
    controllers.resetCause = {0, 1};
    // Nothing is mounted yet, so the file goes into the directory behind the device. After the
    // mount it would show up as /mnt/project.zen unless the format removed it.
    ASSERT_TRUE(writeFileBytes(unit.mounts().devicePath("/dev/sda3") + "/project.zen"));
    ASSERT_TRUE(writeFileBytes(unit.mounts().devicePath("/dev/sda2") + "/settings"));
    EXPECT_EQ(bringUp(), 0u) << log.toStdString();
    EXPECT_TRUE(log.contains("Front panel reset held so performing storage format\n"));
    EXPECT_TRUE(log.contains("Formatted /dev/sda3 as part of recovery\n"));
    EXPECT_FALSE(QFileInfo::exists(unitPath("/mnt/project.zen")));
    EXPECT_FALSE(QFileInfo::exists(unitPath("/data/settings")));
    // Without this the missing project file would prove little, as an unmounted /mnt does not show
    // it either.
    EXPECT_EQ(mounted("/mnt"), "/dev/sda3");
}

TEST_F(BringUpTest, UserPartitionFormattedOnlyWithoutAFileSystem)
{
    // No file system of its type: formatted ("Repaired") and mounted.
    unit.mounts().addDevice("/dev/sda3", "vfat");
    EXPECT_EQ(bringUp(), 0u) << log.toStdString();
    // 22 is EINVAL, the error for a partition without the expected file system. This is the error
    // that permits a format; the next test uses EIO, which does not.
    EXPECT_TRUE(log.contains("Failed to mount /dev/sda3 to /mnt: 22\n"));
    EXPECT_TRUE(log.contains("Repaired /dev/sda3 as part of recovery\n"));
    EXPECT_EQ(unit.mounts().deviceType("/dev/sda3"), "ext4");
    EXPECT_EQ(mounted("/mnt"), "/dev/sda3");
}

TEST_F(BringUpTest, UserPartitionThatFailsToMountKeepsItsData)
{
    ASSERT_TRUE(writeFileBytes(unit.mounts().devicePath("/dev/sda3") + "/project.zen"));
    // EIO says that the device failed, not that its file system is absent, so the project on it
    // may still be readable later and must survive.
    unit.faults().inject("mount./mnt", EIO);
    EXPECT_EQ(bringUp(), Hardware::InitResult::UserStorageMissing) << log.toStdString();
    EXPECT_TRUE(log.contains("Failed to mount /dev/sda3 to /mnt: 5\n"));
    EXPECT_FALSE(log.contains("Repaired"));
    // The log alone could miss a silent format, so the command history and the file itself are
    // checked as well.
    EXPECT_FALSE(unit.commands().historyText().contains("mkfs.ext4 -F -q /dev/sda3"));
    EXPECT_TRUE(QFileInfo::exists(unit.mounts().devicePath("/dev/sda3") + "/project.zen"));
    EXPECT_FALSE(programmed()) << "nothing is saved to a user storage that is not there";
}

TEST_F(BringUpTest, FormatDataAndResetDefaults)
{
    // formatdata clears both data partitions, while resetdefaults clears the system one and leaves
    // the user's projects. The last row holds near misses that must clear nothing.
    const struct
    {
        const char *line;
        bool systemFormatted;
        bool userFormatted;
    } cases[] = {
        {"quiet formatdata\n", true, true},
        {"resetdefaults\n", true, false},
        {"noformatdata formatdata2 resetdefaultsx\n", false, false},
    };
    for (const auto &c : cases) {
        SimulatedBringUp t;
        t.setCommandLine(c.line);
        ASSERT_TRUE(writeFileBytes(t.unit.mounts().devicePath("/dev/sda3") + "/project.zen"));
        ASSERT_TRUE(writeFileBytes(t.unit.mounts().devicePath("/dev/sda2") + "/settings"));
        EXPECT_EQ(t.bringUp(), 0u) << c.line << t.log.toStdString();
        // The files were written before the bring-up, so a missing one means that its partition
        // was formatted. The result of 0 rules out an absent mount as the reason.
        EXPECT_EQ(!QFileInfo::exists(t.unitPath("/data/settings")), c.systemFormatted) << c.line;
        EXPECT_EQ(!QFileInfo::exists(t.unitPath("/mnt/project.zen")), c.userFormatted) << c.line;
    }
}

TEST(BootOptionsTest, WholeWordsOfTheCommandLine)
{
    // Spaces, repeated spaces and tabs separate words, and a word must match exactly and in lower
    // case. That is why formatdata=0 does not set the option and boot_method=tftp2 is not a
    // netboot.
    const struct
    {
        const char *line;
        bool usbRecovery, formatData, netboot, resetDefaults, keepUsbBoot;
    } cases[] = {
        {"", false, false, false, false, false},
        {"BOOT_IMAGE=/boot/bzImage quiet", false, false, false, false, false},
        {"usbrecovery", true, false, false, false, false},
        {"root=/dev/sda1 formatdata\tresetdefaults", false, true, false, true, false},
        {"  keepusbboot  boot_method=tftp ", false, false, true, false, true},
        {"noformatdata formatdata=0 xusbrecovery keepusbboot2 boot_method=tftp2", false, false, false, false, false},
        {"FORMATDATA", false, false, false, false, false},
        {"usbrecovery formatdata boot_method=tftp resetdefaults keepusbboot", true, true, true, true, true},
    };
    for (const auto &c : cases) {
        const Hardware::BootOptions options = Hardware::parseBootOptions(c.line);
        EXPECT_EQ(options.usbRecovery, c.usbRecovery) << c.line;
        EXPECT_EQ(options.formatData, c.formatData) << c.line;
        EXPECT_EQ(options.netboot, c.netboot) << c.line;
        EXPECT_EQ(options.resetDefaults, c.resetDefaults) << c.line;
        EXPECT_EQ(options.keepUsbBoot, c.keepUsbBoot) << c.line;
    }
}

TEST_F(BringUpTest, BootOptionsFromTheUnitsCommandLine)
{
    // The line ends in a newline, as the kernel's own does, so keepusbboot is recognised only if
    // the newline counts as a separator.
    setCommandLine("root=/dev/sda1 formatdata keepusbboot\n");
    ::testing::internal::CaptureStderr();
    const Hardware::BootOptions options = Hardware::readBootOptions();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Parsed command line options: usbRecovery:0 formatData:1 resetDefaults:0 keepUsbBoot:1 netboot:0\n");
    EXPECT_TRUE(options.formatData);
    // An unreadable command line must not stop the boot: the failure is logged and every option
    // stays off, so nothing is formatted by accident.
    QFile::remove(unitPath("/proc/cmdline"));
    ::testing::internal::CaptureStderr();
    Hardware::readBootOptions();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Failed to read kernel command line\nParsed command line options: usbRecovery:0 formatData:0 "
              "resetDefaults:0 keepUsbBoot:0 netboot:0\n");
}

TEST_F(BringUpTest, ButtonsCallBackForChangedBytes)
{
    // A static can be used by a lambda without captures and remains valid if the handler is called
    // after this body ends. It keeps its contents between runs, hence the clear.
    static std::vector<int> pressed;
    pressed.clear();
    ::testing::internal::CaptureStderr();
    // Called directly because the fixture's helper passes no button callback.
    Hardware::bringUp(Hardware::allowedProductTypes(), 0, nullptr, [](int which) { pressed.push_back(which); });
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(controllers.buttonHandler);
    // The handler compares each byte with its previous value: a change in the first reports 2 and
    // a change in the second reports 1. So (1,0) gives 2, (1,4) gives 1, and the return to (0,0)
    // changes both and gives 2 and then 1.
    controllers.buttonHandler(0, 0); // as at start-up: nothing changed
    controllers.buttonHandler(1, 0);
    controllers.buttonHandler(1, 4);
    controllers.buttonHandler(0, 0);
    EXPECT_EQ(pressed, std::vector<int>({2, 1, 2, 1}));
}

TEST_F(BringUpTest, TerminateSignalSwitchesTheWatchdogOffOnTheMainThread)
{
    ASSERT_EQ(bringUp(), 0u) << log.toStdString();
    // Drops requests from the bring-up itself, so that the final comparison sees only what the
    // signal caused.
    controllers.watchdogRequests.clear();
    ::testing::internal::CaptureStderr();
    // raise() returns after the handler has run on this thread, so the check below catches work
    // done inside the handler.
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(controllers.watchdogRequests.empty()) << "nothing runs in the signal handler";
    // The request appears only once the main thread processes events. The loop stops at the first
    // one, and the limit on passes keeps a lost signal from hanging the test.
    for (int i = 0; i < 100 && controllers.watchdogRequests.empty(); ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "TERMINATE\n");
    EXPECT_EQ(controllers.watchdogRequests, std::vector<uint16_t>({0}));
}

TEST_F(BringUpTest, WaitForFile)
{
    EXPECT_FALSE(Hardware::waitForFile(unitPath("/never"), 5));
    // With no waiting time at all an existing file is still found, so the file is looked up before
    // the time limit is applied.
    EXPECT_TRUE(Hardware::waitForFile(unitPath("/proc/cmdline"), 0));
}

// USB recovery onto a disk image, from a stick in the simulated mounts.
class RecoveryTest : public BringUpTest
{
protected:
    // Prepares a recovery that succeeds, with the old kernel on the disk and the new files on the
    // stick. Each test then spoils or replaces one part before calling bringUp().
    void SetUp() override
    {
        makeImage("/dev/sda", 1024);
        makeImage("/dev/sdb", 16);
        // The stick's MBR carries boot code to be wiped.
        QFile stick(unitPath("/dev/sdb"));
        // ReadWrite keeps the 16 MiB image, where WriteOnly alone would truncate it. The 440 bytes
        // written stop short of the disk signature and the partition table, which starts at 446.
        EXPECT_TRUE(stick.open(QIODevice::ReadWrite));
        stick.write(QByteArray(440, '\x5A'));
        stick.close();
        ASSERT_TRUE(writeFileBytes(unitPath("/dev/sdb1"), QByteArray()));
        unit.mounts().addDevice("/dev/sdb1", "vfat");
        stickFiles = unit.mounts().devicePath("/dev/sdb1");
        ASSERT_TRUE(writeFileBytes(stickFiles + "/boot/bzImage", "new kernel"));
        ASSERT_TRUE(writeFileBytes(stickFiles + "/boot/rootfs.squashfs", "new root"));
        ASSERT_TRUE(writeFileBytes(unitPath("/usr/local/zentavo/boot.img"), QByteArray(446, '\xB0')));
        // One byte more than a sector, so the image needs a second, padded sector. FromAStick
        // checks both.
        ASSERT_TRUE(writeFileBytes(unitPath("/usr/local/zentavo/grub.img"), QByteArray(513, '\x6B')));
        ASSERT_TRUE(writeFileBytes(unitPath("/usr/local/zentavo/grub.cfg"), "menuentry"));
        bootFiles = unit.mounts().devicePath("/dev/sda1");
        ASSERT_TRUE(writeFileBytes(bootFiles + "/boot/bzImage", "old kernel"));
        setCommandLine("usbrecovery\n");
    }
    void makeImage(const char *path, int mib)
    {
        QFile image(unitPath(path));
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        // The shift turns MiB into bytes, 16 becoming 16777216, and the cast comes first so that
        // large sizes do not overflow an int.
        ASSERT_TRUE(image.resize(qint64(mib) << 20));
    }
    // Returns the 512 bytes at a sector number, or fewer if the image ends earlier, so comparing
    // with a full sector also checks that the image reaches that far.
    QByteArray sector(const char *path, int lba)
    {
        QFile image(unitPath(path));
        EXPECT_TRUE(image.open(QIODevice::ReadOnly));
        image.seek(qint64(lba) * 512);
        return image.read(512);
    }

    QString stickFiles;
    QString bootFiles;
};

TEST_F(RecoveryTest, FromAStick)
{
    EXPECT_EQ(bringUp(), 0u) << log.toStdString();
    EXPECT_EQ(Hardware::bootSource(), int(Hardware::BootSource::Usb));
    EXPECT_EQ(readFileBytes(bootFiles + "/boot/bzImage"), "new kernel");
    EXPECT_EQ(readFileBytes(bootFiles + "/boot/rootfs.squashfs"), "new root");
    EXPECT_EQ(readFileBytes(bootFiles + "/boot/grub/grub.cfg"), "menuentry");
    EXPECT_FALSE(QFileInfo::exists(stickFiles + "/boot")) << "boot from the stick disabled";
    EXPECT_EQ(sector("/dev/sdb", 0).left(440), QByteArray(440, '\0')) << "the stick is no longer bootable";

    // The disk: a new partition table with the boot code before it, grub in sectors 1 and 2.
    const QByteArray mbr = sector("/dev/sda", 0);
    // Only the first 440 bytes are compared, although boot.img has 446, because the disk signature
    // area follows them.
    EXPECT_EQ(mbr.left(440), QByteArray(440, '\xB0'));
    EXPECT_EQ(mbr.mid(510, 2), QByteArray("\x55\xAA", 2));
    // Partition entries are 16 bytes from offset 446 and hold their type at byte 4, so this reads
    // offset 466. 0x83 is the Linux type; the cast is needed because a signed char would be
    // negative.
    EXPECT_EQ(uint8_t(mbr[446 + 16 + 4]), 0x83) << "second partition";
    EXPECT_EQ(sector("/dev/sda", 1), QByteArray(512, '\x6B'));
    EXPECT_EQ(sector("/dev/sda", 2), QByteArray(1, '\x6B') + QByteArray(511, '\0'));
    for (const char *stage : {"Performing USB recovery\n", "copying bzImage\n", "Making USB key non-bootable\n",
                              "Recovery disk section took", "Recovery file copy took"})
        EXPECT_TRUE(log.contains(stage)) << stage;
    EXPECT_EQ(mounted("/mnt"), "/dev/sda3") << "the stick is unmounted, the user partition mounted";
}

TEST_F(RecoveryTest, AFailedCopyKeepsTheKernelAndTheStick)
{
    // The second file is still on the stick, so the copy fails halfway: rootfs.squashfs arrives
    // and the kernel does not.
    QFile::remove(stickFiles + "/boot/bzImage");
    EXPECT_EQ(bringUp(), 0u) << log.toStdString();
    EXPECT_TRUE(log.contains("Failed to copy bzImage\n"));
    EXPECT_EQ(readFileBytes(bootFiles + "/boot/bzImage"), "old kernel");
    // The exact list also rules out a temporary or partial file left beside the old kernel.
    EXPECT_EQ(QDir(bootFiles + "/boot").entryList(QDir::Files), QStringList({"bzImage", "rootfs.squashfs"}))
        << "no half copy left";
    EXPECT_TRUE(QFileInfo::exists(stickFiles + "/boot/rootfs.squashfs")) << "the stick can be used again";
    // The stick's boot code is wiped only after a complete copy, so after a failure the user can
    // boot from it and try again.
    EXPECT_EQ(sector("/dev/sdb", 0).left(440), QByteArray(440, '\x5A'));
}

TEST_F(RecoveryTest, NoBootCodeOverASectorThatCouldNotBeRead)
{
    // An empty disk: no partition table can be written and sector 0 cannot be read, so the boot
    // code is not written into a zeroed sector (which would erase a partition table).
    QFile::resize(unitPath("/dev/sda"), 0);
    EXPECT_EQ(bringUp(), 0u) << log.toStdString();
    EXPECT_TRUE(log.contains("Failed partitioning disk\n"));
    EXPECT_TRUE(log.contains("Failed to read sector 0"));
    // Writing grub at sector 1 makes the empty image longer and leaves a hole before it, which
    // reads as zeros. Boot code written there would show as 0xB0.
    EXPECT_EQ(sector("/dev/sda", 0), QByteArray(512, '\0'));
    EXPECT_EQ(sector("/dev/sda", 1), QByteArray(512, '\x6B')) << "grub is still written";
}

TEST_F(RecoveryTest, AGrubImageTooLongForTheSectorsBeforeTheBootPartitionIsNotWritten)
{
    // Sectors 1 to 255 hold grub; the boot partition starts at sector 256.
    ASSERT_TRUE(writeFileBytes(unitPath("/usr/local/zentavo/grub.img"), QByteArray(255 * 512 + 1, '\x6B')));
    EXPECT_EQ(bringUp(), 0u) << log.toStdString();
    // 255 * 512 + 1 is 130561 bytes, which rounds up to 256 sectors. Starting at sector 1 they
    // would end in sector 256, the first of the boot partition.
    EXPECT_TRUE(log.contains("grub.img is 256 sectors, more than the 255 before the boot partition: not written\n"))
        << log.toStdString();
    // Boot code that loads a missing grub would be useless, so refusing the grub image leaves out
    // the boot code too.
    EXPECT_EQ(sector("/dev/sda", 0).left(440), QByteArray(440, '\0')) << "no boot code without its grub";
    EXPECT_EQ(sector("/dev/sda", 1), QByteArray(512, '\0'));
    EXPECT_NE(sector("/dev/sda", 256), QByteArray(512, '\x6B')) << "the boot partition is kept";
    EXPECT_EQ(readFileBytes(bootFiles + "/boot/bzImage"), "new kernel") << "the files are still recovered";
}

TEST_F(RecoveryTest, AGrubImageOf255SectorsIsWritten)
{
    // The largest image that fits: 130560 bytes fill sectors 1 to 255 exactly. Together with the
    // test above it fixes the limit to the byte.
    ASSERT_TRUE(writeFileBytes(unitPath("/usr/local/zentavo/grub.img"), QByteArray(255 * 512, '\x6B')));
    EXPECT_EQ(bringUp(), 0u) << log.toStdString();
    EXPECT_EQ(sector("/dev/sda", 0).left(440), QByteArray(440, '\xB0'));
    EXPECT_EQ(sector("/dev/sda", 255), QByteArray(512, '\x6B'));
    EXPECT_NE(sector("/dev/sda", 256), QByteArray(512, '\x6B'));
}

TEST_F(RecoveryTest, NetbootCopiesFromRootAndLeavesTheStick)
{
    // Replaces the line written by SetUp. Both words are needed, since boot_method selects the
    // source and usbrecovery starts the recovery.
    setCommandLine("usbrecovery boot_method=tftp\n");
    ASSERT_TRUE(writeFileBytes(unitPath("/root/bzImage"), "net kernel"));
    ASSERT_TRUE(writeFileBytes(unitPath("/root/rootfs.squashfs"), "net root"));
    EXPECT_EQ(bringUp(), 0u) << log.toStdString();
    EXPECT_EQ(Hardware::bootSource(), int(Hardware::BootSource::Network));
    EXPECT_TRUE(log.contains("copying bzImage (netboot)\n"));
    EXPECT_EQ(readFileBytes(bootFiles + "/boot/bzImage"), "net kernel");
    // The stick is still plugged in but was not the source, so neither its files nor its boot code
    // may be touched.
    EXPECT_TRUE(QFileInfo::exists(stickFiles + "/boot/bzImage"));
    EXPECT_EQ(sector("/dev/sdb", 0).left(440), QByteArray(440, '\x5A'));
}

TEST_F(RecoveryTest, NoStickEndsTheWaitAfterThreeSeconds)
{
    // Both the disk and its partition are removed, so there is no stick to find. The recovery is
    // then given up without a failure flag, and the unit starts normally with its old kernel.
    QFile::remove(unitPath("/dev/sdb"));
    QFile::remove(unitPath("/dev/sdb1"));
    EXPECT_EQ(bringUp(), 0u) << log.toStdString();
    EXPECT_TRUE(log.contains("No usb disk found\n"));
    EXPECT_EQ(readFileBytes(bootFiles + "/boot/bzImage"), "old kernel");
    EXPECT_EQ(mounted("/mnt"), "/dev/sda3");
}

} // namespace
