// The board services over scripted controllers: the watchdog's time-outs as the coprocessor
// receives them, the sensor polls and their conversions, the LED words, the identity, reboot and
// the clock, the system partition's unmount and the storage sizes.

#include "hardware/BoardServices.h"
#include "FakeBoardControllers.h"
#include "RecordingSeams.h"
#include "hardware/BoardState.h"
#include "hardware/FpgaDevice.h"
#include "hardware/UnitSeams.h"
#include "nerin_pcie/uapi/nerin_pcie.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mman.h>

namespace {

using testing_support::FakeBoardControllers;
using testing_support::RecordingMounts;
using testing_support::RecordingRunner;

uint64_t manualNowMs = 0;
uint64_t manualClock()
{
    return manualNowMs;
}

class BoardServicesTest : public ::testing::Test
{
protected:
    BoardServicesTest() : installed(seams())
    {
        manualNowMs = 1000;
        Hardware::boardState().clockMs = manualClock;
    }
    Hardware::UnitSeams seams()
    {
        Hardware::UnitSeams s;
        s.commands = &runner;
        s.mounts = &mounts;
        s.roots = Hardware::StorageRoots(root.path());
        return s;
    }
    void writeUnitFile(const QString &unitPath, const QByteArray &content)
    {
        const QString path = root.path() + unitPath;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The bring-up's last step allows the polls.
    void finishBringUp() { Hardware::boardState().nextSensorReadMs = 0; }

    QTemporaryDir root;
    RecordingRunner runner;
    RecordingMounts mounts;
    FakeBoardControllers controllers;
    Hardware::ScopedUnitSeams installed;
};

TEST_F(BoardServicesTest, WatchdogTimeoutsNeverWrapRound)
{
    const struct
    {
        int seconds;
        uint16_t ms;
    } cases[] = {
        {-5, 0}, {0, 0}, {1, 1000}, {10, 10000}, {65, 65000}, {66, 65535}, {70, 65535}, {0x7FFFFFFF, 65535},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Hardware::watchdogRequestMs(c.seconds), c.ms) << c.seconds;

    // 70 s would have been 4.464 s, and 65.536 s off; both are the longest time-out now.
    Hardware::overrideWatchdogTimeout(70);
    Hardware::tickleWatchdog();
    Hardware::clearWatchdogTimeoutOverride();
    Hardware::tickleWatchdog();
    EXPECT_EQ(controllers.watchdogRequests, std::vector<uint16_t>({65535, 65535, 10000, 10000}));
    EXPECT_EQ(controllers.lastReplyTimeoutMs, 1000u);
}

TEST_F(BoardServicesTest, WatchdogOverrideWaitsWhileDisabled)
{
    Hardware::overrideWatchdogTimeout(0); // nothing
    EXPECT_TRUE(controllers.watchdogRequests.empty());
    Hardware::setWatchdogEnabled(false);
    Hardware::overrideWatchdogTimeout(30);
    Hardware::tickleWatchdog();
    Hardware::clearWatchdogTimeoutOverride();
    EXPECT_EQ(controllers.watchdogRequests, std::vector<uint16_t>({0})) << "only the switch-off is sent";
    Hardware::overrideWatchdogTimeout(30);
    Hardware::setWatchdogEnabled(true);
    Hardware::tickleWatchdog();
    EXPECT_EQ(controllers.watchdogRequests, std::vector<uint16_t>({0, 30000, 30000}));
}

TEST_F(BoardServicesTest, WatchdogFailuresAreLogged)
{
    controllers.watchdogAnswers = false;
    ::testing::internal::CaptureStderr();
    Hardware::setWatchdogEnabled(true);
    Hardware::overrideWatchdogTimeout(20);
    Hardware::clearWatchdogTimeoutOverride();
    Hardware::tickleWatchdog();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Failed to enable watchdog\nFailed to override watchdog timeout\n"
              "Failed to clear watchdog timeout override\nFailed to tickle watchdog\n");
}

TEST_F(BoardServicesTest, NoSensorPollBeforeTheBringUpHasFinished)
{
    controllers.sensors.fill(0x11);
    writeUnitFile("/sys/class/hwmon/hwmon0/temp1_input", "45500\n");
    // The coprocessor's and the hwmon sensors; the I/O card answers its own.
    for (int sensor = 0; sensor < 10; ++sensor)
        EXPECT_EQ(Hardware::temperature(sensor).eighths, 0) << sensor;
    EXPECT_EQ(Hardware::fanSpeed(0).rpm, 0);
    EXPECT_EQ(Hardware::overtempState(), 0);
    EXPECT_EQ(controllers.sensorRequests, 0);
}

TEST_F(BoardServicesTest, SensorsPolledAtMostEvery100Ms)
{
    finishBringUp();
    for (int sensor = 0; sensor < 16; ++sensor)
        Hardware::temperature(sensor);
    EXPECT_EQ(controllers.sensorRequests, 1);
    manualNowMs += 99;
    Hardware::fanSpeed(1);
    EXPECT_EQ(controllers.sensorRequests, 1);
    manualNowMs += 1;
    Hardware::overtempState();
    EXPECT_EQ(controllers.sensorRequests, 2);
}

TEST_F(BoardServicesTest, SensorConversions)
{
    finishBringUp();
    // sensors 0 to 3: -7, 101, 64, -9; state 2; fans 1000, 1001, 0.
    controllers.sensors = {0xF9, 0xFF, 0x65, 0x00, 0x40, 0x00, 0xF7, 0xFF, 2, 0xE8, 0x03, 0xE9, 0x03, 0x00, 0x00};
    writeUnitFile("/sys/class/hwmon/hwmon0/temp1_input", "45500\n");
    writeUnitFile("/sys/class/hwmon/hwmon1/temp1_input", QByteArray("47000\0garbage", 13));
    const struct
    {
        int sensor;
        int16_t eighths;
        bool valid;
    } cases[] = {
        {-1, 0, false},  {0, 0, false},   {1, 0, false},   {2, -3, true},  {3, 0, false},   {4, 0, false},
        {5, -2, true},   {6, 32, true},   {7, 50, true},   {8, 364, true}, {9, 376, true},  {10, 320, true},
        {11, 328, true}, {12, 240, true}, {13, 248, true}, {14, 0, false}, {15, 264, true}, {16, 0, false},
    };
    for (const auto &c : cases) {
        const Hardware::TemperatureReading reading = Hardware::temperature(c.sensor);
        EXPECT_EQ(reading.valid, c.valid) << c.sensor;
        EXPECT_EQ(reading.eighths, c.eighths) << c.sensor;
    }
    EXPECT_EQ(Hardware::overtempState(), 2);
    EXPECT_EQ(Hardware::fanSpeed(0).rpm, 1000);
    EXPECT_FALSE(Hardware::fanRunning(0).running) << "exactly 1000 is not running";
    EXPECT_TRUE(Hardware::fanRunning(0).valid);
    EXPECT_TRUE(Hardware::fanRunning(1).running);
    EXPECT_FALSE(Hardware::fanRunning(2).running);
    EXPECT_FALSE(Hardware::fanSpeed(3).valid);
    EXPECT_FALSE(Hardware::fanRunning(-1).valid);

    // A failed poll keeps the block; a state byte outside 1 to 3 reads as safe.
    controllers.sensorsAnswer = false;
    manualNowMs += 100;
    EXPECT_EQ(Hardware::temperature(2).eighths, -3);
    controllers.sensorsAnswer = true;
    controllers.sensors[8] = 4;
    manualNowMs += 100;
    EXPECT_EQ(Hardware::overtempState(), 0);
}

TEST_F(BoardServicesTest, HwmonFiles)
{
    const struct
    {
        QByteArray content;
        int eighths;
    } cases[] = {
        {"45500\n", 364}, {"-1000", -8}, {"124", 0}, {"", 0}, {"warm", 0}, {QByteArray("\0 12", 4), 0},
    };
    for (const auto &c : cases) {
        writeUnitFile("/hwmon", c.content);
        EXPECT_EQ(Hardware::readHwmonTemperature(root.path() + "/hwmon"), c.eighths) << c.content.toStdString();
    }
    EXPECT_EQ(Hardware::readHwmonTemperature(root.path() + "/missing"), 0);
}

TEST_F(BoardServicesTest, LedWordsAndTheBlinkingBit)
{
    const struct
    {
        uint32_t flags;
        uint8_t byte;
    } cases[] = {
        {0x000, 0x00}, {0x001, 0x01}, {0x002, 0x02}, {0x004, 0x00}, {0x008, 0x04}, {0x010, 0x08},
        {0x020, 0x10}, {0x040, 0x00}, {0x080, 0x40}, {0x100, 0x80}, {0x1FF, 0xDF}, {0xE00, 0x00},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Hardware::ledFlagsToCoprocessor(c.flags), c.byte) << c.flags;

    using Led = FakeBoardControllers::LedRequest;
    Hardware::setLeds(0x003, 0x000); // toggle false: bit 0 moves to the second word
    Hardware::setLeds(0x003, 0x000); // toggle true: bit 0 stays
    Hardware::setLeds(0x003, 0x000);
    Hardware::setLeds(0x002, 0x100); // bit 0 clear: set in the second word
    EXPECT_EQ(controllers.ledRequests,
              std::vector<Led>({{0x02, 0x01, 0}, {0x03, 0x00, 0}, {0x02, 0x01, 0}, {0x02, 0x81, 0}}));
}

TEST_F(BoardServicesTest, IdentityAsTheBringUpLeftIt)
{
    Hardware::BoardState &state = Hardware::boardState();
    EXPECT_EQ(Hardware::bootSource(), 100);
    EXPECT_EQ(Hardware::bootReason(), 100);
    EXPECT_EQ(Hardware::serialNumber(), "");
    std::memcpy(state.manufacturing.serialNumber.data(), "VR-0042\0junk", 12);
    state.manufacturing.productType = 9;
    state.manufacturing.firstMac = {2, 0, 0, 0, 0, 1};
    state.manufacturing.secondMac = {2, 0, 0, 0, 0, 2};
    state.manufacturing.macTable[7] = {2, 0, 0, 0, 0, 9};
    EXPECT_EQ(Hardware::serialNumber(), "VR-0042");
    std::memcpy(state.manufacturing.serialNumber.data(), "OTHER", 6);
    EXPECT_EQ(Hardware::serialNumber(), "VR-0042") << "kept once not empty";
    EXPECT_EQ(Hardware::productType(), 9);
    EXPECT_EQ(Hardware::managementMacAddresses()[1], MacAddress({2, 0, 0, 0, 0, 2}));
    EXPECT_EQ(Hardware::macAddresses()[7], MacAddress({2, 0, 0, 0, 0, 9}));
    EXPECT_EQ(Hardware::videoPipelineId(), 2);

    std::memset(state.manufacturing.serialNumber.data(), 'A', 30);
    state.serialNumberText.clear();
    EXPECT_EQ(Hardware::serialNumber(), QString(30, 'A')) << "a full field has no NUL";

    controllers.dipSwitches = 0x5A;
    EXPECT_TRUE(Hardware::readDipSwitches());
    controllers.dipSwitches = 0x01;
    controllers.dipSwitchesAnswer = false;
    EXPECT_FALSE(Hardware::readDipSwitches());
    EXPECT_EQ(Hardware::dipSwitches(), 0x5A);

    uint8_t type = 0, variant = 0, revision = 0;
    Hardware::ioCardInfo(type, variant, revision);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(variant, 1);
    EXPECT_EQ(revision, 2);
    uint8_t version[4] = {};
    Hardware::phyFirmwareVersion(version);
    EXPECT_EQ(version[2], 5);
}

// Preparing for switching off unmounts the system partition, then switches the watchdog off; a
// failed unmount is logged and the watchdog still goes off.
TEST_F(BoardServicesTest, PrepareShutdownUnmountsThenSwitchesTheWatchdogOff)
{
    Hardware::setWatchdogEnabled(true);
    ::testing::internal::CaptureStderr();
    mounts.unmountErrors["/data"] = EBUSY;
    Hardware::prepareShutdown();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string("Failed to unmount system partition: 16 (") + std::strerror(EBUSY) + ")\n");
    EXPECT_EQ(mounts.lines, QStringList({"umount /data"}));
    EXPECT_EQ(controllers.watchdogRequests, std::vector<uint16_t>({10000, 0}));
    Hardware::tickleWatchdog();
    EXPECT_EQ(controllers.watchdogRequests, std::vector<uint16_t>({10000, 0})) << "off stays off";
}

