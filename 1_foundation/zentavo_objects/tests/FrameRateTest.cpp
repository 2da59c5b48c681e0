/*
 * Checks the frame rate value type, its table of 32 standard rates, and the names and mappings of
 * test patterns. A rate is a nominal number plus a fractional flag, and its real rate and its text
 * follow from those two. The order of the table matters, because the query with a limit is
 * expected to return a leading part of it. The remaining tests cover the registration with Qt's
 * type system, the still pattern for a scrolling one, and the panel's pattern names by number.
 */
#include "zentavo_objects/FrameRate.h"
#include "zentavo_objects/PanelTestPatternNames.h"
#include "zentavo_objects/TestPatternType.h"
#include "zentavo_objects/TypeRegistry.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

TEST(FrameRateTest, TheStandardTableWithItsTexts)
{
    const char *texts[StandardFrameRateCount] = {
        "23.976Hz", "24Hz",     "25Hz",      "29.97Hz",   "30Hz",  "47.952Hz", "48Hz",     "50Hz",
        "59.94Hz",  "60Hz",     "71.928Hz",  "72Hz",      "75Hz",  "90Hz",     "95.904Hz", "96Hz",
        "100Hz",    "119.88Hz", "120Hz",     "143.856Hz", "144Hz", "149.85Hz", "150Hz",    "175Hz",
        "179.82Hz", "180Hz",    "191.808Hz", "192Hz",     "200Hz", "239.76Hz", "240Hz",    "250Hz",
    };
    // A wrong size ends the test here, since the loops below index the table up to
    // StandardFrameRateCount.
    ASSERT_EQ(standardFrameRates.size(), 32u);
    for (int i = 0; i < StandardFrameRateCount; ++i)
        EXPECT_EQ(standardFrameRates[size_t(i)].toString(), QLatin1String(texts[i])) << "entry " << i;

    // Ascending real rate; a fractional rate directly before the integer one of the same nominal.
    for (int i = 1; i < StandardFrameRateCount; ++i) {
        const FrameRate &before = standardFrameRates[size_t(i - 1)];
        const FrameRate &rate = standardFrameRates[size_t(i)];
        EXPECT_LT(before.actualRate(), rate.actualRate()) << "entry " << i;
        // The 23.976 Hz entry holds the nominal 24 with the flag set, so it must carry the same
        // number as the 24 Hz entry after it.
        if (before.fractional) {
            EXPECT_EQ(before.rate, rate.rate) << "entry " << i;
        }
    }
    // No fractional entry for these.
    for (double rate : {25.0, 50.0, 75.0, 90.0, 100.0, 175.0, 200.0, 250.0})
        EXPECT_EQ(std::count(standardFrameRates.begin(), standardFrameRates.end(), FrameRate(rate, true)), 0) << rate;
}

TEST(FrameRateTest, ActualRateUsesTheLiteralFactor)
{
    EXPECT_EQ(FrameRate(60, true).actualRate(), 60 * 0.999000999000999);
    EXPECT_EQ(FrameRate(144, true).actualRate(), 144 * 0.999000999000999);
    EXPECT_EQ(FrameRate(60, false).actualRate(), 60.0);
    // The factor, not a division by 1.001: the two differ in the last digit for 60 Hz.
    EXPECT_NE(FrameRate(60, true).actualRate(), 60 / 1.001);
    // 6 significant digits from 100 Hz up, 5 below.
    EXPECT_EQ(FrameRate(99.99, false).toString(), QStringLiteral("99.99Hz"));
    // Five digits round 23.97654 to 23.977. For 100.0001 six digits leave 100.000, which is shown
    // without its zeros.
    EXPECT_EQ(FrameRate(23.97654, false).toString(), QStringLiteral("23.977Hz"));
    EXPECT_EQ(FrameRate(100.0001, false).toString(), QStringLiteral("100Hz"));
}

TEST(FrameRateTest, EqualityIsExact)
{
    // Both print as 59.94Hz, but the second is really 60 * 0.999000999 = 59.94006 Hz and has
    // another nominal number and flag.
    EXPECT_NE(FrameRate(59.94, false), FrameRate(60, true));
    EXPECT_EQ(std::find(standardFrameRates.begin(), standardFrameRates.end(), FrameRate(59.94, false)),
              standardFrameRates.end());
    EXPECT_EQ(std::find(standardFrameRates.begin(), standardFrameRates.end(), FrameRate(60, true)) -
                  standardFrameRates.begin(),
              8);
    EXPECT_EQ(FrameRate(), FrameRate(60, false));
}

