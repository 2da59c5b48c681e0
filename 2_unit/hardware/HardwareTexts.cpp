/*
 * Turns hardware codes and bit masks into text for people, and compares two fan health readings to
 * find faults that appeared or went away. QT_TRANSLATE_NOOP only marks a literal for the
 * translation tools; the lookup happens in translate on each call, under the same context name.
 * Overtemperature states are the exception and stay in English. A list from newFanFaults goes to
 * the fan text functions with cleared false, one from clearedFanFaults with cleared true, because
 * the two use opposite neutral bytes.
 */
#include "hardware/HardwareTexts.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace Hardware {

QString bootReasonText(BootReason reason)
{
    // Stays in place when no case matches, which is how the int overload answers a number without
    // an enumerator.
    const char *text = QT_TRANSLATE_NOOP("Hardware::BootReason", "Unknown");
    switch (reason) {
    case BootReason::PowerUp:
        text = QT_TRANSLATE_NOOP("Hardware::BootReason", "Power Up");
        break;
    case BootReason::McuWatchdog:
        text = QT_TRANSLATE_NOOP("Hardware::BootReason", "MCU Watchdog");
        break;
    case BootReason::McuReset:
        text = QT_TRANSLATE_NOOP("Hardware::BootReason", "MCU Reset");
        break;
    case BootReason::FrontPanelReset:
        text = QT_TRANSLATE_NOOP("Hardware::BootReason", "Front Panel Reset");
        break;
    case BootReason::FrontPanelResetHard:
        text = QT_TRANSLATE_NOOP("Hardware::BootReason", "Front Panel Reset Hard");
        break;
    case BootReason::Brownout:
        text = QT_TRANSLATE_NOOP("Hardware::BootReason", "Brownout");
        break;
    case BootReason::FrontPanelResetHeld:
        text = QT_TRANSLATE_NOOP("Hardware::BootReason", "Front Panel Reset Held");
        break;
    case BootReason::CpuReset:
        text = QT_TRANSLATE_NOOP("Hardware::BootReason", "CPU Reset");
        break;
    case BootReason::McuPowerError:
        text = QT_TRANSLATE_NOOP("Hardware::BootReason", "MCU Power Error");
        break;
    case BootReason::Overtemp:
        text = QT_TRANSLATE_NOOP("Hardware::BootReason", "Overtemp");
        break;
    case BootReason::CpuWatchdog:
        text = QT_TRANSLATE_NOOP("Hardware::BootReason", "CPU Watchdog");
        break;
    }
    // The context has to be the one used in the macros above, or the lookup finds nothing and
    // returns the English source text.
    return QCoreApplication::translate("Hardware::BootReason", text);
}

QString bootReasonText(int value)
{
    return bootReasonText(static_cast<BootReason>(value));
}

QString bootSourceText(int value)
{
    // The position in the array is the boot source code, so the order of the names must not
    // change.
    static constexpr std::array<const char *, 6> names = {
        QT_TRANSLATE_NOOP("Hardware::BootSource", "SD Card"), QT_TRANSLATE_NOOP("Hardware::BootSource", "Network"),
        QT_TRANSLATE_NOOP("Hardware::BootSource", "Flash 1"), QT_TRANSLATE_NOOP("Hardware::BootSource", "Flash 2"),
        QT_TRANSLATE_NOOP("Hardware::BootSource", "USB"),     QT_TRANSLATE_NOOP("Hardware::BootSource", "SSD"),
    };
    // The sign is tested before the conversion to size_t. Code 5 gives SSD; 6 and -1 both give
    // Unknown.
    const char *text = value >= 0 && size_t(value) < names.size()
        ? names[size_t(value)]
        : QT_TRANSLATE_NOOP("Hardware::BootSource", "Unknown");
    return QCoreApplication::translate("Hardware::BootSource", text);
}

