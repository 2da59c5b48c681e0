// A whole simulated unit through the seams of 2_unit/hardware/, as the program reaches it: selected by the
// environment, a cold start brought up step by step (console, coprocessor, FPGA download, driver
// load, identity, mounts, I/O card), the second product, the end of the program at a reboot, and
// the microcontrollers running what their flash holds.

#include "hardware_simulation/Unit.h"
#include "CoprocessorPackets.h"
#include "hardware/CommandRunner.h"
#include "hardware/ConsoleClaim.h"
#include "hardware/CoprocessorTransport.h"
#include "hardware/FpgaDevice.h"
#include "hardware/SystemMounts.h"
#include "hardware/UnitSeams.h"
#include "hardware/UsbDriveMount.h"
#include "hardware_simulation/blocks/PanelDescriptorDecoder.h"
#include "os/mounts/DiskNotification.h"
#include "os/threads/Clock.h"
#include "testing/Bytes.h"
#include "testing/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>
#include <utility>

using namespace Simulation;
using testing_support::bytes;

namespace {

// The coprocessor as the link reaches it: one request, its reply.
QByteArray exchange(Hardware::CoprocessorTransport &transport, const QByteArray &request)
{
    EXPECT_EQ(transport.bulkWrite(0x01, request.constData(), request.size(), 1000), request.size());
    char buffer[512];
    const int count = transport.bulkRead(0x82, buffer, sizeof(buffer), 30000);
    return count > 0 ? QByteArray(buffer, count) : QByteArray();
}

// A register of a window, read the way the handles read it.
bool readRegister(Hardware::FpgaDevice &fpga, uint32_t bar, uint64_t offset, uint32_t size, uint32_t reg,
                  uint32_t &value)
{
    const int descriptor = fpga.open(NERIN_PCIE_DEVICE_PATH, O_RDWR | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    nerin_resource_request req{};
    req.kind = NERIN_RESOURCE_REGISTER_WINDOW;
    req.window.bar = bar;
    req.window.offset = offset;
    req.window.size = size;
    nerin_register_access access{reg, 0};
    const bool read = fpga.ioctl(descriptor, NERIN_IOC_REQUEST_RESOURCE, &req) == 0 &&
        fpga.ioctl(descriptor, NERIN_IOC_READ_REGISTER, &access) == 0;
    fpga.close(descriptor);
    value = access.value;
    return read;
}

class EnvironmentGuard
{
public:
    explicit EnvironmentGuard(const char *name)
        : m_name(name), m_set(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name))
    { }
    ~EnvironmentGuard()
    {
        if (m_set)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_set;
    QByteArray m_value;
};

TEST(SimulatedUnitSelection, TheEnvironmentNamesTheProductAndTheRoot)
{
    EnvironmentGuard unit("CORVANE_SIMULATED_UNIT");
    EnvironmentGuard root("CORVANE_SIMULATED_ROOT");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The unit an earlier case of the process installed stays (it lives as long as the process).
    Unit *const before = installedSimulatedUnit();
    qunsetenv("CORVANE_SIMULATED_UNIT");
    EXPECT_EQ(installSimulatedUnitFromEnvironment(), Selection::NotSelected);
    EXPECT_EQ(installedSimulatedUnit(), before);
    for (const char *wrong : {"8", "seven", "-1"}) {
        qputenv("CORVANE_SIMULATED_UNIT", wrong);
        QString message;
        EXPECT_EQ(installSimulatedUnitFromEnvironment(&message), Selection::Invalid) << wrong;
        EXPECT_EQ(message.toStdString(),
                  std::string("CORVANE_SIMULATED_UNIT: unknown product type \"") + wrong + "\" (7 or 9)");
    }
    EXPECT_EQ(installedSimulatedUnit(), before) << "nothing is simulated by a wrong name";

    qputenv("CORVANE_SIMULATED_UNIT", "");
    qputenv("CORVANE_SIMULATED_ROOT", folder.path().toUtf8());
    Hardware::ScopedUnitSeams restore(Hardware::UnitSeams::real());
    ASSERT_EQ(installSimulatedUnitFromEnvironment(), Selection::Installed);
    Unit *installed = installedSimulatedUnit();
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->profile().productType, 7u) << "an empty name is the default product";
    EXPECT_EQ(installed->root(), folder.path());
    EXPECT_EQ(&Hardware::fpgaDevice(), &installed->deviceNode());
    EXPECT_EQ(&Hardware::coprocessorTransport(), &installed->coprocessor());
    EXPECT_EQ(Hardware::hdmiControllerPort(), installed->hdmiController().portName());
    EXPECT_EQ(Hardware::copperPhyKit(), &installed->copperPhys());
    EXPECT_EQ(Hardware::switchKit(), &installed->trunkSwitch());
    EXPECT_EQ(&Hardware::commandRunner(), &installed->commands());
    EXPECT_EQ(Hardware::storageRoots().path("/.processor_properties.xml"),
              folder.path() + "/.processor_properties.xml");
    EXPECT_FALSE(installed->deviceNode().isPresent()) << "a cold start: the bring-up loads the driver";
}

TEST(SimulatedUnitSelection, TheDefaultRootIsInTheRuntimeFolder)
{
    EnvironmentGuard runtime("XDG_RUNTIME_DIR");
    QTemporaryDir folder;
    qputenv("XDG_RUNTIME_DIR", folder.path().toUtf8());
    EXPECT_EQ(Unit::defaultRoot(), folder.path() + "/corvane-simulated-unit");
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(Unit::defaultRoot().endsWith(QString("/corvane-simulated-unit-%1").arg(getuid())));
}

class ColdStartTest : public ::testing::Test
{
protected:
    static UnitOptions options(const QString &root, unsigned productType = 7)
    {
        UnitOptions options;
        options.productType = productType;
        options.root = root;
        options.coldStart = true;
        return options;
    }