TEST(FrameRateTest, RatesUpToALimit)
{
    // The limit is inclusive: 60.0 gives ten entries, the last being 60 Hz. 59.95 still reaches
    // 59.94006, while 59.94 * 0.999 is about 59.88 and ends at 50 Hz. NaN must give an empty list.
    const struct
    {
        double limit;
        size_t count;
    } cases[] = {
        {60.0, 10}, {59.95, 9},  {59.94 * 0.999, 8}, {23.9, 0},
        {0.0, 0},   {250.0, 32}, {1e9, 32},          {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto &c : cases) {
        const std::vector<FrameRate> rates = standardFrameRatesUpTo(c.limit);
        ASSERT_EQ(rates.size(), c.count) << c.limit;
        // This form of std::equal takes its length from the first range, so the size check above
        // also keeps it inside the table.
        EXPECT_TRUE(std::equal(rates.begin(), rates.end(), standardFrameRates.begin())) << c.limit;
    }
}

TEST(FrameRateTest, TravelsInAVariant)
{
    // Must come first, because a lookup by name finds a type only once it is registered.
    ZentavoObjects::registerTypes();
    EXPECT_EQ(QMetaType::type("FrameRate"), qMetaTypeId<FrameRate>());
    EXPECT_EQ(QVariant::fromValue(FrameRate(48, true)).value<FrameRate>(), FrameRate(48, true));
    EXPECT_EQ(QMetaType::type("TestPatternType"), qMetaTypeId<TestPatternType>());
}

TEST(TestPatternTypeTest, ScrollingPatternsMapToTheirStillPatterns)
{
    // Most scrolling patterns here map to the number just below, but 21 maps to 8, so subtracting
    // one is no substitute for the mapping.
    const struct
    {
        int pattern;
        int still;
    } cases[] = {
        {11, 10}, {13, 12}, {15, 14}, {18, 17}, {23, 22}, {27, 26}, {21, 8}, // scrolling and strobe
        {26, 26}, {1, 1},   {10, 10}, {20, 20}, {16, 16}, {28, 28}, {0, 0}, // unchanged
    };
    for (const auto &c : cases)
        EXPECT_EQ(stillTestPattern(TestPatternType(c.pattern)), TestPatternType(c.still)) << c.pattern;
}

TEST(PanelTestPatternNamesTest, TwentyEightRowsByNumber)
{
    std::set<int> numbers;
    for (const PanelTestPatternName &row : panelTestPatternNames) {
        // insert() reports false for a number already present, which exposes a duplicate row.
        EXPECT_TRUE(numbers.insert(row.number).second) << int(row.number);
        // The short name fits a 12-character display, or is the long name itself.
        EXPECT_TRUE(std::strlen(row.shortName) <= 12 || std::strcmp(row.shortName, row.longName) == 0)
            << int(row.number);
    }
    EXPECT_EQ(numbers.size(), 28u);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));

    // Samples both sides of the gaps: 5 and 32 have rows, 6 and 31 do not, and 53 is followed by
    // nothing at 54. "Scr Chckrbrd" uses exactly the 12 characters allowed.
    const struct
    {
        int number;
        const char *longName; // null: no row
        const char *shortName;
    } cases[] = {
        {0, "None", "None"},
        {5, "Blue", "Blue"},
        {6, nullptr, nullptr},
        {31, nullptr, nullptr},
        {32, "Greyscale Ramp", "Grey Rmp"},
        {36, "3s White and 3s Black", "3s White and 3s Black"},
        {38, "Diagonal Scrolling Lines (135 degrees)", "Dia Scr 135"},
        {49, "Scrolling Checkerboard", "Scr Chckrbrd"},
        {53, "Black", "Black"},
        {54, nullptr, nullptr},
        {255, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        const PanelTestPatternName *row = findPanelTestPatternName(quint8(c.number));
        if (!c.longName) {
            EXPECT_EQ(row, nullptr) << c.number;
            continue;
        }
        ASSERT_NE(row, nullptr) << c.number;
        EXPECT_STREQ(row->longName, c.longName);
        EXPECT_STREQ(row->shortName, c.shortName);
    }
}

} // namespace
