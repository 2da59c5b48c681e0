/*
 * Checks that the boot reason, initialisation result, fan health and overtemperature functions
 * turn raw values into their exact texts. Each test calls one free function and compares its
 * result, so the tests share no state and can run in any order. Beside the named values they feed
 * in gaps, unnamed bits and out-of-range numbers, which must give a fallback text or be left out.
 */
#include "hardware/HardwareTexts.h"

#include <gtest/gtest.h>

namespace {

using namespace Hardware;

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
    // The table holds plain numbers and casts them here, so gaps such as 7 and 9 can be tested
    // like the named reasons.
    for (const auto &c : cases)
        EXPECT_EQ(bootReasonText(BootReason(c.value)), QString(c.text)) << c.value;
}

TEST(HardwareTextsTest, InitResultNamesInBitOrderWithoutUnnamedBits)
{
    EXPECT_EQ(initResultTexts(0), QStringList());
    // 0x10040 is bit 6 plus bit 16, and the lower bit's name comes first.
    EXPECT_EQ(initResultTexts(0x10040), QStringList({"Ethernet IO Card", "Coprocessor"}));
    EXPECT_EQ(initResultTexts(0x1 | 0x200000), QStringList({"PIC", "DIP"}));
    EXPECT_EQ(initResultTexts(0x4000 | 0x400000 | 0x80000000u), QStringList());
    // With all 32 bits set 21 names come back, so 11 bits have none.
    EXPECT_EQ(initResultTexts(0xFFFFFFFFu).size(), 21);
}

TEST(HardwareTextsTest, FanHealthAgainstTheReferenceOfTheClearedFlag)
{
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
    // When cleared is true a zero field is the one reported: {0, 1} reads as a cleared status
    // error, and {1, 1} adds nothing.
    for (const auto &c : cases)
        EXPECT_EQ(fanHealthText(c.health, c.cleared), QString(c.text)) << c.text;
}

TEST(HardwareTextsTest, OvertempStatesArePlainTexts)
{
    EXPECT_EQ(overtempStateText(OvertempState::Safe), "Safe");
    EXPECT_EQ(overtempStateText(OvertempState::Hot), "Hot");
    EXPECT_EQ(overtempStateText(OvertempState::VeryHot), "Very Hot");
    EXPECT_EQ(overtempStateText(OvertempState::Overtemp), "Overtemp");
    EXPECT_EQ(overtempStateText(OvertempState(4)), "Invalid");
    EXPECT_EQ(overtempStateText(OvertempState(-1)), "Invalid");
}

} // namespace