    QTemporaryDir folder;
    Unit unit{options(folder.path())};
    Hardware::ScopedUnitSeams seams{unit.seams()};
};

TEST_F(ColdStartTest, BringsUpThroughTheSeamsAsTheUnitWould)
{
    // The console.
    const int console = Hardware::consoleClaim().openConsole();
    ASSERT_GE(console, 0);
    EXPECT_EQ(Hardware::consoleClaim().lockSwitching(console), 0);
    close(console);

    // The coprocessor: its version, then the manufacturing header.
    Hardware::CoprocessorTransport &transport = Hardware::coprocessorTransport();
    transport.openRegistry();
    ASSERT_EQ(transport.scan(), 1);
    ASSERT_TRUE(transport.open(1));
    EXPECT_EQ(exchange(transport, coprocessorPacket(31, 0)).mid(9, 2), bytes({3, 0})) << "comms version 3";
    EXPECT_EQ(exchange(transport, coprocessorPacket(23, 1, bytes({0, 0, 4}))).mid(9),
              bytes({0, 0xC5, 0x39, 0xFA, 0x00}));

    // Nothing of the FPGA before it is configured and its driver loaded.
    EXPECT_EQ(Hardware::fpgaDevice().open(NERIN_PCIE_DEVICE_PATH, O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(Hardware::commandRunner().run("modprobe", {"nerin_pcie"}, 2000).exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(Hardware::storageRoots().path("/dev/nerin_pcie")))
        << "the module finds no board while the FPGA is unconfigured";

    // The FPGA image of the product, sent in chunks as the coprocessor paces them.
    const QByteArray image =
        testing_support::readFileBytes(Hardware::storageRoots().path("/usr/local/zentavo/fpga/nerin_ostrel.fpga"));
    ASSERT_EQ(image.size(), 4096);
    const int chunks = (image.size() + 499) / 500;
    QByteArray start;
    start += bytes({image.size() & 0xFF, image.size() >> 8, 0, 0, chunks, 0});
    EXPECT_EQ(exchange(transport, coprocessorPacket(3, 2, start)), coprocessorPacket(5, 255, bytes({0, 0, 0})));
    QByteArray last;
    for (int chunk = 1; chunk <= chunks; chunk++)
        last = exchange(transport, coprocessorPacket(4, 3, bytes({chunk, 0}) + image.mid((chunk - 1) * 500, 500)));
    EXPECT_EQ(last, coprocessorPacket(5, 255, bytes({chunks, 0, 2}))) << "the final status: done";
    EXPECT_TRUE(unit.coprocessor().isFpgaConfigured());

    // The driver's node and network device, the identity window and its calibrated memory.
    EXPECT_EQ(Hardware::commandRunner().run("modprobe", {"nerin_pcie"}, 2000).exitCode, 0);
    EXPECT_TRUE(QFileInfo::exists(Hardware::storageRoots().path("/dev/nerin_pcie")));
    EXPECT_TRUE(QFileInfo::exists(Hardware::storageRoots().path("/sys/class/net/nerin0")));
    uint32_t value = 0;
    ASSERT_TRUE(readRegister(Hardware::fpgaDevice(), 4, 0x100, 0x10, 0, value));
    EXPECT_EQ(value, 0xAABBCCDDu);
    ASSERT_TRUE(readRegister(Hardware::fpgaDevice(), 4, 0x100, 0x10, 8, value));
    EXPECT_EQ(value & 3, 1u);

    // The partitions, and the files the bring-up reads.
    EXPECT_EQ(Hardware::systemMounts().mount("/dev/sda1", "/boot", "vfat", MS_NOATIME, ""), 0);
    EXPECT_EQ(Hardware::systemMounts().mount("/dev/sda2", "/data", "ext4", MS_NOATIME, ""), 0);
    EXPECT_EQ(Hardware::systemMounts().mount("/dev/sda3", "/mnt", "ext4", MS_NOATIME, ""), 0);
    EXPECT_EQ(Hardware::commandRunner().execute("mkfs.ext4", {"-F", "-q", "/dev/sda3"}), 1) << "mounted";
    EXPECT_EQ(testing_support::readFileBytes(Hardware::storageRoots().path("/proc/cmdline")), "\n");
    EXPECT_TRUE(QFileInfo(Hardware::storageRoots().path("/sys/block/sda"))
                    .symLinkTarget()
                    .contains("devices/pci0000:00/0000:00:11.0/ata1/host0"));
    EXPECT_EQ(testing_support::readFileBytes(Hardware::storageRoots().path("/sys/class/hwmon/hwmon0/temp1_input")),
              "45500\n");

    // The I/O card's ID on the coprocessor's I2C bus 1: the Ostrel card, revision 2.
    EXPECT_EQ(exchange(transport, coprocessorPacket(6, 4, bytes({1, 0x26, 1, 1, 0}))),
              coprocessorPacket(7, 4, bytes({0, 0x08})));
    transport.close();
    transport.closeRegistry();
}

// The system log daemon of the image runs as the management interface restarts it at start.
TEST_F(ColdStartTest, TheSystemLogDaemonIsRestartedAsOnTheUnit)
{
    EXPECT_EQ(Hardware::commandRunner().run("killall", {"syslogd"}, 5000).exitCode, 0);
    EXPECT_TRUE(Hardware::commandRunner().run("syslogd", {"-L", "-R", "10.0.0.9"}, 5000).succeeded());
    EXPECT_TRUE(Hardware::commandRunner().run("syslogd", {}, 5000).succeeded());
}

TEST_F(ColdStartTest, ARebootEndsTheProgramWithItsCode)
{
    std::vector<int> ends;
    unit.setProgramEnd([&](int code) { ends.push_back(code); });
    Hardware::CoprocessorTransport &transport = Hardware::coprocessorTransport();
    ASSERT_EQ(transport.scan(), 1);
    ASSERT_TRUE(transport.open(1));
    EXPECT_EQ(exchange(transport, coprocessorPacket(27, 9)), coprocessorPacket(1, 9)) << "the reset is answered first";
    EXPECT_EQ(Hardware::commandRunner().execute("reboot", {}), 0);
    EXPECT_EQ(Hardware::commandRunner().execute("/sbin/shutdown", {"-h", "now"}), 0);
    EXPECT_EQ(ends, (std::vector<int>{Unit::RebootExitCode, Unit::RebootExitCode, Unit::ShutdownExitCode}));
}

// The program's own end: the process goes with the code and leaves what it asked for in the root.
TEST(SimulatedUnitEnd, TheProgramEndsWithItsCodeAndLeavesThePowerRequest)
{
    // Forked where it stands, so that the child's unit has the parent's root.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const auto &[code, request] : {std::pair<int, QByteArray>{Unit::RebootExitCode, "reboot\n"},
                                        std::pair<int, QByteArray>{Unit::ShutdownExitCode, "shutdown\n"}}) {
        SCOPED_TRACE(code);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString root = folder.path();
        EXPECT_EXIT(
            {
                UnitOptions options;
                options.root = root;
                Unit unit(options);
                unit.endProgram(code);
            },
            ::testing::ExitedWithCode(code), "");
        QFile file(root + QLatin1String(Unit::PowerRequestFile));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), request);
    }
}

