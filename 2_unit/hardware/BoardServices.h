#pragma once
// The board services: the storage mounts and their sizes, the USB stick, the coprocessor
// watchdog, reboot and shutdown, the system clock, the board identity that the bring-up learnt,
// the temperature and fan sensors, and the front-panel LEDs. Most forward to the installed board
// controllers (BoardControllers.h) and keep their values in the board state (BoardState.h); none
// owns a thread. Meant for the main thread; the watchdog functions are also called by the
// application's software watchdog, the sensor functions by the status refresh (not locked).
//
// Mount points and programs go through the installed unit seams (UnitSeams.h), so a simulated
// unit keeps them under its root.

#include "hardware/BoardControllers.h"
#include "hardware/UsbDriveMount.h"
#include "os/net/MacAddress.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>

namespace Hardware {

// Storage.
// Flushes all output, syncs and unmounts "/data"; a failure is logged.
void unmountSystemPartition();
// The USB stick: mountUsbStorage and unmountUsbStorage (UsbDriveMount.h).
// statvfs of the path: (total - free + available) blocks and available blocks, in KiB;
// 0xFFFFFFFF when statvfs fails.
uint64_t usableSizeKiB(const QString &path);
uint64_t availableSizeKiB(const QString &path);

// Watchdog. The coprocessor takes its time-out in ms as 16 bits: a time-out is sent as seconds x
// 1000, at most 65,535 ms, so a long request never wraps round to a short one or to 0 (off).
void setWatchdogEnabled(bool enabled);
// 0 (and below) does nothing; with the watchdog disabled the override is stored, not sent.
void overrideWatchdogTimeout(int seconds);
void clearWatchdogTimeoutOverride();
void tickleWatchdog();
// The 16-bit request for a time-out of seconds: 0 for 0 and below, else seconds x 1000 up to
// 65,535.
uint16_t watchdogRequestMs(int seconds);

// Power and clock.
// Unmounts the system partition, then asks the coprocessor to reset the board (1000 ms).
bool reboot();
// Unmounts the system partition as above, then switches the watchdog off: the unit may then be
// switched off.
void prepareShutdown();
void shutdownHardware();
// Runs "/bin/date MMddhhmmyyyy.ss" and then "/sbin/hwclock -wu", each waited for at most
// SetDateTimeTimeoutMs (one still running then is killed). True only when both exited with 0; the
// hardware clock is not written when the system clock could not be set. The caller keeps the
// watchdog open for the waits.
constexpr int SetDateTimeTimeoutMs = 5000;
bool setDateTime(const QDateTime &dateTime);

// Identity, as the bring-up read it.
uint16_t productType();
QString serialNumber();
const std::array<MacAddress, 8> &macAddresses();
std::array<MacAddress, 2> managementMacAddresses();
uint8_t boardRevision();
// The firmware versions of the coprocessor (the main microcontroller) and of the HDMI
// microcontroller that the bring-up's firmware check found; all 0 before it ran.
McuVersion mainMcuVersion();
McuVersion hdmiMcuVersion();
int bootSource();
int bootReason();
// Asks the coprocessor (1000 ms) and stores the byte; a failure leaves the stored value.
bool readDipSwitches();
int dipSwitches();
int videoPipelineId();
// 0, 1 or 2 for the three known COM modules, 3 when unknown or the processor cannot be asked.
int comModuleType();
void ioCardInfo(uint8_t &boardType, uint8_t &variant, uint8_t &revision);
void phyFirmwareVersion(uint8_t (&version)[4]);

// Sensors: polled at most once per 100 ms, and not before the bring-up has finished.
struct TemperatureReading
{
    int16_t eighths = 0; // eighths of a degree Celsius
    bool valid = false;
};
struct FanSpeed
{
    uint16_t rpm = 0;
    bool valid = false;
};
struct FanRunning
{
    bool running = false;
    bool valid = false;
};
void updateSensors();
// The millidegrees in the file / 125; 0 when it does not open or hold a number.
int readHwmonTemperature(const QString &path);
// Sensors 0 to 15; any other number is never valid.
TemperatureReading temperature(int sensor);
int overtempState();
FanSpeed fanSpeed(int fan);
// Running above 1000.
FanRunning fanRunning(int fan);

// LEDs: 9-bit flag words; bit 0 of the first word blinks from call to call.
void setLeds(uint32_t firstFlags, uint32_t secondFlags);
uint8_t ledFlagsToCoprocessor(uint32_t flags);

} // namespace Hardware
