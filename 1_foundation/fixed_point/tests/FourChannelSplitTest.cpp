#include "fixed_point/FourChannelSplit.h"

#include "FixedPointTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const FourChannels noComposition = channels(3, 23, true, {0, 0, 0, 0});
const FourChannels lift = channels(0, 27, false, {0.3, 0.6, 0.1, 0});

TEST(SplitToFourChannels, BlackGivesZerosWithoutDiagnostics)
{
    const FourChannels D = channels(0, 27, false, {0.2, 0.7, 0.1, 0.5});
    FourChannels O;
    const std::string printed = printedBy([&] {
        O = splitToFourChannels(true, channels(3, 23, true, {0, 0, 0, 0}), noComposition, lift, D);
    });
    EXPECT_EQ(printed, "");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(O[i].raw, 0u) << i;
        EXPECT_EQ(O[i].fracBits, 23) << i;
        EXPECT_EQ(O[i].intBits, 4) << i;
    }
}

TEST(SplitToFourChannels, UsualCaseSaturatesTheLuminanceRatio)
{
    // L = 26843546 / 2^27 keeps 27 fraction bits, M = 1677721 / 2^23 only 23: L / M lies just
    // above 1 and saturates UQ0.27. The headroom ratio (16 - 2^-23) / 16, rounded down by the
    // reciprocal, is smaller still and scales the colour.
    const FourChannels A = channels(3, 23, true, {1, 0, 0, 0});
    const FourChannels D = channels(0, 27, false, {0.2, 0, 0, 0});
    FourChannels O;
    const std::string printed = printedBy([&] {
        O = splitToFourChannels(true, A, channels(3, 23, true, {0.5, 0.2, 0.1, 0}), lift, D);
    });
    EXPECT_EQ(printed, quotientWarning(0, 0));
    EXPECT_EQ(O[0].raw, bit(23) - 1);
    EXPECT_EQ(O[1].raw, 0u);
    EXPECT_EQ(O[2].raw, 0u);
    EXPECT_EQ(O[3].raw, 0u);
}

TEST(SplitToFourChannels, PreviewModeKeepsTheColourAndNoFourthChannel)
{
    const FourChannels B = channels(3, 23, true, {0.8, 0.4, 0.05, 0});
    const FourChannels D = channels(0, 27, false, {0.2126, 0.7152, 0.0722, 0.4});
    const std::array<double, 3> colours[] = {
        {1.0, 1.0, 1.0}, {1.99, 0.5, 0.0}, {0.0, 0.0, 1.5}, {0.123, 0.456, 0.789}, {7.5, 7.5, 7.5}};
    for (const auto &colour : colours) {
        const FourChannels A = channels(3, 23, true, {colour[0], colour[1], colour[2], 0});
        FourChannels O;
        printedBy([&] { O = splitToFourChannels(true, A, B, lift, D); });
        EXPECT_EQ(O[3].raw, 0u);
        for (int i = 0; i < 3; ++i) {
            // The luminance ratio is 1 up to rounding and the headroom never limits below 8.
            EXPECT_LE(O[i].value, A[i].value) << colour[0] << " channel " << i;
            EXPECT_NEAR(O[i].value, A[i].value, 3 * std::ldexp(1.0, -23)) << colour[0] << " channel " << i;
        }
    }
}

TEST(BalanceChannels, LiftsANegativeChannelToZero)
{
    // One unit of the fourth channel stands for more red than the colour has: V0 = -0.5, and the
    // lift k = 0.5 / 0.5 brings red to zero and raises the others by k C.
    const FourChannels A = channels(3, 23, true, {0.5, 0.5, 0.5, 0});
    const FourChannels B = channels(3, 23, true, {1.0, 0.2, 0.2, 0});
    const FourChannels C = channels(0, 27, false, {0.5, 0.25, 0.25, 0});
    const FixedPoint z = FixedPoint::uq(4, 23, 1.0);

    const FourChannels V = removeFourthChannel(z, A, B);
    EXPECT_NEAR(V[0].value, -0.5, 1e-6);
    EXPECT_NEAR(V[1].value, 0.3, 1e-6);
    EXPECT_EQ(V[3].raw, 0u);

    const FixedPoint k = negativeLiftAmount(C, V);
    EXPECT_NEAR(k.value, 1.0, 1e-6);

    const FourChannels W = balanceChannels(A, B, C, z);
    EXPECT_NEAR(W[0].value, 0.0, 2e-7);
    EXPECT_GE(W[0].value, 0.0);
    EXPECT_NEAR(W[1].value, 0.55, 1e-6);
    EXPECT_NEAR(W[2].value, 0.55, 1e-6);
    EXPECT_EQ(W[3].raw, z.raw);
}

