/*
 * Turns requests of the application into coprocessor messages, system calls and reads of the
 * shared board state. The watchdog functions first change the stored settings and then send a
 * time-out derived from them, so a later kick repeats the same value. Sensor getters call
 * updateSensors, which refreshes the cached block when the poll interval has passed, and then
 * decode their value from that cache; the I/O card's temperatures are asked from the controllers
 * directly. Shutdown and reboot both unmount the data partition before they touch the coprocessor.
 */
#include "hardware/BoardServices.h"

#include "hardware/BoardState.h"
#include "hardware/CommandRunner.h"
#include "hardware/FpgaCpuInfo.h"
#include "hardware/SystemMounts.h"
#include "hardware/UnitSeams.h"
#include "vortan_core/Log.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Hardware {

namespace {

constexpr uint32_t kReplyTimeoutMs = 1000;
constexpr uint64_t kSensorPollIntervalMs = 100;
constexpr uint64_t kStatvfsFailed = 0xFFFFFFFF;
constexpr int kFanRunningRpm = 1000;

// Joins two bytes, low one first, and reads them as signed: 0x90 0x01 gives 400, 0xF0 0xFF gives
// -16.
int16_t sensorWord(const SensorBlock &block, int offset)
{
    return static_cast<int16_t>(block[offset] | (block[offset + 1] << 8));
}

uint16_t fanWord(const SensorBlock &block, int fan)
{
    // The fan words follow the state byte at offset 8: offsets 9, 11 and 13, the last ending at
    // byte 14 of the 15. The caller checks the fan number.
    const int offset = 9 + 2 * fan;
    return static_cast<uint16_t>(block[offset] | (block[offset + 1] << 8));
}

constexpr int kTemperatureStateOffset = 8;

// The time-out in force: the override when one is set, else the default.
int watchdogSeconds()
{
    const BoardState &state = boardState();
    const int overrideSeconds = state.watchdogOverrideSeconds;
    // load() makes both branches int; int and SharedValue<int> convert into each other, so the
    // conditional would be ambiguous without it.
    return overrideSeconds ? overrideSeconds : state.watchdogDefaultSeconds.load();
}

bool sendWatchdog(uint16_t timeoutMs)
{
    return boardControllers().tickleWatchdog(timeoutMs, kReplyTimeoutMs);
}

TemperatureReading ioCardReading(const IoCardTemperature &temperature)
{
    if (!temperature.valid)
        return {};
    // Whole degrees to eighths: 45 becomes 360.
    return {static_cast<int16_t>(temperature.degrees * 8), true};
}

} // namespace

void unmountSystemPartition()
{
    // Order matters: stdio buffers go to the kernel first, then sync writes the kernel's data to
    // the disk, and only then is the partition unmounted.
    std::fflush(nullptr);
    ::sync();
    // EINVAL: nothing is mounted there any more (a reboot from the switch-off page, after the
    // shutdown unmounted it), which is what the unmount is for.
    if (systemMounts().unmount("/data") != 0 && errno != EINVAL) {
        // Saved before logging, which may itself change errno.
        const int error = errno;
        debugPrintf("Failed to unmount system partition: %d (%s)\n", error, std::strerror(error));
    }
}

uint64_t usableSizeKiB(const QString &path)
{
    struct statvfs info;
    if (::statvfs(path.toLocal8Bit().constData(), &info) != 0)
        return kStatvfsFailed;
    // Leaves out blocks reserved for privileged users: with 1000 blocks, 300 free, 250 available
    // and 4096-byte fragments, 950 x 4096 / 1024 = 3800 KiB. The cast keeps the arithmetic in 64
    // bits.
    return (uint64_t(info.f_blocks) - info.f_bfree + info.f_bavail) * info.f_frsize / 1024;
}

uint64_t availableSizeKiB(const QString &path)
{
    struct statvfs info;
    if (::statvfs(path.toLocal8Bit().constData(), &info) != 0)
        return kStatvfsFailed;
    return uint64_t(info.f_bavail) * info.f_frsize / 1024;
}

uint16_t watchdogRequestMs(int seconds)
{
    if (seconds <= 0)
        return 0;
    // 10 s gives 10000. 70 s gives 65535, where plain truncation to 16 bits would give 4464; the
    // 64-bit product cannot overflow for any int.
    return static_cast<uint16_t>(std::min<int64_t>(int64_t(seconds) * 1000, 65535));
}

void setWatchdogEnabled(bool enabled)
{
    // Stored before sending and kept if the send fails, so later kicks follow the new setting.
    boardState().watchdogEnabled = enabled;
    if (!sendWatchdog(enabled ? watchdogRequestMs(watchdogSeconds()) : 0))
        debugPrintf("Failed to enable watchdog\n");
}