QStringList initResultTexts(quint32 mask)
{
    // Indexed by bit number; bit 14 and the bits above 21 have no name.
    static constexpr std::array<const char *, 22> names = {
        QT_TRANSLATE_NOOP("Hardware::InitResult", "PIC"),
        QT_TRANSLATE_NOOP("Hardware::InitResult", "Persistent Storage"),
        QT_TRANSLATE_NOOP("Hardware::InitResult", "Main FPGA"),
        QT_TRANSLATE_NOOP("Hardware::InitResult", "DVI IO Card"),
        QT_TRANSLATE_NOOP("Hardware::InitResult", "SDI IO Card"),
        QT_TRANSLATE_NOOP("Hardware::InitResult", "DMX IO Card"),
        QT_TRANSLATE_NOOP("Hardware::InitResult", "Ethernet IO Card"),
        QT_TRANSLATE_NOOP("Hardware::InitResult", "User Storage Missing"),
        QT_TRANSLATE_NOOP("Hardware::InitResult", "User Storage Read Only"),
        QT_TRANSLATE_NOOP("Hardware::InitResult", "Switch"),
        QT_TRANSLATE_NOOP("Hardware::InitResult", "Local User Interface"),
        QT_TRANSLATE_NOOP("Hardware::InitResult", "Fans"),
        QT_TRANSLATE_NOOP("Hardware::InitResult", "Incorrect Hardware Type"),
        QT_TRANSLATE_NOOP("Hardware::InitResult", "LEDs"),
        nullptr,
        QT_TRANSLATE_NOOP("Hardware::InitResult", "SSD Storage"),
        QT_TRANSLATE_NOOP("Hardware::InitResult", "Coprocessor"),
        QT_TRANSLATE_NOOP("Hardware::InitResult", "HDMI Coprocessor"),
        QT_TRANSLATE_NOOP("Hardware::InitResult", "Internals"),
        QT_TRANSLATE_NOOP("Hardware::InitResult", "DDR Calibration"),
        QT_TRANSLATE_NOOP("Hardware::InitResult", "SFP+ Identity"),
        QT_TRANSLATE_NOOP("Hardware::InitResult", "DIP"),
    };
    QStringList texts;
    // Names come out from the lowest bit up: mask 0x4005 has bits 0, 2 and 14 set and gives PIC
    // and Main FPGA. Looping over the table rather than the mask keeps the index in range and the
    // shift below 32.
    for (size_t bit = 0; bit < names.size(); ++bit) {
        if ((mask & (quint32(1) << bit)) && names[bit])
            texts << QCoreApplication::translate("Hardware::InitResult", names[bit]);
    }
    return texts;
}

QString initResultText(quint32 mask)
{
    // A mask without named bits gives an empty string.
    return initResultTexts(mask).join(QStringLiteral(", "));
}

QStringList fanHealthMessages(const FanHealth &health, bool cleared)
{
    const QString suffix = cleared ? QCoreApplication::translate("Hardware::FanHealth", " cleared") : QString();
    // The byte value that means nothing to report. In a list of faults that is 0; in a cleared
    // list it is 1, and a 0 marks the fault that went away. The pair (0, 1) with cleared set
    // therefore reads as a status error cleared, with no word on speed.
    const quint8 reference = cleared ? 1 : 0;
    QStringList messages;
    for (size_t fan = 0; fan < health.size(); ++fan) {
        const bool statusDiffers = health[fan].first != reference;
        const bool speedDiffers = health[fan].second != reference;
        if (!statusDiffers && !speedDiffers)
            continue;
        const char *error = statusDiffers && speedDiffers
            ? QT_TRANSLATE_NOOP("Hardware::FanHealth", "Status and speed errors%1")
            : statusDiffers ? QT_TRANSLATE_NOOP("Hardware::FanHealth", "Status error%1")
                            : QT_TRANSLATE_NOOP("Hardware::FanHealth", "Speed error%1");
        // Fans are numbered from 1 in the text. The suffix is put into the error text first, so
        // that its own %1 is gone before the outer message is filled in.
        messages << QCoreApplication::translate("Hardware::FanHealth", "Fan %1: %2")
                        .arg(fan + 1)
                        .arg(QCoreApplication::translate("Hardware::FanHealth", error).arg(suffix));
    }
    return messages;
}

QString fanHealthText(const FanHealth &health, bool cleared)
{
    const QStringList messages = fanHealthMessages(health, cleared);
    // An empty list means good health when faults are asked for, but simply nothing to tell when
    // cleared ones are.
    if (messages.isEmpty())
        return cleared ? QString() : QCoreApplication::translate("Hardware::FanHealth", "No errors");
    return messages.join(QStringLiteral(", "));
}

