#pragma once
// The display texts of the board's status values that notifications and status pages show: boot
// sources and reasons, hardware initialisation failure flags, fan health, over-temperature states,
// switch states and storage sizes. Pure functions; any thread.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <utility>
#include <vector>

namespace Hardware {

// Why the board last started, as the coprocessor reports it.
enum class BootReason : quint32 {
    PowerUp = 0,
    McuWatchdog = 1,
    McuReset = 2,
    FrontPanelReset = 3,
    FrontPanelResetHard = 4,
    Brownout = 5,
    FrontPanelResetHeld = 6,
    CpuReset = 10,
    McuPowerError = 11,
    Overtemp = 12,
    CpuWatchdog = 13,
};

// Where the board booted from.
enum class BootSource : quint32 {
    SdCard = 0,
    Network = 1,
    Flash1 = 2,
    Flash2 = 3,
    Usb = 4,
    Ssd = 5,
};

// The failure flags of the hardware bring-up; a mask of them is 0 when everything came up.
namespace InitResult {
constexpr quint32 Pic = 0x1;
constexpr quint32 PersistentStorage = 0x2;
constexpr quint32 MainFpga = 0x4;
constexpr quint32 DviIoCard = 0x8;
constexpr quint32 SdiIoCard = 0x10;
constexpr quint32 DmxIoCard = 0x20;
constexpr quint32 EthernetIoCard = 0x40;
constexpr quint32 UserStorageMissing = 0x80;
constexpr quint32 UserStorageReadOnly = 0x100;
constexpr quint32 Switch = 0x200;
constexpr quint32 LocalUserInterface = 0x400;
constexpr quint32 Fans = 0x800;
constexpr quint32 IncorrectHardwareType = 0x1000;
constexpr quint32 Leds = 0x2000;
constexpr quint32 SsdStorage = 0x8000;
constexpr quint32 Coprocessor = 0x10000;
constexpr quint32 HdmiCoprocessor = 0x20000;
constexpr quint32 Internals = 0x40000;
constexpr quint32 DdrCalibration = 0x80000;
constexpr quint32 SfpIdentity = 0x100000;
constexpr quint32 Dip = 0x200000;
} // namespace InitResult

// Per fan, fan 1 first: (status fault, speed fault); 0 is no fault.
using FanHealth = std::vector<std::pair<quint8, quint8>>;

// The coprocessor's temperature state.
enum class OvertempState : int { Safe = 0, Hot = 1, VeryHot = 2, Overtemp = 3 };

// "Power Up", "MCU Watchdog", ... translated in the context "Hardware::BootReason"; "Unknown" for
// a value without a name.
QString bootReasonText(BootReason reason);
QString bootReasonText(int value);
// "SD Card", "Network", "Flash 1", "Flash 2", "USB", "SSD" translated in the context
// "Hardware::BootSource"; "Unknown" for any other value.
QString bootSourceText(int value);

// The translated names (context "Hardware::InitResult") of the named flags set in the mask, bit 0
// first. Bits without a name (0x4000 and above 0x200000) give no entry.
QStringList initResultTexts(quint32 mask);
// Those names joined with ", "; empty for 0 and for a single flag without a name.
QString initResultText(quint32 mask);

// One message per fan whose pair differs from the reference (1, 1) when cleared, else (0, 0):
// "Fan %1: %2" with "Status error%1", "Speed error%1" or "Status and speed errors%1", %1 " cleared"
// when cleared (context "Hardware::FanHealth"), joined with ", ". With no message: empty when
// cleared, else "No errors".
QString fanHealthText(const FanHealth &health, bool cleared);
QStringList fanHealthMessages(const FanHealth &health, bool cleared);
// Where the lists have the same length: per byte 0 where old is non-zero, else new (faults that
// appeared). Otherwise a copy of new.
FanHealth newFanFaults(const FanHealth &oldHealth, const FanHealth &newHealth);
// Where the lists have the same length: per byte new where old is non-zero, else 1 (faults that
// went away show as 0 against the cleared reference 1). Otherwise a copy of new.
FanHealth clearedFanFaults(const FanHealth &oldHealth, const FanHealth &newHealth);
bool fanHealthEqual(const std::pair<quint8, quint8> &left, const std::pair<quint8, quint8> &right);
// A pair with either byte non-zero.
bool anyFanFault(const FanHealth &health);

// "Safe", "Hot", "Very Hot", "Overtemp"; "Invalid" for any other value. Not translated.
QString overtempStateText(OvertempState state);
QString overtempStateText(int state);

// Bits 0 to 3 as the translated "On" or "Off" (context "Hardware"), joined with ", ".
QString switchStatesText(quint32 bits);

// Below 1,048,576 KiB "%1 MB" with whole MiB, else "%1 GB" with one decimal (context "Hardware").
QString formatStorageSize(quint32 sizeKiB);

} // namespace Hardware