TEST_F(ColdStartTest, APartitionKeepsItsFilesAcrossBoots)
{
    ASSERT_EQ(Hardware::systemMounts().mount("/dev/sda2", "/data", "ext4", 0, nullptr), 0);
    ASSERT_TRUE(testing_support::writeFileBytes(Hardware::storageRoots().path("/data/.config/kept"), "1"));
    Unit again(options(folder.path()));
    EXPECT_EQ(again.mounts().mountedDevice("/data"), QString()) << "a new boot mounts nothing";
    ASSERT_EQ(again.mounts().mount("/dev/sda2", "/data", "ext4", 0, nullptr), 0);
    EXPECT_EQ(testing_support::readFileBytes(again.path("/data/.config/kept")), "1");
}

// The crash reporter, started after the application's end without a reboot, reads the files on
// the partitions the application mounted.
TEST_F(ColdStartTest, AProgramOfTheSameBootFindsThePartitionsMounted)
{
    ASSERT_EQ(Hardware::systemMounts().mount("/dev/sda2", "/data", "ext4", 0, nullptr), 0);
    ASSERT_TRUE(testing_support::writeFileBytes(Hardware::storageRoots().path("/data/.config/kept"), "1"));
    EnvironmentGuard product("CORVANE_SIMULATED_UNIT");
    EnvironmentGuard root("CORVANE_SIMULATED_ROOT");
    qputenv("CORVANE_SIMULATED_UNIT", "7");
    qputenv("CORVANE_SIMULATED_ROOT", folder.path().toUtf8());
    Hardware::ScopedUnitSeams restore(unit.seams());
    ASSERT_EQ(installSimulatedUnitFromEnvironment(nullptr, Start::SameBoot), Selection::Installed);
    Unit *later = installedSimulatedUnit();
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->mounts().mountedDevice("/data"), QString("/dev/sda2"));
    EXPECT_EQ(testing_support::readFileBytes(later->path("/data/.config/kept")), "1");
}

