/*
 * Checks how light is moved from red, green and blue onto a fourth emitter, first through
 * mixFourChannels as a whole and then through the steps one at a time. The step tests feed each
 * function hand-picked levels, so a wrong end-to-end result can be traced to the peak, the boost
 * limit, the ordering, the choice of amount, the shift or the final normalisation. Calls that may
 * print a saturation warning run inside printedBy, which keeps the test output quiet and lets the
 * black case require silence. Results are compared by value where rounding is expected and by raw
 * bits where the answer must be exact.
 */
#include "fixed_point/FourChannelMix.h"

#include "FixedPointTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A fourth emitter that stands for 0.8 red and 0.4 green.
const FourChannels amber = channels(3, 23, true, {0.8, 0.4, 0.0, 0});
// Higher than any peak used with it, so the boost limit leaves those inputs alone. The highest is
// 1.5 + 0.9 * 0.8 = 2.22, with the fourth channel counted back into red.
const FixedPoint highBoost = FixedPoint::uq(4, 12, 4.0);

FixedPoint preference(double percent)
{
    // With no integer bits the format ends at 65535/65536, so 100 percent cannot be held as
    // exactly 1.
    return FixedPoint::uq(0, 16, percent / 100);
}

// Besides closeness, each level must lie in [0, 1) with 0 integer and 27 fraction bits. An
// expected 1.0 is therefore met by a value just below 1, which the tolerance has to cover.
void expectLevels(const FourChannels &actual, const std::array<double, 4> &expected, double tolerance = 1e-6)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i].value, expected[i], tolerance) << "channel " << i;
        EXPECT_GE(actual[i].value, 0.0) << "channel " << i;
        EXPECT_LT(actual[i].value, 1.0) << "channel " << i;
        EXPECT_EQ(actual[i].intBits, 0) << "channel " << i;
        EXPECT_EQ(actual[i].fracBits, 27) << "channel " << i;
    }
}

TEST(MixFourChannels, BlackGivesZeros)
{
    const FourChannels E = channels(7, 27, false, {0, 0, 0, 0});
    FourChannels out;
    // Black must not reach a quotient that saturates, so even the warning text has to be absent.
    const std::string printed = printedBy([&] { out = mixFourChannels(true, E, amber, highBoost, preference(50)); });
    EXPECT_EQ(printed, "");
    for (const FixedPoint &level : out)
        EXPECT_EQ(level.raw, 0u);
}

TEST(MixFourChannels, PreferenceBlendsBetweenTheLeastAndTheMostAmount)
{
    // S = E; nothing reaches full drive, so u = 0, and the most amount V is where the first
    // falling channel reaches zero: min(0.6 / 0.8, 0.3 / 0.4) = 0.75. The blend moves w onto the
    // fourth emitter: red 0.6 - 0.8 w, green 0.3 - 0.4 w, fourth w.
    const FourChannels E = channels(7, 27, false, {0.6, 0.3, 0.1, 0});
    const struct
    {
        double percent;
        // Expected fourth level. The 50 percent row carries one extra 1/65536, while 25 percent
        // gives exactly 0.1875, leaving red at 0.45 and green at 0.225. At 100 percent w is the
        // full 0.75 and both red and green reach 0.
        double w;
    } cases[] = {
        {0, 0.0},
        {25, 0.75 * std::round(0.25 * 65536) / 65536},
        {50, 0.75 * (0.5 + 1.0 / 65536)},
        {100, 0.75},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.percent);
        FourChannels out;
        printedBy([&] { out = mixFourChannels(true, E, amber, highBoost, preference(c.percent)); });
        expectLevels(out, {0.6 - 0.8 * c.w, 0.3 - 0.4 * c.w, 0.1, c.w});
    }
}

TEST(MixFourChannels, FullDriveBalancesThePeakAndNormalises)
{
    // Red at 1.2 needs full drive. On the sorted channels (red, blue, green, fourth) the chosen
    // crossing is green meeting the fourth channel, w = 0.3 / 1.4, within the limit
    // min(1.2 / 0.8, 0.3 / 0.4); then everything is divided by the largest level.
    const FourChannels E = channels(7, 27, false, {1.2, 0.3, 0.1, 0});
    FourChannels out;
    printedBy([&] { out = mixFourChannels(true, E, amber, highBoost, preference(50)); });
    // Solves 0.3 - 0.4 w = w, giving about 0.2143. Red then stands near 1.0286, still above 1, so
    // the division is needed; green and the fourth channel both end near 0.2083.
    const double w = 0.3 / 1.4;
    const double red = 1.2 - 0.8 * w;
    expectLevels(out, {1.0, (0.3 - 0.4 * w) / red, 0.1 / red, w / red});
}