void overrideWatchdogTimeout(int seconds)
{
    if (seconds <= 0)
        return;
    BoardState &state = boardState();
    state.watchdogOverrideSeconds = seconds;
    // Sent at once, so the new time-out does not wait for the next kick.
    if (state.watchdogEnabled && !sendWatchdog(watchdogRequestMs(seconds)))
        debugPrintf("Failed to override watchdog timeout\n");
}

void clearWatchdogTimeoutOverride()
{
    BoardState &state = boardState();
    state.watchdogOverrideSeconds = 0;
    if (state.watchdogEnabled && !sendWatchdog(watchdogRequestMs(state.watchdogDefaultSeconds)))
        debugPrintf("Failed to clear watchdog timeout override\n");
}

void tickleWatchdog()
{
    // Each kick carries the full time-out again, override included.
    if (boardState().watchdogEnabled && !sendWatchdog(watchdogRequestMs(watchdogSeconds())))
        debugPrintf("Failed to tickle watchdog\n");
}

bool reboot()
{
    unmountSystemPartition();
    return boardControllers().resetBoard(kReplyTimeoutMs);
}

void prepareShutdown()
{
    unmountSystemPartition();
    // Clears the enabled flag too, so kicks that still arrive from other threads send nothing and
    // cannot switch the watchdog back on.
    setWatchdogEnabled(false);
}

void shutdownHardware()
{
    boardControllers().stopCommsThread();
    boardControllers().holdIoCardInReset();
}

bool setDateTime(const QDateTime &dateTime)
{
    CommandRunner &commands = commandRunner();
    // 9 March 2024, 14:05:30 becomes "030914052024.30".
    const QString time = dateTime.toString(QStringLiteral("MMddhhmmyyyy.ss"));
    if (!commands.run(QStringLiteral("/bin/date"), {time}, SetDateTimeTimeoutMs).succeeded()) {
        debugPrintf("Failed to set the system clock\n");
        return false;
    }
    // Copies the system clock just set to the hardware clock, kept in UTC.
    if (!commands.run(QStringLiteral("/sbin/hwclock"), {QStringLiteral("-wu")}, SetDateTimeTimeoutMs).succeeded()) {
        debugPrintf("Failed to write the hardware clock\n");
        return false;
    }
    return true;
}

uint16_t productType()
{
    return boardState().manufacturing.productType;
}

QString serialNumber()
{
    std::lock_guard<std::mutex> lock(serialNumberMutex());
    BoardState &state = boardState();
    // An empty result is not kept: a call before the bring-up has filled the field decodes again
    // next time.
    if (state.serialNumberText.isEmpty()) {
        const std::array<char, 30> &field = state.manufacturing.serialNumber;
        // Without a NUL the search ends at the field's end, so all 30 characters are taken and
        // nothing beyond is read.
        const auto end = std::find(field.begin(), field.end(), '\0');
        state.serialNumberText = QString::fromLocal8Bit(field.data(), int(end - field.begin()));
    }
    return state.serialNumberText;
}

const std::array<MacAddress, 8> &macAddresses()
{
    return boardState().manufacturing.macTable;
}

std::array<MacAddress, 2> managementMacAddresses()
{
    const ManufacturingSettings &settings = boardState().manufacturing;
    return {settings.firstMac, settings.secondMac};
}

uint8_t boardRevision()
{
    return boardState().boardRevision;
}

McuVersion mainMcuVersion()
{
    return boardControllers().mainMcuVersion();
}

McuVersion hdmiMcuVersion()
{
    return boardControllers().hdmiMcuVersion();
}

int bootSource()
{
    return boardState().bootSource;
}

int bootReason()
{
    return boardState().bootReason;
}

bool readDipSwitches()
{
    uint8_t switches = 0;
    if (!boardControllers().requestDipSwitches(switches, kReplyTimeoutMs))
        return false;
    boardState().dipSwitches = switches;
    return true;
}

int dipSwitches()
{
    return boardState().dipSwitches;
}

int videoPipelineId()
{
    return 2;
}

int comModuleType()
{
    FpgaCpuInfo info{0xFF, 0xFF, 0xFF};
    if (!readFpgaCpuInfo(info)) {
        debugPrintf("Failed to get COM information\n");
        return 3;
    }
    if (info.vendor == 2) {
        if (info.matches(22, 0))
            return 0;
        if (info.matches(22, 48))
            return 1;
        if (info.matches(23, 24))
            return 2;
    }
    debugPrintf("Warning: Unknown COM with IDs %d %d %d\n", info.vendor, info.family, info.model);
    return 3;
}

void ioCardInfo(uint8_t &boardType, uint8_t &variant, uint8_t &revision)
{
    BoardControllers &controllers = boardControllers();
    boardType = controllers.ioCardType();
    variant = controllers.ioCardVariant();
    revision = controllers.ioCardRevision();
}