// The unit's uptime counts from its boot, the cold start, not from the host's: every program of
// that boot (the crash reporter after the application) counts from the same instant, and the next
// boot from its own.
TEST_F(ColdStartTest, TheUptimeCountsFromTheUnitsBoot)
{
    const uint64_t boot = unit.bootInstantMs();
    EXPECT_GT(boot, 0u);
    EXPECT_LE(boot, monotonicMs());
    EXPECT_EQ(testing_support::readFileBytes(unit.path("/run/boot-instant")).trimmed(),
              QByteArray::number(qulonglong(boot)));

    EnvironmentGuard product("CORVANE_SIMULATED_UNIT");
    EnvironmentGuard root("CORVANE_SIMULATED_ROOT");
    qputenv("CORVANE_SIMULATED_UNIT", "7");
    qputenv("CORVANE_SIMULATED_ROOT", folder.path().toUtf8());
    Hardware::ScopedUnitSeams restore(unit.seams());
    // A boot instant as a program of the same boot, a while after the boot, finds it.
    ASSERT_TRUE(testing_support::writeFileBytes(unit.path("/run/boot-instant"),
                                                QByteArray::number(qulonglong(boot - 60000)) + "\n"));
    ASSERT_EQ(installSimulatedUnitFromEnvironment(nullptr, Start::SameBoot), Selection::Installed);
    EXPECT_EQ(installedSimulatedUnit()->bootInstantMs(), boot - 60000);
    EXPECT_GE(uptimeMs(), 60000u);
    EXPECT_LT(uptimeMs(), monotonicMs()) << "not the host's";
    // A file that names no instant, or one after now, leaves the program's own start.
    for (const QByteArray &kept : {QByteArray("soon\n"), QByteArray::number(qulonglong(monotonicMs() + 3600000))}) {
        ASSERT_TRUE(testing_support::writeFileBytes(unit.path("/run/boot-instant"), kept));
        Unit later{UnitOptions{7, folder.path(), false, {}, {}, {}}};
        EXPECT_GE(later.bootInstantMs(), boot) << kept.constData();
        EXPECT_LE(later.bootInstantMs(), monotonicMs()) << kept.constData();
    }
    // The next boot counts from its own start.
    ASSERT_EQ(installSimulatedUnitFromEnvironment(nullptr, Start::Boot), Selection::Installed);
    EXPECT_GE(installedSimulatedUnit()->bootInstantMs(), boot);
    setBootInstantMs(0);
}