// A reboot after the shutdown had unmounted the system partition (the switch-off page's Reboot)
// finds nothing mounted: that is no failure, and the board is reset.
TEST_F(BoardServicesTest, RebootAfterPrepareShutdownReportsNoUnmountFailure)
{
    ::testing::internal::CaptureStderr();
    Hardware::prepareShutdown();
    mounts.unmountErrors["/data"] = EINVAL;
    EXPECT_TRUE(Hardware::reboot());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string());
    EXPECT_EQ(mounts.lines, QStringList({"umount /data", "umount /data"}));
    EXPECT_EQ(controllers.calls.filter(QStringLiteral("resetBoard")), QStringList({"resetBoard 1000"}));
}

TEST_F(BoardServicesTest, RebootShutdownAndClock)
{
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(Hardware::reboot());
    controllers.resetAnswers = false;
    mounts.unmountErrors["/data"] = EBUSY;
    EXPECT_FALSE(Hardware::reboot());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string("Failed to unmount system partition: 16 (") + std::strerror(EBUSY) + ")\n");
    EXPECT_EQ(mounts.lines, QStringList({"umount /data", "umount /data"}));
    Hardware::shutdownHardware();
    EXPECT_EQ(controllers.calls,
              QStringList({"resetBoard 1000", "resetBoard 1000", "stopCommsThread", "holdIoCardInReset"}));

    const QDateTime time(QDate(2026, 3, 7), QTime(9, 5, 4));
    EXPECT_TRUE(Hardware::setDateTime(time));
    EXPECT_EQ(runner.lines, QStringList({"/bin/date 030709052026.04", "/sbin/hwclock -wu"}));
}

