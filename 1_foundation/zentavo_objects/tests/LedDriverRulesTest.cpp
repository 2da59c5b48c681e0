/*
 * Pins the LED driver lookup and conversion rules with tables of inputs and expected results:
 * buffer modes, colour orders, group sizes, step codes, and threshold and level codes. The tables
 * also hold inputs outside the known values, so the fallback results are fixed along with the
 * regular ones. The tests share no state, only two small helpers that build expected sets of
 * colour orders. Step codes are checked in both directions, from code to value and bounds and from
 * value back to code.
 */
#include "zentavo_objects/LedDriverRules.h"

#include <gtest/gtest.h>

namespace {

// Both ends are included, so orders(36, 36) is the set holding just order 36.
std::set<ColourOrder> orders(int first, int last)
{
    std::set<ColourOrder> result;
    for (int order = first; order <= last; ++order)
        result.insert(ColourOrder(order));
    return result;
}

// The first set is taken by value, so the merge changes a copy and calls can be nested.
std::set<ColourOrder> joined(std::set<ColourOrder> a, const std::set<ColourOrder> &b)
{
    a.insert(b.begin(), b.end());
    return a;
}

TEST(LedDriverRulesTest, BufferModes)
{
    const struct
    {
        // A plain int, so that -1 and 3 can stand for modes outside the known ones; both fall back
        // to factor 1 without flip-flop.
        int mode;
        int factor;
        bool flipFlop;
    } cases[] = {{-1, 1, false}, {0, 1, false}, {1, 2, false}, {2, 2, true}, {3, 1, false}};
    for (const auto &c : cases) {
        EXPECT_EQ(bufferModeFactor(BufferMode(c.mode)), c.factor) << c.mode;
        EXPECT_EQ(isFlipFlopBuffer(c.mode), c.flipFlop) << c.mode;
    }
}

TEST(LedDriverRulesTest, ColourOrderKinds)
{
    // The range runs past both ends of the known orders. Order 36 is neither multi nor single, yet
    // it gets the limits 64 and 32, as out-of-range orders do.
    for (int order = -2; order <= 40; ++order) {
        const bool multi = (order >= 0 && order <= 5) || (order >= 12 && order <= 35);
        const bool single = order >= 6 && order <= 11;
        EXPECT_EQ(isMultiIcOrder(ColourOrder(order)), multi) << order;
        EXPECT_EQ(isSingleIcOrder(ColourOrder(order)), single) << order;
        EXPECT_EQ(colourOrderLimit(ColourOrder(order), false), multi ? 16 : 64) << order;
        EXPECT_EQ(colourOrderLimit(ColourOrder(order), true), multi ? 8 : 32) << order;
    }
}

TEST(LedDriverRulesTest, ColourOrderPermutations)
{
    using P = std::array<quint8, 3>;
    // 7 is no channel index, so finding it afterwards proves that the call wrote nothing. Orders
    // 12 and 35 succeed and still leave the array alone, so a true result does not promise a
    // filled permutation.
    const P untouched{7, 7, 7};
    const struct
    {
        int order;
        bool ok;
        P channels;
    } cases[] = {
        {0, true, {0, 1, 2}},   {1, true, {0, 2, 1}},   {2, true, {1, 0, 2}},  {3, true, {1, 2, 0}},
        {4, true, {2, 0, 1}},   {5, true, {2, 1, 0}},   {6, true, {0, 1, 2}},  {9, true, {1, 2, 0}},
        {11, true, {2, 1, 0}},  {12, true, untouched},  {35, true, untouched}, {36, false, untouched},
        {-1, false, untouched}, {37, false, untouched},
    };
    for (const auto &c : cases) {
        P channels = untouched;
        EXPECT_EQ(colourOrderPermutation(ColourOrder(c.order), channels), c.ok) << c.order;
        EXPECT_EQ(channels, c.channels) << c.order;
    }
}

TEST(LedDriverRulesTest, ColourOrderSets)
{
    EXPECT_EQ(singleIcOrders(), orders(6, 11));
    EXPECT_EQ(multiIcOrders(false), orders(0, 5));
    EXPECT_EQ(multiIcOrders(true), joined(orders(0, 5), orders(12, 35)));
    // Order 36 belongs to neither kind but is allowed for both LED types, so it is joined in
    // separately.
    EXPECT_EQ(allowedColourOrders(LedType::Rgb), joined(orders(0, 11), orders(36, 36)));
    EXPECT_EQ(allowedColourOrders(LedType::Rgbf), joined(joined(orders(0, 5), orders(12, 35)), orders(36, 36)));
    EXPECT_TRUE(allowedColourOrders(LedType(2)).empty());
    for (int order = 6; order <= 11; ++order)
        EXPECT_EQ(allowedColourOrders(LedType::Rgbf).count(ColourOrder(order)), 0u) << order;
}

TEST(LedDriverRulesTest, GroupSizes)
{
    const struct
    {
        // The address bits are not simply the fewest that hold the size: group 3 has 36 entries,
        // which would fit in 6 bits, but uses 7. Unknown groups give 0 throughout.
        int group;
        int size;
        int bits;
        int buffered; // with X2WithBuffers
    } cases[] = {{2, 0, 0, 0}, {3, 36, 7, 72}, {4, 72, 7, 144}, {5, 144, 8, 288}, {6, 0, 0, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(groupSize(c.group), c.size) << c.group;
        EXPECT_EQ(groupAddressBits(c.group), c.bits) << c.group;
        EXPECT_EQ(bufferedGroupSize(c.group, BufferMode::X2WithBuffers), c.buffered) << c.group;
        EXPECT_EQ(bufferedGroupSize(c.group, BufferMode::Normal), c.size) << c.group;
    }
}

TEST(LedDriverRulesTest, StepCodeValues)
{
    const struct
    {
        // A code covers the values above its lower bound up to and including its upper bound,
        // which is the next code's lower bound. Code 1 has value 1556480 and the next step is
        // 16384, so its upper bound lies an eighth of that, 2048, higher at 1558528.
        quint32 code;
        quint32 value;
        quint32 lower;
        quint32 upper;
    } cases[] = {
        {0, 1540096, 1525760, 1542144},
        {1, 1556480, 1542144, 1558528},
        {25, 1949696, 1935360, 1951744},
        {26, 1966080, 1951744, 1970176},
        {27, 1998848, 1970176, 2002944},
        {65, 3244032, 3215360, 3248128},
        {66, 3276800, 3248128, 3284992},
        {67, 3342336, 3284992, 3350528},
        {65551, 0xFFFF0000u, 0xFFFE2000u, 0xFFFF2000u},
        // Beyond 32 bits the results saturate instead of wrapping.
        {65552, 0xFFFFFFFFu, 0xFFFF2000u, 0xFFFFFFFFu},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(stepCodeValue(c.code), c.value) << c.code;
        EXPECT_EQ(stepCodeLowerBound(c.code), c.lower) << c.code;
        EXPECT_EQ(stepCodeUpperBound(c.code), c.upper) << c.code;
    }
    // The closed forms of the lower bound.
    for (quint32 code = 0; code <= 200; ++code) {
        // The step doubles after codes 26 and 66, and the offsets make the pieces fit: code 27
        // gives 27 * 32768 + 1085440 = 1970176, the upper bound of code 26.
        const quint32 closed = code <= 26 ? code * 16384 + 1525760
            : code <= 66                  ? code * 32768 + 1085440
                                          : code * 65536 - 1105920;
        EXPECT_EQ(stepCodeLowerBound(code), closed) << code;
    }
}

TEST(LedDriverRulesTest, StepCodesFromValuesRoundUpBeyondAnEighthOfAStep)
{
    const struct
    {
        quint32 value;
        quint32 code;
    } cases[] = {
        {0, 0},        {1540095, 0},  {1542144, 0},  {1542145, 1},  {1966079, 26}, {1966080, 26},
        {1970176, 26}, {1970177, 27}, {3276799, 66}, {3284992, 66}, {3284993, 67}, {0xFFFFFFFFu, 65552},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stepCodeFromValue(c.value), c.code) << c.value;
    // Each code's bounds give the code, and the values just outside them the neighbours.
    for (quint32 code = 1; code <= 300; ++code) {
        // Starting at 1 keeps code - 1 from wrapping; code 0 has no lower neighbour, and values
        // below its range still give 0.
        EXPECT_EQ(stepCodeFromValue(stepCodeValue(code)), code) << code;
        EXPECT_EQ(stepCodeFromValue(stepCodeUpperBound(code)), code) << code;
        EXPECT_EQ(stepCodeFromValue(stepCodeUpperBound(code) + 1), code + 1) << code;
        EXPECT_EQ(stepCodeFromValue(stepCodeLowerBound(code) + 1), code) << code;
        EXPECT_EQ(stepCodeFromValue(stepCodeLowerBound(code)), code - 1) << code;
    }
}

TEST(LedDriverRulesTest, ThresholdAndLevelCodes)
{
    // Only exact matches have a code of their own: 3000 lies between two listed thresholds and
    // gives 11, like 0 and 65535. Levels work the same way with 5 as the fallback.
    const std::pair<quint16, int> thresholds[] = {
        {500, 10},  {1000, 9},  {2000, 8},  {4000, 7},  {6000, 6},  {8000, 5}, {10000, 4},
        {12000, 3}, {14000, 2}, {16000, 1}, {18000, 0}, {3000, 11}, {0, 11},   {65535, 11},
    };
    for (const auto &[threshold, code] : thresholds)
        EXPECT_EQ(thresholdCode(threshold), code) << threshold;
    const std::pair<quint16, int> levels[] = {{5, 0}, {10, 1}, {20, 2}, {30, 3}, {40, 4}, {0, 5}, {15, 5}, {50, 5}};
    for (const auto &[level, code] : levels)
        EXPECT_EQ(levelCode(level), code) << level;
}

} // namespace
