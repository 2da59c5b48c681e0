#include "hardware/HardwareTexts.h"

#include <QCoreApplication>

#include <array>

namespace Hardware {

QString bootReasonText(BootReason reason)
{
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
    return QCoreApplication::translate("Hardware::BootReason", text);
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
    for (size_t bit = 0; bit < names.size(); ++bit) {
        if ((mask & (quint32(1) << bit)) && names[bit])
            texts << QCoreApplication::translate("Hardware::InitResult", names[bit]);
    }
    return texts;
}

QString fanHealthText(const FanHealth &health, bool cleared)
{
    const QString suffix = cleared ? QCoreApplication::translate("Hardware::FanHealth", " cleared") : QString();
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
        messages << QCoreApplication::translate("Hardware::FanHealth", "Fan %1: %2")
                        .arg(fan + 1)
                        .arg(QCoreApplication::translate("Hardware::FanHealth", error).arg(suffix));
    }
    if (messages.isEmpty())
        return cleared ? QString() : QCoreApplication::translate("Hardware::FanHealth", "No errors");
    return messages.join(QStringLiteral(", "));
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
    return QStringLiteral("Invalid");
}

} // namespace Hardware
