/*
 * Tables of inputs and expected results pin down how durations are split, read and written. The
 * first three tests count in hundredths of a second, the last two in milliseconds. Parsing and the
 * short format are also tied together by a round trip over the whole range of 24 hours. The loops
 * print the input of a failing row, so a row can be found without counting.
 */
#include "os/util/Duration.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(DurationTest, FromPartsAndSplit)
{
    // The parts are hours, minutes, seconds and tenths, worth 360000, 6000, 100 and 10 hundredths.
    EXPECT_EQ(durationFromParts(1, 2, 3, 4), 360000 + 12000 + 300 + 40);
    EXPECT_EQ(durationFromParts(0, 0, 0, 0), 0);
    // Minutes are not limited to 59: 90 of them give 90 * 6000.
    EXPECT_EQ(durationFromParts(0, 90, 0, 0), 540000);
    EXPECT_EQ(durationFromParts(-1, 0, 0, 0), -360000);
    // Beyond the 32-bit range the result saturates instead of wrapping.
    EXPECT_EQ(durationFromParts(100000, 0, 0, 0), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(durationFromParts(-100000, 0, 0, 0), std::numeric_limits<int32_t>::min());

    struct Case
    {
        int32_t hundredths;
        // 366155 splits into 1 h (360000), 1 min (6000), 1 s (100) and 5 tenths, and the last 5 is
        // dropped. Hours do not carry into days, and a negative duration is put into the tenths
        // alone: -150 gives -15.
        DurationParts parts;
    } cases[] = {
        {0, {0, 0, 0, 0}},      {9, {0, 0, 0, 0}}, // the hundredth digit is dropped
        {10, {0, 0, 0, 1}},     {150, {0, 0, 1, 5}},      {5999, {0, 0, 59, 9}},  {6000, {0, 1, 0, 0}},
        {366155, {1, 1, 1, 5}}, {8640000, {24, 0, 0, 0}}, {-150, {0, 0, 0, -15}},
    };
    for (const Case &c : cases) {
        const DurationParts p = splitDuration(c.hundredths);
        EXPECT_EQ(p.hours, c.parts.hours) << c.hundredths;
        EXPECT_EQ(p.minutes, c.parts.minutes) << c.hundredths;
        EXPECT_EQ(p.seconds, c.parts.seconds) << c.hundredths;
        EXPECT_EQ(p.tenths, c.parts.tenths) << c.hundredths;
    }
}

TEST(DurationTest, Parse)
{
    struct Case
    {
        const char *text;
        // A last number without a unit counts as seconds: "1h 30m 15" is 360000 + 180000 + 1500.
        // Decimals are rounded to hundredths, so 0.004 gives 0 and 0.006 gives 1.
        int32_t hundredths;
    } cases[] = {
        {"90", 9000},
        {"1h 30m 15", 541500},
        {"2H5M0", 750000},
        {"30h 0m 0", 8640000}, // capped at 24 hours
        {"1h", 360000},
        {"45m", 270000},
        {"1h 2m 3s", 372300},
        {"10S", 1000},
        {"0", 0},
        {"", 0},
        // Seconds with decimals, as formatDurationShort writes them, read back.
        {"1.5s", 150},
        {"1.05", 105},
        {"1h 1m 1.5s", 366150},
        {"0.004", 0},
        {"0.006", 1},
        // Unreadable seconds count as 0; a readable beginning still counts.
        {"1|5", 0},
        {"1..5", 0},
        {"1h 30m x", 540000},
        {"junk", 0},
        // Numbers too large for their parts give 0 or the cap, never a wrapped value.
        {"99999999999h", 0},
        {"9999999h", 8640000},
        {"99999999999999999999", 8640000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseDuration(QString::fromLatin1(c.text)), c.hundredths) << c.text;
}

TEST(DurationTest, FormatShort)
{
    struct Case
    {
        int32_t hundredths;
        // After hours or minutes, the seconds are left out when their whole part is 0, even if
        // hundredths remain: 6001 gives "1m". With nothing larger in front they stay, as in
        // "0.05s".
        const char *text;
    } cases[] = {
        {150, "1.5s"},  {105, "1.05s"}, {0, "0s"},          {366000, "1h 1m"},    {366150, "1h 1m 1.5s"},
        {6000, "1m"},   {6001, "1m"},   {6105, "1m 1.05s"}, {5, "0.05s"},         {99, "0.99s"},
        {360000, "1h"}, {100, "1s"},    {8640000, "24h"},   {366100, "1h 1m 1s"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatDurationShort(c.hundredths), QString::fromLatin1(c.text)) << c.hundredths;

    // Every short text reads back as the same duration, except where hours or minutes with zero
    // seconds leave the hundredths out.
    for (int32_t n = 0; n <= 8640000; n += 997) {
        // From one minute on, a remainder below 100 means zero whole seconds, whose hundredths the
        // text drops: 6001 would read back as 6000. The step of 997 shares no factor with 6000, so
        // the remainders keep changing.
        if (n >= 6000 && n % 6000 < 100)
            continue;
        ASSERT_EQ(parseDuration(formatDurationShort(n)), n) << formatDurationShort(n).toStdString();
    }
}

TEST(DurationTest, Format)
{
    struct Case
    {
        int64_t ms;
        // The time is rounded to these decimals before it is split, so 59999 ms without decimals
        // becomes "1m" and not "60s". Halves go up: 1050 ms with one decimal gives 1.1. Trailing
        // zeros are dropped from a fraction (1.2s), but a fraction of zeros alone keeps its full
        // width (1.000s).
        int decimals;
        // This decides about zero seconds only: 60000 ms gives "1m 0s" with it and "1m" without,
        // and 0 ms gives "0s" or an empty text.
        bool alwaysShowSeconds;
        const char *text;
    } cases[] = {
        {93784000, 0, true, "1d 2h 3m 4s"},
        {5100, 2, false, "5.1s"},
        {5000, 2, false, "5.00s"},
        {5, 3, true, "0.005s"},
        {60000, 0, false, "1m"},
        {60000, 0, true, "1m 0s"},
        {0, 0, false, ""},
        {0, 0, true, "0s"},
        {0, 2, false, ""},
        {0, 2, true, "0.00s"},
        {1499, 0, false, "1s"},
        {1500, 0, false, "2s"},
        {59999, 0, false, "1m"},
        {1050, 1, false, "1.1s"},
        {1049, 1, false, "1.0s"},
        {1234, 3, false, "1.234s"},
        {1204, 3, false, "1.204s"},
        {1230, 3, false, "1.23s"},
        {1200, 3, false, "1.2s"},
        {1000, 3, false, "1.000s"},
        {1004, 2, false, "1.00s"},
        {1005, 2, false, "1.01s"},
        {3600000, 1, false, "1h"},
        {3600000, 1, true, "1h 0.0s"},
        {86400000, 0, false, "1d"},
        {90061001, 3, false, "1d 1h 1m 1.001s"},
        // The largest time is not rounded up past the 64-bit range.
        {std::numeric_limits<int64_t>::max(), 0, false, "106751991167d 7h 12m 55s"},
        {std::numeric_limits<int64_t>::max(), 3, false, "106751991167d 7h 12m 55.807s"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatDuration(c.ms, c.decimals, c.alwaysShowSeconds), QString::fromLatin1(c.text))
            << c.ms << " ms, " << c.decimals << " decimals";
    // Decimals outside 0 to 3 are taken as the nearest.
    EXPECT_EQ(formatDuration(1234, 7, false), formatDuration(1234, 3, false));
    EXPECT_EQ(formatDuration(1234, -1, false), formatDuration(1234, 0, false));
}

TEST(DurationTest, Clock)
{
    struct Case
    {
        int64_t ms;
        // Outside frame mode this is the number of fraction digits; 4 gives no fraction at all.
        // Digits are cut, not rounded: 456 ms with two digits shows 45. In frame mode it is the
        // rate, and the frame is rounded: 500 ms at 25 is 12.5, shown as 13.
        int digitsOrRate;
        bool frameMode;
        // Compact drops leading fields that are zero and the leading zero of the first one left,
        // so 65000 ms is "1:05" and 5000 ms is "5".
        bool compact;
        const char *text;
    } cases[] = {
        {3723456, 3, false, false, "01:02:03.456"},
        {3723456, 0, false, true, "1:02:03"},
        {5000, 0, false, true, "5"},
        {5000, 0, false, false, "00:00:05"},
        {65000, 0, false, true, "1:05"},
        {3723456, 1, false, false, "01:02:03.4"},
        {3723456, 2, false, false, "01:02:03.45"},
        {3723056, 2, false, false, "01:02:03.05"},
        {3723006, 3, false, true, "1:02:03.006"},
        {3723456, 4, false, false, "01:02:03"},
        {360000000, 0, false, false, "100:00:00"},
        // Frame mode: the fraction as a frame number of the rate, in two digits.
        {1500, 25, true, true, "1.13"},
        {1040, 25, true, false, "00:00:01.01"},
        {1000, 50, true, true, "1.00"},
        {0, 0, false, true, "0"},
        {-5000, 0, false, false, "00:00:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatClock(c.ms, c.digitsOrRate, c.frameMode, c.compact), QString::fromLatin1(c.text)) << c.ms;
}

} // namespace