TEST(MixFourChannels, ANonFallingLargestChannelIsNotBalanced)
{
    // Blue is the largest colour channel and the fourth emitter holds none of it: nothing is
    // moved, whatever the preference.
    const FourChannels E = channels(7, 27, false, {0.2, 0.1, 0.7, 0.05});
    for (double percent : {0.0, 50.0, 100.0}) {
        FourChannels out;
        printedBy([&] { out = mixFourChannels(true, E, amber, highBoost, preference(percent)); });
        // No level exceeds 1, so normalisation changes nothing either and the 0.05 already on the
        // fourth channel comes through.
        expectLevels(out, {0.2, 0.1, 0.7, 0.05});
    }
}

TEST(MixFourChannels, WithoutPreviewModeTheColourIsOnlyNormalised)
{
    // The fourth input level is dropped, not moved back into the colour: 0.9 in the second row
    // affects neither the divisor 1.5 nor the results.
    const struct
    {
        std::array<double, 4> E;
        std::array<double, 4> expected;
    } cases[] = {
        {{0.5, 0.25, 0.125, 0.3}, {0.5, 0.25, 0.125, 0}},
        {{1.5, 0.75, 0.3, 0.9}, {1.0, 0.5, 0.2, 0}},
    };
    for (const auto &c : cases) {
        FourChannels out;
        printedBy([&] { out = mixFourChannels(false, channels(7, 27, false, c.E), amber, highBoost, preference(50)); });
        expectLevels(out, c.expected);
        EXPECT_EQ(out[3].raw, 0u);
    }
}

TEST(PeakRgbLevel, CountsTheFourthChannelBack)
{
    const FourChannels E = channels(7, 27, false, {2.0, 1.0, 0.5, 0.5});
    const FourChannels B = channels(3, 23, true, {0.5, 0.25, -2.0, 0});
    const FixedPoint peak = peakRgbLevel(E, B);
    // Red gives 2.0 + 0.5 * 0.5 = 2.25, ahead of green at 1.125, while blue would be -0.5. These
    // are exact binary fractions, so equality is safe to ask for.
    EXPECT_EQ(peak.value, 2.25);
    EXPECT_EQ(peak.intBits, 11);
    EXPECT_EQ(peak.fracBits, 27);

    // A channel that the fourth channel takes below zero counts as 0.
    const FixedPoint zero =
        peakRgbLevel(channels(7, 27, false, {0, 0, 0.5, 0.5}), channels(3, 23, true, {-1.0, -1.0, -2.0, 0}));
    EXPECT_EQ(zero.raw, 0u);
    // The sign is kept apart from the raw magnitude, so a clamped zero must also lose its negative
    // flag.
    EXPECT_FALSE(zero.negative);
    EXPECT_EQ(zero.intBits, 11);
}

TEST(ApplyBoostLimit, ScalesEveryChannelByBoostOverPeak)
{
    const FourChannels E = channels(7, 27, false, {2.0, 1.0, 0.5, 0.5});
    const FixedPoint peak = FixedPoint::uq(11, 27, 2.25);
    const FourChannels S = applyBoostLimit(E, FixedPoint::uq(4, 12, 1.5), peak);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(S[i].value, E[i].value * 1.5 / 2.25, 1e-6) << i;

    // A boost equal to the peak must skip the scaling altogether: raw equality would not survive
    // multiplying by a rounded ratio.
    const FourChannels unchanged = applyBoostLimit(E, FixedPoint::uq(4, 12, 2.25), peak);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(unchanged[i].raw, E[i].raw) << i;
}

