/*
 * Checks the exact wording that the hardware text functions give for boot reasons and sources,
 * init result flags, fan health, overtemperature states, switch bits and storage sizes. The tests
 * share no fixture or state, so they can run in any order. Several walk a table of input and
 * expected text, which puts edge values such as gaps, out-of-range numbers and empty lists beside
 * the ordinary ones. The fan tests also chain functions: two health lists are compared, and the
 * difference is then turned into text.
 */
#include "hardware/HardwareTexts.h"

#include <gtest/gtest.h>

namespace {

using namespace Hardware;

// The named values stop at 6 and resume at 10, so rows on both sides of the gap and past the end
// at 14 must fall back to "Unknown".
TEST(HardwareTextsTest, BootReasonsByValue)
{
    const struct
    {
        quint32 value;
        const char *text;
    } cases[] = {
        {0, "Power Up"},
        {1, "MCU Watchdog"},
        {2, "MCU Reset"},
        {3, "Front Panel Reset"},
        {4, "Front Panel Reset Hard"},
        {5, "Brownout"},
        {6, "Front Panel Reset Held"},
        {7, "Unknown"},
        {9, "Unknown"},
        {10, "CPU Reset"},
        {11, "MCU Power Error"},
        {12, "Overtemp"},
        {13, "CPU Watchdog"},
        {14, "Unknown"},
        {0xFFFFFFFF, "Unknown"},
    };
    // The rows share one assertion, so the streamed value tells which row failed; EXPECT_EQ lets
    // the remaining rows run.
    for (const auto &c : cases)
        EXPECT_EQ(bootReasonText(BootReason(c.value)), QString(c.text)) << c.value;
}

TEST(HardwareTextsTest, InitResultNamesInBitOrderWithoutUnnamedBits)
{
    EXPECT_EQ(initResultTexts(0), QStringList());
    // 0x10040 is bits 6 and 16, and the lower bit's name comes first.
    EXPECT_EQ(initResultTexts(0x10040), QStringList({"Ethernet IO Card", "Coprocessor"}));
    EXPECT_EQ(initResultTexts(0x1 | 0x200000), QStringList({"PIC", "DIP"}));
    EXPECT_EQ(initResultTexts(0x4000 | 0x400000 | 0x80000000u), QStringList());
    // With every bit set only 21 names come back, so 11 of the 32 bits add nothing to the list.
    EXPECT_EQ(initResultTexts(0xFFFFFFFFu).size(), 21);
}

TEST(HardwareTextsTest, FanHealthAgainstTheReferenceOfTheClearedFlag)
{
    // Each pair is status, then speed. The flag picks the value that counts as normal: 0 when
    // false, so a 1 is an error; 1 when true, so a 0 reads as cleared. An empty list gives "No
    // errors" only when the flag is false.
    const struct
    {
        FanHealth health;
        bool cleared;
        const char *text;
    } cases[] = {
        {{}, false, "No errors"},
        {{}, true, ""},
        {{{0, 0}, {0, 0}}, false, "No errors"},
        {{{1, 0}}, false, "Fan 1: Status error"},
        {{{0, 0}, {0, 1}}, false, "Fan 2: Speed error"},
        {{{1, 1}, {0, 0}, {1, 0}}, false, "Fan 1: Status and speed errors, Fan 3: Status error"},
        {{{1, 1}, {1, 1}}, true, ""},
        {{{0, 1}, {0, 0}}, true, "Fan 1: Status error cleared, Fan 2: Status and speed errors cleared"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fanHealthText(c.health, c.cleared), QString(c.text)) << c.text;
}

TEST(HardwareTextsTest, OvertempStatesArePlainTexts)
{
    EXPECT_EQ(overtempStateText(OvertempState::Safe), "Safe");
    EXPECT_EQ(overtempStateText(OvertempState::Hot), "Hot");
    EXPECT_EQ(overtempStateText(OvertempState::VeryHot), "Very Hot");
    EXPECT_EQ(overtempStateText(OvertempState::Overtemp), "Overtemp");
    // Casts from outside the enumeration must give "Invalid", not the "Unknown" used for boot
    // values.
    EXPECT_EQ(overtempStateText(OvertempState(4)), "Invalid");
    EXPECT_EQ(overtempStateText(OvertempState(-1)), "Invalid");
}

// One number is looked up in two separate tables: 6 is past the last source but is still a named
// reason.
TEST(HardwareTextsTest, BootSourcesAndReasonsFromStoredValues)
{
    const struct
    {
        int value;
        const char *source;
        const char *reason;
    } cases[] = {
        {-1, "Unknown", "Unknown"},
        {0, "SD Card", "Power Up"},
        {1, "Network", "MCU Watchdog"},
        {2, "Flash 1", "MCU Reset"},
        {3, "Flash 2", "Front Panel Reset"},
        {4, "USB", "Front Panel Reset Hard"},
        {5, "SSD", "Brownout"},
        {6, "Unknown", "Front Panel Reset Held"},
        {13, "Unknown", "CPU Watchdog"},
        {100, "Unknown", "Unknown"}, // not set by the bring-up yet
    };
    for (const auto &c : cases) {
        EXPECT_EQ(bootSourceText(c.value), QString(c.source)) << c.value;
        EXPECT_EQ(bootReasonText(c.value), QString(c.reason)) << c.value;
    }
}

TEST(HardwareTextsTest, InitResultTextJoinsTheNames)
{
    EXPECT_EQ(initResultText(0), "");
    EXPECT_EQ(initResultText(0x4), "Main FPGA");
    EXPECT_EQ(initResultText(0x4000), ""); // a single flag without a name
    EXPECT_EQ(initResultText(0x10040), "Ethernet IO Card, Coprocessor");
    // Bit 14 has no name and must leave no stray separator before the name of bit 19.
    EXPECT_EQ(initResultText(0x4000 | 0x80000), "DDR Calibration");
}

TEST(HardwareTextsTest, FanFaultsThatAppearedAndThatWentAway)
{
    // Fan 2's speed is 0 in both lists, so it never had a fault; the cleared result holds 1 there
    // to keep it from being reported.
    const FanHealth before{{1, 0}, {0, 0}, {1, 1}};
    const FanHealth after{{1, 1}, {1, 0}, {0, 1}};
    // New: fan 1's speed and fan 2's status went wrong.
    EXPECT_EQ(newFanFaults(before, after), FanHealth({{0, 1}, {1, 0}, {0, 0}}));
    EXPECT_EQ(fanHealthMessages(newFanFaults(before, after), false),
              QStringList({"Fan 1: Speed error", "Fan 2: Status error"}));
    // Cleared: fan 3's status came right (0 against the reference 1).
    EXPECT_EQ(clearedFanFaults(before, after), FanHealth({{1, 1}, {1, 1}, {0, 1}}));
    EXPECT_EQ(fanHealthText(clearedFanFaults(before, after), true), "Fan 3: Status error cleared");
    // Lists of different lengths: the new list as it is.
    EXPECT_EQ(newFanFaults({{1, 1}}, after), after);
    EXPECT_EQ(clearedFanFaults({}, after), after);

    EXPECT_TRUE(fanHealthEqual({1, 0}, {1, 0}));
    EXPECT_FALSE(fanHealthEqual({1, 0}, {0, 1}));
    EXPECT_FALSE(anyFanFault({}));
    EXPECT_FALSE(anyFanFault({{0, 0}, {0, 0}}));
    // Any nonzero value counts as a fault, not just 1.
    EXPECT_TRUE(anyFanFault({{0, 0}, {0, 2}}));
}

TEST(HardwareTextsTest, SwitchStatesAndStorageSizes)
{
    EXPECT_EQ(switchStatesText(0), "Off, Off, Off, Off");
    // Bit 0 is printed first: 0x5 sets bits 0 and 2, the first and third switches.
    EXPECT_EQ(switchStatesText(0x5), "On, Off, On, Off");
    EXPECT_EQ(switchStatesText(0xF8), "Off, Off, Off, On"); // only bits 0 to 3

    // Below 1048576 KiB the size is cut down to whole MB, so 1048575 gives 1023. From there on it
    // is GB rounded to one decimal, so the largest input, just under 4096, shows as 4096.0.
    const struct
    {
        quint32 kib;
        const char *text;
    } sizes[] = {
        {0, "0 MB"},
        {1023, "0 MB"},
        {1024, "1 MB"},
        {1048575, "1023 MB"},
        {1048576, "1.0 GB"},
        {1572864, "1.5 GB"},
        {0xFFFFFFFFu, "4096.0 GB"},
    };
    for (const auto &c : sizes)
        EXPECT_EQ(formatStorageSize(c.kib), QString(c.text)) << c.kib;
}

} // namespace