// A USB stick as the drive watcher and the hardware layer's USB mount meet it: listed as a USB
// disk, mounted as vfat on the unit's "/usb", not mounted while it is pulled out, its files kept
// when it is plugged again.
TEST_F(ColdStartTest, AUsbStickIsListedAndMountsOnTheUnitsUsbFolder)
{
    for (const char *refused : {"sda1", "sdb", "sdb0", "sdb16", "hdb1", "sdb1/../sda1", ""})
        EXPECT_FALSE(unit.plugUsbDrive(QString::fromLatin1(refused))) << refused;
    ASSERT_TRUE(unit.plugUsbDrive(QStringLiteral("sdb1")));
    ASSERT_TRUE(testing_support::writeFileBytes(unit.mounts().devicePath("/dev/sdb1") + "/show.ldx", "pack"));

    DiskNotification::Roots roots;
    roots.devices = unit.path("/dev");
    roots.sysBlock = unit.path("/sys/block");
    DiskNotification::start(true, roots);
    EXPECT_EQ(DiskNotification::diskCount(), 1) << "the solid-state disk is no USB disk";
    EXPECT_EQ(DiskNotification::diskAt(0), QStringLiteral("sdb1"));
    DiskNotification::stop();

    Hardware::UsbDriveMount usb;
    int error = 0;
    ASSERT_TRUE(usb.mount(QStringLiteral("/dev/sdb1"), &error)) << std::strerror(error);
    EXPECT_EQ(testing_support::readFileBytes(unit.path("/usb/show.ldx")), "pack");
    ASSERT_TRUE(usb.unmount());
    EXPECT_FALSE(QFileInfo::exists(unit.path("/usb/show.ldx")));

    unit.unplugUsbDrive(QStringLiteral("sdb1"));
    EXPECT_FALSE(QFileInfo::exists(unit.path("/dev/sdb1")));
    EXPECT_FALSE(usb.mount(QStringLiteral("/dev/sdb1"), &error)) << "a pulled stick cannot be mounted";
    EXPECT_EQ(error, ENOENT);
    ASSERT_TRUE(unit.plugUsbDrive(QStringLiteral("sdb1")));
    ASSERT_TRUE(usb.mount(QStringLiteral("/dev/sdb1"), &error)) << std::strerror(error);
    EXPECT_EQ(testing_support::readFileBytes(unit.path("/usb/show.ldx")), "pack") << "the stick keeps its files";
    ASSERT_TRUE(usb.unmount());

    // A stick that is not vfat (here: formatted ext4) is refused with the system's reason.
    ASSERT_TRUE(unit.mounts().format("/dev/sdb1", "ext4"));
    EXPECT_FALSE(usb.mount(QStringLiteral("/dev/sdb1"), &error));
    EXPECT_EQ(error, EINVAL);
}