TEST(OrderByPeak, LargestChannelFirstAndTheSlowerFallingNext)
{
    // S and B are in red, green, blue order, while Q and T come back sorted. T holds the change of
    // each level per unit moved, so T0 is minus the composition of the largest channel. In the
    // swap row blue (-0.1) falls more slowly than red (-0.3) and takes second place, although
    // green stays first.
    const struct
    {
        const char *name;
        std::array<double, 4> S;
        std::array<double, 3> B;
        std::array<double, 4> Q;
        double T0;
        bool go;
    } cases[] = {
        {"green largest", {0.2, 0.9, 0.5, 0.1}, {0.1, 0.5, 0.3}, {0.9, 0.2, 0.5, 0.1}, -0.5, true},
        {"swap: blue falls slower than red", {0.2, 0.9, 0.5, 0.1}, {0.3, 0.5, 0.1}, {0.9, 0.5, 0.2, 0.1}, -0.5, true},
        {"red wins a tie", {0.7, 0.7, 0.2, 0.1}, {0.5, 0.1, 0.4}, {0.7, 0.7, 0.2, 0.1}, -0.5, true},
        {"green wins a tie with blue", {0.2, 0.7, 0.7, 0.1}, {0.1, 0.5, 0.3}, {0.7, 0.2, 0.7, 0.1}, -0.5, true},
        {"fourth not below the largest", {0.5, 0.3, 0.2, 0.5}, {0.5, 0.5, 0.5}, {0.5, 0.3, 0.2, 0.5}, -0.5, false},
        {"largest does not fall", {0.8, 0.3, 0.2, 0.1}, {0.0, 0.5, 0.5}, {0.8, 0.3, 0.2, 0.1}, 0.0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const FourChannels S = channels(7, 27, false, c.S);
        // The colour channels lose their composition per unit moved and the fourth gains exactly
        // one, hence the negated entries and the final 1.0.
        const FourChannels NB = {FixedPoint::sq(3, 23, -c.B[0]), FixedPoint::sq(3, 23, -c.B[1]),
                                 FixedPoint::sq(3, 23, -c.B[2]), FixedPoint::uq(3, 23, 1.0)};
        const PeakOrder order = orderByPeak(S, NB);
        EXPECT_EQ(order.go, c.go);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(order.Q[i].value, c.Q[i], 1e-9) << i;
        EXPECT_NEAR(order.T[0].value, c.T0, 1e-6);
        EXPECT_EQ(order.T[3].value, 1.0);
        // The order of the second and third slopes is only required when balancing goes ahead.
        if (c.go) {
            EXPECT_GE(order.T[1].value, order.T[2].value);
        }
    }
}

TEST(PeakBalancingAmount, LimitsPerChannel)
{
    // Only channels that fall limit the amount; a zero composition gives a zero quotient.
    const FourChannels S = channels(7, 27, false, {1.2, 0.3, 0.1, 0});
    const FourChannels B = channels(3, 23, true, {0.8, 0.4, 0.0, 0});
    const FourChannels NB = {B[0].negated(), B[1].negated(), B[2].negated(), FixedPoint::uq(3, 23, 1.0)};
    const PeakOrder order = orderByPeak(S, NB);
    ASSERT_TRUE(order.go);
    PeakBalance balance;
    // Q and T are in sorted order but S and B stay in colour order, and the limits follow S and B:
    // 1.2 / 0.8 for red, 0.3 / 0.4 for green.
    printedBy([&] { balance = peakBalancingAmount(order.Q, order.T, S, B); });
    EXPECT_NEAR(balance.limits[0].value, 1.5, 1e-6);
    EXPECT_NEAR(balance.limits[1].value, 0.75, 1e-6);
    EXPECT_EQ(balance.limits[2].value, 0.0);
    // The flag tells blue's quotient of 0 from a real limit of 0; without it the smallest limit
    // would become 0 instead of 0.75.
    EXPECT_EQ(balance.limited, (std::array<bool, 3>{true, true, false}));
    EXPECT_TRUE(balance.anyLimited);
    EXPECT_NEAR(balance.smallestLimit.value, 0.75, 1e-6);
    EXPECT_NEAR(balance.amount.value, 0.3 / 1.4, 1e-6);
}

TEST(ShiftToFourthChannel, MovesTheAmountAndClampsAtZero)
{
    const FourChannels S = channels(7, 27, false, {0.6, 0.3, 0.1, 0.2});
    const FourChannels X = shiftToFourthChannel(S, FixedPoint::uq(8, 27, 0.5), amber);
    EXPECT_NEAR(X[0].value, 0.2, 1e-7);
    EXPECT_NEAR(X[1].value, 0.1, 1e-7);
    EXPECT_NEAR(X[2].value, 0.1, 1e-7);
    EXPECT_NEAR(X[3].value, 0.7, 1e-7);

    // A full unit would take red to 0.6 - 0.8 = -0.2, which must become a plain zero in the same
    // 8-bit integer format.
    const FourChannels below = shiftToFourthChannel(S, FixedPoint::uq(8, 27, 1.0), amber);
    EXPECT_EQ(below[0].raw, 0u);
    EXPECT_FALSE(below[0].negative);
    EXPECT_EQ(below[0].intBits, 8);
}

TEST(MinimumAndMaximumFourthAmount, FromTheChannelsAtFullDrive)
{
    // Red at 1.4 must come down to 1: u = 0.4 / 0.8. A falling fourth-channel composition for
    // blue (B2 < 0) rises as the fourth channel takes over and bounds V with (0.2 - 1) / -0.5.
    const FourChannels S = channels(7, 27, false, {1.4, 0.3, 0.2, 0.1});
    const FourChannels B = channels(3, 23, true, {0.8, 0.4, -0.5, 0});
    const MinimumFourth minimum = minimumFourthAmount(S, B);
    EXPECT_NEAR(minimum.amount.value, 0.5, 1e-6);
    // Each quotient is (S - 1) / B, the amount at which that channel sits exactly at full drive.
    // Green is already below 1 and falling, so its value is negative; blue rises and gets there at
    // 1.6.
    EXPECT_NEAR(minimum.quotients[1].value, -0.7 / 0.4, 1e-6);
    EXPECT_NEAR(minimum.quotients[2].value, 1.6, 1e-6);

    const FourChannels Q = channels(7, 27, false, {1.4, 0.3, 0.2, 0.1});
    const FixedPoint vc = FixedPoint::uq(8, 27, 0.75);
    // With the flag set, the limit 0.75 wins over blue's 1.6 and the fourth channel's headroom 1 -
    // 0.1 = 0.9. With it clear, 0.75 is ignored and the headroom decides.
    EXPECT_NEAR(maximumFourthAmount(Q, vc, true, minimum.quotients, S, B).value, 0.75, 1e-6);
    EXPECT_NEAR(maximumFourthAmount(Q, vc, false, minimum.quotients, S, B).value, 0.9, 1e-6);

    // Nothing at or below full drive rises and nothing is limited: the fourth channel's headroom.
    const FourChannels positiveB = channels(3, 23, true, {0.8, 0.4, 0.5, 0});
    const MinimumFourth none = minimumFourthAmount(S, positiveB);
    EXPECT_NEAR(maximumFourthAmount(Q, vc, false, none.quotients, S, positiveB).value, 0.9, 1e-6);
}

TEST(PreferredMix, EndsMeetTheLeastAndTheMostAmountExactly)
{
    const FourChannels S = channels(7, 27, false, {0.9, 0.5, 0.3, 0.05});
    const FixedPoint u = FixedPoint::uq(8, 27, 0.1);
    const FixedPoint V = FixedPoint::uq(8, 27, 0.6);
    const FourChannels atLeast = preferredMix(preference(0), u, V, S, amber);
    const FourChannels atMost = preferredMix(preference(100), u, V, S, amber);
    const FourChannels shiftedLeast = shiftToFourthChannel(S, u, amber);
    const FourChannels shiftedMost = shiftToFourthChannel(S, V, amber);
    // Raw equality at both ends means the blend may leave no rounding residue, even though the
    // preference format cannot hold 1.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(atLeast[i].raw, shiftedLeast[i].raw) << i;
        EXPECT_EQ(atMost[i].raw, shiftedMost[i].raw) << i;
    }
}

