#pragma once
// The display texts of the board's status values that notifications and status pages show: boot
// reasons, hardware initialisation failure flags, fan health and over-temperature states. Pure
// functions; any thread.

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

// The translated names (context "Hardware::InitResult") of the named flags set in the mask, bit 0
// first. Bits without a name (0x4000 and above 0x200000) give no entry.
QStringList initResultTexts(quint32 mask);

// One message per fan whose pair differs from the reference (1, 1) when cleared, else (0, 0):
// "Fan %1: %2" with "Status error%1", "Speed error%1" or "Status and speed errors%1", %1 " cleared"
// when cleared (context "Hardware::FanHealth"), joined with ", ". With no message: empty when
// cleared, else "No errors".
QString fanHealthText(const FanHealth &health, bool cleared);

// "Safe", "Hot", "Very Hot", "Overtemp"; "Invalid" for any other value. Not translated.
QString overtempStateText(OvertempState state);

} // namespace Hardware