TEST(SimulatedUnitSelection, TheEnvironmentPlugsAUsbStick)
{
    EnvironmentGuard product("CORVANE_SIMULATED_UNIT");
    EnvironmentGuard root("CORVANE_SIMULATED_ROOT");
    EnvironmentGuard drive("CORVANE_SIMULATED_USB_DRIVE");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    qputenv("CORVANE_SIMULATED_UNIT", "7");
    qputenv("CORVANE_SIMULATED_ROOT", folder.path().toUtf8());
    qputenv("CORVANE_SIMULATED_USB_DRIVE", "sda1");
    QString message;
    EXPECT_EQ(installSimulatedUnitFromEnvironment(&message), Selection::Invalid);
    EXPECT_EQ(message,
              QStringLiteral("CORVANE_SIMULATED_USB_DRIVE: \"sda1\" is no USB drive's partition (sdb1 to sdz15)"));
    qputenv("CORVANE_SIMULATED_USB_DRIVE", "sdc2");
    Hardware::ScopedUnitSeams restore(Hardware::UnitSeams::real());
    ASSERT_EQ(installSimulatedUnitFromEnvironment(), Selection::Installed);
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("dev/sdc2")));
    EXPECT_TRUE(installedSimulatedUnit()->mounts().hasDevice("/dev/sdc2"));
}

TEST(SimulatedUnitDescriptors, EveryCommitReplacesTheDescriptorFile)
{
    QTemporaryDir folder;
    UnitOptions options;
    options.root = folder.filePath(QStringLiteral("unit"));
    options.descriptorFile = folder.filePath(QStringLiteral("descriptors.txt"));
    Unit unit(options);
    EXPECT_FALSE(QFileInfo::exists(options.descriptorFile)) << "nothing before the first commit";
    // One fixture at (80, 0), 16 x 16, port 0x201, card 2B:01:00, on output 0; then none.
    const uint8_t descriptor[16] = {
        0x00, 0x40, 0x00, 0x01, // 16 x 16, no turn, last of its card
        0x00, 0x86, 0xC2, 0x00, // x - 2048 = -1968, y - 2048 = -2048
        0x08, 0x80, 0x00, 0x18, // port bits 3-0 = 1, gains 2048
        0x20, 0x00, 0x01, 0x2B, // card 2B:01:00, port bits 11-4 = 0x20
    };
    const uint8_t output[8] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00};
    std::vector<uint8_t> outputs(PanelDescriptorDecoder::OutputTableBytes, 0);
    std::copy(output, output + 8, outputs.begin());
    for (size_t t = 1; t < size_t(PanelDescriptorDecoder::Outputs); ++t)
        outputs[8 * t + 3] = 1; // start 1, no pixels
    unit.board().dma().write(PanelDescriptorDecoder::Base, descriptor, sizeof descriptor);
    unit.board().dma().write(PanelDescriptorDecoder::Base + PanelDescriptorDecoder::OutputTableOffset, outputs.data(),
                             outputs.size());
    const auto control = unit.board().blockAt<RegisterBlock>(0, 0);
    // The file is written on the writer's thread: the wait only bounds a hang.
    const auto fileOnceItHolds = [&](const QByteArray &expected) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        QByteArray bytes = testing_support::readFileBytes(options.descriptorFile);
        while (bytes != expected && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            bytes = testing_support::readFileBytes(options.descriptorFile);
        }
        return bytes;
    };
    control->write(0x7C, 1);
    EXPECT_EQ(fileOnceItHolds("tables 1 fixtures 1 problems 0\n"
                              "descriptor 0 2b0100 80 0 16 16 0 201\n"),
              "tables 1 fixtures 1 problems 0\n"
              "descriptor 0 2b0100 80 0 16 16 0 201\n");
    control->write(0x7C, 0);
    EXPECT_EQ(fileOnceItHolds("tables 2 fixtures 0 problems 0\n"), "tables 2 fixtures 0 problems 0\n");
}