TEST(NormaliseToFullDrive, DividesByTheLargestLevel)
{
    const FourChannels Y = channels(8, 27, false, {1.5, 0.75, 0.3, 0.6});
    const FourChannels out = normaliseToFullDrive(Y, true, Y);
    // 1.5 times the reciprocal 2/3, rounded down to 26 bits (44739242): two units below 1.
    EXPECT_EQ(out[0].raw, 3u * 44739242u);
    EXPECT_NEAR(out[1].value, 0.5, 1e-7);
    EXPECT_NEAR(out[2].value, 0.2, 1e-7);
    EXPECT_NEAR(out[3].value, 0.4, 1e-7);

    // At or below 1 the levels pass unchanged; exactly 1 saturates just below.
    const FourChannels exact = normaliseToFullDrive(channels(8, 27, false, {1.0, 0.5, 0.25, 0}), true, Y);
    // With 27 fraction bits 1.0 would be raw 2^27, one more than fits. The third argument still
    // peaks at 1.5 here, yet 0.5 and 0.25 keep their exact bits, so the divisor does not come from
    // it in this mode.
    EXPECT_EQ(exact[0].raw, bit(27) - 1);
    EXPECT_EQ(exact[1].raw, bit(26));
    EXPECT_EQ(exact[2].raw, bit(25));
}

} // namespace