TEST(BalanceChannels, NoLiftForANonNegativeRemainder)
{
    const FourChannels V = channels(8, 23, true, {0.25, 0.0, 1.0, 0});
    const FixedPoint k = negativeLiftAmount(lift, V);
    EXPECT_EQ(k.raw, 0u);
    EXPECT_FALSE(k.negative);
    EXPECT_EQ(k.intBits, 12);
    EXPECT_EQ(k.fracBits, 23);
}

TEST(SortedChannelProducts, OrdersByTheColourProducts)
{
    const FourChannels r = channels(3, 24, false, {1, 1, 1, 0});
    const FourChannels B = channels(3, 23, true, {0.1, 0.2, 0.3, 0});
    const struct
    {
        std::array<double, 3> colour;
        std::array<int, 3> order;
    } cases[] = {
        {{0.1, 0.5, 0.3}, {0, 2, 1}}, // green above red, blue above red
        {{0.4, 0.5, 0.3}, {2, 0, 1}}, // green above red, blue not
        {{0.5, 0.4, 0.3}, {2, 1, 0}}, // green not above red, red above blue
        {{0.3, 0.2, 0.5}, {1, 0, 2}}, // green not above red, red not above blue
        {{0.3, 0.3, 0.3}, {1, 0, 2}}, // all equal
    };
    for (const auto &c : cases) {
        const FourChannels A = channels(3, 23, true, {c.colour[0], c.colour[1], c.colour[2], 0});
        const ChannelProducts p = sortedChannelProducts(A, B, r);
        EXPECT_EQ(p.channel, c.order) << c.colour[0] << " " << c.colour[1] << " " << c.colour[2];
        for (int position = 0; position < 3; ++position) {
            const int channel = c.order[position];
            EXPECT_NEAR(p.colour[position].value, c.colour[channel], 1e-6);
            EXPECT_NEAR(p.composition[position].value, -B[channel].value, 1e-6);
        }
    }
}

TEST(FourthChannelAmount, ZeroForAColourWithoutNegativeChannels)
{
    const FourChannels A = channels(3, 23, true, {0.5, 0.0, 1.2, 0});
    const FourChannels B = channels(3, 23, true, {-0.4, 0.1, 0.1, 0});
    const FixedPoint z = fourthChannelAmount(A, B, lift);
    EXPECT_EQ(z.raw, 0u);
    EXPECT_EQ(z.intBits, 4);
    EXPECT_EQ(z.fracBits, 23);
}

TEST(FourthChannelAmount, LeastAmountThatClearsTheNegativeChannel)
{
    // Red is below zero and each unit of the fourth channel raises it by 0.4: 0.5 units bring it
    // to zero while green and blue stay positive.
    const FourChannels A = channels(3, 23, true, {-0.2, 0.5, 0.5, 0});
    const FourChannels B = channels(3, 23, true, {-0.4, 0.1, 0.1, 0});
    const FourChannels C = channels(0, 27, false, {0.5, 0.5, 0.5, 0});
    FixedPoint z;
    printedBy([&] { z = fourthChannelAmount(A, B, C); });
    EXPECT_NEAR(z.value, 0.5, 1e-6);

    FourChannels O;
    printedBy([&] { O = splitToFourChannels(false, A, B, C, channels(0, 27, false, {0.3, 0.6, 0.1, 0.2})); });
    EXPECT_GT(O[3].value, 0.0);
    EXPECT_NEAR(O[0].value, 0.0, 1e-6);
}

TEST(FourthChannelAmount, ZeroWhenTheFourthChannelCannotHelp)
{
    // Moving onto the fourth channel raises red but lowers blue just as fast: the lowest channel
    // is best at zero.
    const FourChannels A = channels(3, 23, true, {-0.2, 0.5, -0.2, 0});
    const FourChannels B = channels(3, 23, true, {-0.4, 0.1, 0.4, 0});
    const FourChannels C = channels(0, 27, false, {0.5, 0.5, 0.5, 0});
    FixedPoint z;
    printedBy([&] { z = fourthChannelAmount(A, B, C); });
    EXPECT_EQ(z.raw, 0u);
}

} // namespace