namespace {

// For lists of the same length, per byte: the new byte where the old byte is faulted (non-zero)
// as keepNewWhereOldFaulted says, else otherwise. Lists of different lengths give the new one.
FanHealth mergeFanFaults(const FanHealth &oldHealth, const FanHealth &newHealth, bool keepNewWhereOldFaulted,
                         quint8 otherwise)
{
    // Fans cannot be paired up when the counts differ, so there is no byte-by-byte comparison.
    if (oldHealth.size() != newHealth.size())
        return newHealth;
    auto pick = [&](quint8 oldByte, quint8 newByte) -> quint8 {
        const bool oldFaulted = oldByte != 0;
        // With the flag false, the new byte passes where the old one was healthy; with it true,
        // where the old one was faulted.
        return oldFaulted == keepNewWhereOldFaulted ? newByte : otherwise;
    };
    FanHealth result(newHealth.size());
    for (size_t fan = 0; fan < newHealth.size(); ++fan) {
        result[fan].first = pick(oldHealth[fan].first, newHealth[fan].first);
        result[fan].second = pick(oldHealth[fan].second, newHealth[fan].second);
    }
    return result;
}

} // namespace

FanHealth newFanFaults(const FanHealth &oldHealth, const FanHealth &newHealth)
{
    // Faults already known become 0: old (1, 0) and new (1, 1) give (0, 1), so only the speed
    // fault is reported.
    return mergeFanFaults(oldHealth, newHealth, false, 0);
}

FanHealth clearedFanFaults(const FanHealth &oldHealth, const FanHealth &newHealth)
{
    // Bytes that were healthy before become 1, the neutral value of a cleared list: old (1, 0) and
    // new (0, 0) give (0, 1), a cleared status fault. Passed on with cleared false, that 1 would
    // read as a speed error.
    return mergeFanFaults(oldHealth, newHealth, true, 1);
}

bool fanHealthEqual(const std::pair<quint8, quint8> &left, const std::pair<quint8, quint8> &right)
{
    // Compares the raw bytes, so two different non-zero values are unequal although both count as
    // faults.
    return left == right;
}

bool anyFanFault(const FanHealth &health)
{
    // An empty list has no fault.
    return std::any_of(health.begin(), health.end(),
                       [](const std::pair<quint8, quint8> &fan) { return fan.first != 0 || fan.second != 0; });
}

QString overtempStateText(OvertempState state)
{
    switch (state) {
    case OvertempState::Safe:
        return QStringLiteral("Safe");
    case OvertempState::Hot:
        return QStringLiteral("Hot");
    case OvertempState::VeryHot:
        return QStringLiteral("Very Hot");
    case OvertempState::Overtemp:
        return QStringLiteral("Overtemp");
    }
    // Reached by values that match no enumerator, such as an unknown number given to the int
    // overload.
    return QStringLiteral("Invalid");
}

QString overtempStateText(int state)
{
    return overtempStateText(static_cast<OvertempState>(state));
}

QString switchStatesText(quint32 bits)
{
    QStringList states;
    // Lists bits 0 to 3, lowest first, and ignores the rest: 0x5 gives On, Off, On, Off.
    for (int bit = 0; bit < 4; ++bit)
        states << ((bits & (1u << bit)) ? QCoreApplication::translate("Hardware", "On")
                                        : QCoreApplication::translate("Hardware", "Off"));
    return states.join(QStringLiteral(", "));
}

QString formatStorageSize(quint32 sizeKiB)
{
    constexpr quint32 kibPerGib = 1048576;
    // Below 1048576 KiB the division drops the remainder, so 1048575 shows as 1023 MB and anything
    // under 1024 as 0 MB. From there on the division is done in double to keep one decimal:
    // 1572864 shows as 1.5 GB.
    if (sizeKiB < kibPerGib)
        return QCoreApplication::translate("Hardware", "%1 MB").arg(sizeKiB / 1024);
    return QCoreApplication::translate("Hardware", "%1 GB").arg(double(sizeKiB) / kibPerGib, 0, 'f', 1);
}

} // namespace Hardware