TEST_F(BoardServicesTest, ClockFailuresAreReported)
{
    const QDateTime time(QDate(2030, 12, 31), QTime(23, 59, 58));
    const struct
    {
        int failAt;
        int failCode;
        QStringList lines;
        const char *message;
    } cases[] = {
        {0, 1, {"/bin/date 123123592030.58"}, "Failed to set the system clock\n"},
        {0, Hardware::CommandRunner::NotStarted, {"/bin/date 123123592030.58"}, "Failed to set the system clock\n"},
        {1, 1, {"/bin/date 123123592030.58", "/sbin/hwclock -wu"}, "Failed to write the hardware clock\n"},
        {1,
         Hardware::CommandRunner::Crashed,
         {"/bin/date 123123592030.58", "/sbin/hwclock -wu"},
         "Failed to write the hardware clock\n"},
    };
    for (const auto &c : cases) {
        runner.lines.clear();
        runner.failAt = c.failAt;
        runner.failCode = c.failCode;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(Hardware::setDateTime(time)) << c.failAt << " " << c.failCode;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(runner.lines, c.lines);
    }
}

TEST_F(BoardServicesTest, StorageSizes)
{
    EXPECT_EQ(Hardware::usableSizeKiB(root.path() + "/missing"), 0xFFFFFFFFu);
    EXPECT_EQ(Hardware::availableSizeKiB(root.path() + "/missing"), 0xFFFFFFFFu);
    const uint64_t usable = Hardware::usableSizeKiB(root.path());
    const uint64_t available = Hardware::availableSizeKiB(root.path());
    EXPECT_GT(usable, 0u);
    EXPECT_LE(available, usable);
}

