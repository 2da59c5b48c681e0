#include "TranslationTestSupport.h"

#include "zentavo_objects/ParameterStrings.h"

#include <gtest/gtest.h>

namespace {

using translation_test::marked;
using translation_test::MarkingTranslator;

QString untranslated(const PID &pid)
{
    return ParameterStrings::name(pid, false).text;
}

TEST(ParameterStringsTest, LooksUpThePidThenItsNumberAlone)
{
    const struct
    {
        PID pid;
        bool found;
        const char *text;
    } cases[] = {
        {PID(1), true, "Capabilities"},
        {PID(13, 1), true, "Fan B Speed"},
        {PID(13, 2), true, "Fan A Speed"},
        {PID(1109, 20), true, "Output 1 Status"},
        {PID(1109, 10), true, "Management Port Status"},
        {PID(401, 7), true, "Temperature"},
        {PID(401, 2), true, "SPF+ 1 Temperature"},
        {PID(401, 3), true, "SPF+ 2 Temperature"},
        {PID(404, 3), true, "Tarvo Temperature: 0.85V Rail"},
        {PID(6), false, "Invalid"},
        {PID(6, 1), false, "Invalid"},
        {PID(), false, "Invalid"},
        {PID(1101), true, ""},
        {PID(1104, 2), true, ""},
        {PID(1105), false, "Invalid"},
        {PID(2337), true, "Fan %1 has stopped "},
        {PID(2080, 2), true, "Module %1 is missing"},
        {PID(2371), true,
         "Multi-Level Calibration is not available with 8-bit network bit depth. Please switch to 10- or 12-bit for "
         "optimal calibration quality on connected panels."},
        {PID(41734), true, "Greyscale Override Enable"},
        {PID(42241), true, "Network RX Error"},
        {PID(43590), true, "PWM Bar Count"},
        {PID(43592), false, "Invalid"},
    };
    for (const auto &c : cases) {
        const ParameterStrings::Name name = ParameterStrings::name(c.pid, false);
        EXPECT_EQ(name.found, c.found) << c.pid.id << ":" << c.pid.instance;
        EXPECT_EQ(name.text, QString::fromUtf8(c.text)) << c.pid.id << ":" << c.pid.instance;
        EXPECT_EQ(ParameterStrings::name(c.pid, true).text, QString::fromUtf8(c.text)) << c.pid.id;
    }
}

TEST(ParameterStringsTest, NumberedFamilies)
{
    const struct
    {
        PID pid;
        const char *text;
    } cases[] = {
        {PID(403, 0), "Module 1 Temperature"},
        {PID(403, 5), "Module 6 Temperature"},
        {PID(403, 31), "Module 32 Temperature"},
        {PID(403, 32), "Module 1 Temperature"},
        {PID(43586, 0), "Voltage 1"},
        {PID(43586, 3), "Voltage 4"},
        {PID(43591, 63), "PWM Bar 64 Colour Data"},
        {PID(712, 0), "StarTracker Red Enable"},
        {PID(713, 1), "StarTracker Green Seed"},
        {PID(714, 2), "StarTracker Blue Dot Size"},
        {PID(715, 0), "StarTracker Red Marker Gain"},
        {PID(716, 3), "StarTracker Red Dot Scaler"},
        {PID(41732, 3), "Greyscale Override Fourth"},
        {PID(720), "Veridel Enable"},
        {PID(721), "Spectral Preference"},
        {PID(722), "Spectral Boost"},
        {PID(723, 1), "Spectral Balance Green"},
        // Configuration registers: 0 to 255 on 41733, then 41735 up, 256 registers a number.
        {PID(41733, 0), "Config Reg 1"},
        {PID(41733, 255), "Config Reg 256"},
        {PID(41735, 0), "Config Reg 257"},
        {PID(41736, 0), "Config Reg 513"},
        {PID(41739, 34), "Config Reg 1315"},
        {PID(41739, 35), "Config Reg 1281"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(untranslated(c.pid), QLatin1String(c.text)) << c.pid.id << ":" << c.pid.instance;
}

TEST(ParameterStringsTest, TableHoldsEveryRow)
{
    const ParameterStrings::Table table = ParameterStrings::makeStringTable();
    // 164 single rows, 32 module temperatures, 15 StarTracker rows, 6 Veridel and spectral rows,
    // 4 greyscale overrides, 1315 configuration registers, 4 voltages and 64 PWM bars.
    EXPECT_EQ(table.size(), 1604u);
    int configRegisters = 0;
    for (const auto &[pid, entry] : table)
        if (entry.untranslatedText.startsWith(QLatin1String("Config Reg ")))
            ++configRegisters;
    EXPECT_EQ(configRegisters, 1315);
    for (quint16 instance = 0; instance < 256; ++instance)
        EXPECT_EQ(table.count(PID(41734, instance)), instance == 0 ? 1u : 0u) << instance;
}

TEST(ParameterStringsTest, TranslatedFormsFollowTheLanguageOfEachLookup)
{
    const QString before = untranslated(PID(714, 2));
    {
        const MarkingTranslator translator;
        EXPECT_EQ(ParameterStrings::name(PID(2), true).text,
                  marked("ParameterStrings", QStringLiteral("Firmware Version")));
        EXPECT_EQ(ParameterStrings::name(PID(2), false).text, QStringLiteral("Firmware Version"));
        // Error texts keep their placeholder in both forms.
        EXPECT_EQ(ParameterStrings::name(PID(2080, 2), true).text,
                  marked("ParameterStrings", QStringLiteral("Module %1 is missing")));
        // Numbers and colours fill the translated text; colours by their translated names.
        EXPECT_EQ(ParameterStrings::name(PID(403, 5), true).text,
                  marked("ParameterStrings", QStringLiteral("Module 6 Temperature")));
        EXPECT_EQ(ParameterStrings::name(PID(714, 2), true).text,
                  marked("ParameterStrings", QStringLiteral("StarTracker ")) +
                      marked("QObject", QStringLiteral("Blue")) + QStringLiteral(" Dot Size"));
        EXPECT_EQ(untranslated(PID(714, 2)), before);
        // The rows the builder makes are translated in the general context.
        EXPECT_EQ(ParameterStrings::name(PID(41733, 9), true).text, marked("QObject", QStringLiteral("Config Reg 10")));
        EXPECT_EQ(ParameterStrings::name(PID(720), true).text, marked("QObject", QStringLiteral("Veridel Enable")));
    }
    {
        const MarkingTranslator translator(QStringLiteral("B:"));
        EXPECT_EQ(ParameterStrings::name(PID(2), true).text,
                  marked("ParameterStrings", QStringLiteral("Firmware Version"), QStringLiteral("B:")));
    }
    EXPECT_EQ(ParameterStrings::name(PID(2), true).text, QStringLiteral("Firmware Version"));
}

TEST(ParameterStringsTest, SpectralBalanceKeepsTheChannelNamesOfTheLanguageItWasBuiltIn)
{
    const MarkingTranslator translator;
    const ParameterStrings::Table table = ParameterStrings::makeStringTable();
    const ParameterStrings::StringEntry &balance = table.at(PID(723, 2));
    EXPECT_EQ(balance.untranslatedText,
              QStringLiteral("Spectral Balance ") + marked("QObject", QStringLiteral("Blue")));
    EXPECT_EQ(table.at(PID(714, 2)).untranslatedText, QStringLiteral("StarTracker Blue Dot Size"));
}

} // namespace