void phyFirmwareVersion(uint8_t (&version)[4])
{
    boardControllers().phyFirmwareVersion(version);
}

void updateSensors()
{
    BoardState &state = boardState();
    const uint64_t now = state.clockMs();
    // nextSensorReadMs starts at the largest value, which holds back every poll until the bring-up
    // lowers it.
    if (now < state.nextSensorReadMs)
        return;
    SensorBlock block{};
    // Read into a local block, so a failed request leaves the previous readings in place.
    if (boardControllers().requestSensors(block, kReplyTimeoutMs))
        state.sensors = block;
    const StorageRoots &roots = storageRoots();
    state.hwmonTemperatures[0] = readHwmonTemperature(roots.path("/sys/class/hwmon/hwmon0/temp1_input"));
    state.hwmonTemperatures[1] = readHwmonTemperature(roots.path("/sys/class/hwmon/hwmon1/temp1_input"));
    // Counted from the start of this poll: one begun at 5000 ms allows the next from 5100 ms.
    state.nextSensorReadMs = now + kSensorPollIntervalMs;
}

int readHwmonTemperature(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    QByteArray text = file.readAll();
    const int nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    bool converted = false;
    const int milliDegrees = text.trimmed().toInt(&converted, 10);
    // A thousandth divided by 125 is an eighth: 45500 gives 364, which is 45.5 degrees.
    return converted ? milliDegrees / 125 : 0;
}

TemperatureReading temperature(int sensor)
{
    updateSensors();
    const BoardState &state = boardState();
    // The coprocessor's words are finer than eighths, hence the divisions: a raw 400 for sensor 2
    // gives 200, or 25 degrees. Numbers without a case come back invalid.
    switch (sensor) {
    case 2:
        return {static_cast<int16_t>(sensorWord(state.sensors, 0) / 2), true};
    case 7:
        return {static_cast<int16_t>(sensorWord(state.sensors, 2) / 2), true};
    case 6:
        return {static_cast<int16_t>(sensorWord(state.sensors, 4) / 2), true};
    case 5:
        return {static_cast<int16_t>(sensorWord(state.sensors, 6) / 4), true};
    case 8:
        return {static_cast<int16_t>(state.hwmonTemperatures[0]), true};
    case 9:
        return {static_cast<int16_t>(state.hwmonTemperatures[1]), true};
    case 10:
    case 11:
        return ioCardReading(boardControllers().phyTemperature(sensor - 10));
    case 12:
    case 13:
    case 14:
    case 15:
        return ioCardReading(boardControllers().sfpTemperature(sensor - 12));
    default:
        return {};
    }
}

int overtempState()
{
    updateSensors();
    const uint8_t value = boardState().sensors[kTemperatureStateOffset];
    // Only states 1 to 3 are passed on; any other byte reads as 0.
    return value >= 1 && value <= 3 ? value : 0;
}

FanSpeed fanSpeed(int fan)
{
    updateSensors();
    if (fan < 0 || fan > 2)
        return {};
    return {fanWord(boardState().sensors, fan), true};
}

FanRunning fanRunning(int fan)
{
    const FanSpeed speed = fanSpeed(fan);
    // Exactly 1000 does not count as running.
    return {speed.valid && speed.rpm > kFanRunningRpm, speed.valid};
}

void setLeds(uint32_t firstFlags, uint32_t secondFlags)
{
    BoardState &state = boardState();
    // The first word sets LEDs, the second clears them. With bit 0 requested, a false toggle moves
    // it to the clear word and a true one leaves it set, so from start-up the calls alternate off,
    // on, off.
    if (firstFlags & 1) {
        if (!state.ledBlinkToggle) {
            firstFlags &= ~1u;
            secondFlags |= 1;
        }
        state.ledBlinkToggle = !state.ledBlinkToggle;
    } else {
        secondFlags |= 1;
    }
    boardControllers().setLeds(ledFlagsToCoprocessor(firstFlags), ledFlagsToCoprocessor(secondFlags), 0,
                               kReplyTimeoutMs);
}

uint8_t ledFlagsToCoprocessor(uint32_t flags)
{
    // Word bit -> byte bit; bits 2 and 6 of the word have no LED, bit 5 of the byte stays 0.
    static constexpr struct
    {
        int from;
        int to;
    } map[] = {{0, 0}, {1, 1}, {3, 2}, {4, 3}, {5, 4}, {7, 6}, {8, 7}};
    uint8_t byte = 0;
    // Flags 0x1A0 (bits 5, 7 and 8) become bits 4, 6 and 7, which is 0xD0.
    for (const auto &bit : map) {
        if (flags & (1u << bit.from))
            byte |= uint8_t(1u << bit.to);
    }
    return byte;
}

} // namespace Hardware