// An FPGA device that answers only the processor identification, with the bytes a test gives.
class CpuInfoDevice : public Hardware::FpgaDevice
{
public:
    int open(const char *, int) override { return answers ? 50 : (errno = ENOENT, -1); }
    int close(int) override { return 0; }
    int ioctl(int, unsigned long request, void *argument) override
    {
        if (request != NERIN_IOC_CPU_INFO)
            return errno = ENOTTY, -1;
        std::memcpy(argument, &cpu, sizeof(cpu));
        return 0;
    }
    void *mmap(void *, size_t, int, int, int, off_t) override { return MAP_FAILED; }
    int munmap(void *, size_t) override { return -1; }
    int poll(pollfd *, nfds_t, int) override { return -1; }

    nerin_cpu_info cpu{};
    bool answers = true;
};

TEST(BoardServicesComModule, FromTheProcessorIdentification)
{
    CpuInfoDevice device;
    Hardware::UnitSeams seams;
    seams.fpga = &device;
    Hardware::ScopedUnitSeams installed(seams);
    const struct
    {
        nerin_cpu_info cpu;
        int type;
        const char *message;
    } cases[] = {
        {{2, 22, 0}, 0, ""},
        {{2, 22, 48}, 1, ""},
        {{2, 23, 24}, 2, ""},
        {{2, 23, 0}, 3, "Warning: Unknown COM with IDs 2 23 0\n"},
        {{1, 22, 0}, 3, "Warning: Unknown COM with IDs 1 22 0\n"},
    };
    for (const auto &c : cases) {
        device.cpu = c.cpu;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Hardware::comModuleType(), c.type);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
    }
    device.answers = false;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Hardware::comModuleType(), 3);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error: failed to open fd /dev/nerin_pcie\nFailed to get COM information\n");
}

} // namespace