TEST(SimulatedOrlen, IsTheSecondProductWithItsBrisalCard)
{
    QTemporaryDir folder;
    UnitOptions options;
    options.productType = 9;
    options.root = folder.path();
    Unit unit(options);
    EXPECT_EQ(unit.board().profile().pciDevice, 0xE305);
    EXPECT_EQ(unit.coprocessor().eeprom(2, 1), std::vector<uint8_t>{0xFB});
    EXPECT_TRUE(QFileInfo::exists(unit.path("/usr/local/zentavo/fpga/nerin_brisal.fpga")));
    EXPECT_TRUE(unit.deviceNode().isPresent()) << "a warm start";

    // The card's ID, and its switch held in reset until the reset expander drives its pin.
    Hardware::CoprocessorTransport &transport = unit.coprocessor();
    ASSERT_EQ(transport.scan(), 1);
    ASSERT_TRUE(transport.open(1));
    EXPECT_EQ(exchange(transport, coprocessorPacket(6, 1, bytes({1, 0x26, 1, 1, 0}))),
              coprocessorPacket(7, 1, bytes({0, 0x09})));
    EXPECT_TRUE(unit.trunkSwitch().isInReset());
    exchange(transport, coprocessorPacket(6, 2, bytes({1, 0x24, 2, 0, 0x01, 0x00})));
    exchange(transport, coprocessorPacket(6, 3, bytes({1, 0x24, 2, 0, 0x03, 0x00})));
    EXPECT_TRUE(unit.trunkSwitch().isInReset());
    exchange(transport, coprocessorPacket(6, 4, bytes({1, 0x24, 2, 0, 0x01, 0x80})));
    EXPECT_FALSE(unit.trunkSwitch().isInReset());
    EXPECT_EQ(unit.trunkSwitch().smiRead(0, 3) >> 4, 0xA1);
}

} // namespace

namespace {

void writeControl(const Unit &unit, const char *name, const char *value)
{
    QFile file(unit.path(QString("/run/kinetis_gpios/") + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(value);
}

// A build-identification section at offset of a chip's flash.
void writeBuildIdent(std::vector<uint8_t> &flash, size_t offset, uint8_t major, uint8_t minor, uint8_t build)
{
    const std::pair<size_t, uint32_t> magics[] = {{0, 0x00FFAA55},   {4, 0x55AAFF00},   {136, 0x55AAFF00},
                                                  {140, 0x00FFAA55}, {148, 0xA55A0FF0}, {152, 0x0FF0A55A}};
    for (const auto &magic : magics)
        for (size_t i = 0; i < 4; ++i)
            flash[offset + magic.first + i] = uint8_t(magic.second >> (8 * i));
    flash[offset + 144] = major;
    flash[offset + 145] = minor;
    flash[offset + 146] = build;
}

} // namespace

TEST(SimulatedMicrocontrollers, RunWhatTheirFlashHolds)
{
    QTemporaryDir root;
    UnitOptions options;
    options.root = root.path();
    Unit unit(options);
    Hardware::CoprocessorTransport &usb = *unit.seams().coprocessor;
    ASSERT_EQ(usb.scan(), 1);
    EXPECT_EQ(testing_support::readFileBytes(unit.path("/run/kinetis_gpios/k66_init_config_0")), "0");

    // Held in reset the K66 leaves the bus; released with an erased flash it stays away.
    writeControl(unit, "trevok_reset", "1");
    EXPECT_EQ(usb.scan(), 0);
    writeControl(unit, "trevok_reset", "0");
    EXPECT_EQ(usb.scan(), 0);
    // With an image in flash it comes back with that image's version.
    writeControl(unit, "trevok_reset", "1");
    EXPECT_EQ(usb.scan(), 0);
    writeBuildIdent(unit.swdNode().chip(0).flash(), 0x410, 3, 1, 0x85);
    writeControl(unit, "trevok_reset", "0");
    ASSERT_EQ(usb.scan(), 1);
    ASSERT_TRUE(usb.open(Hardware::CoprocessorTransport::ConfigurationValue));
    EXPECT_EQ(exchange(usb, coprocessorPacket(31, 0)).mid(9 + 2, 3), bytes({3, 1, 0x85}));

    // The KE04 answers its version query from its flash in the same way.
    writeControl(unit, "hdmi_kinetis_reset", "1");
    unit.swdNode().refreshLines();
    EXPECT_EQ(unit.hdmiController().answer(), "");
    writeBuildIdent(unit.swdNode().chip(1).flash(), 0x100, 1, 6, 0x82);
    writeControl(unit, "hdmi_kinetis_reset", "0");
    unit.swdNode().refreshLines();
    EXPECT_EQ(unit.hdmiController().answer(), "1.6.2.BETA\n");
}
