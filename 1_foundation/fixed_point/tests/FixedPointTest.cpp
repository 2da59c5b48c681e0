/*
 * Pins the fixed-point arithmetic to exact raw integers, since the mixing stages must match the
 * panels bit for bit and a result that is merely close would not do. The tests climb from the
 * reciprocal table and the integer reciprocal through assignment to the operators built on them,
 * so the first failing group points to the lowest broken layer. Text printed by the arithmetic is
 * captured and compared too, which makes the wording of its messages part of the contract.
 */
#include "fixed_point/FixedPoint.h"

#include "FixedPointTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

TEST(ReciprocalSquareTable, HoldsTheListedRows)
{
    const auto &table = reciprocalSquareTable();
    const std::pair<int, uint32_t> rows[] = {{0, 32767},  {1, 32261},  {2, 31767},  {3, 31284}, {63, 14716},
                                             {64, 14563}, {65, 14413}, {126, 8321}, {127, 8256}};
    for (const auto &[k, expected] : rows)
        EXPECT_EQ(table[k], expected) << "k " << k;
    for (int k = 0; k < 128; ++k) {
        // The rule behind the rows is 32768 / (1 + k / 128)^2, rounded down: k = 64 gives 32768 /
        // 2.25 = 14563.6, so 14563. Row 0 would be 32768, which needs a sixteenth bit, and is
        // capped at 32767.
        const double exact = 32768.0 / ((1.0 + k / 128.0) * (1.0 + k / 128.0));
        EXPECT_EQ(table[k], uint32_t(std::min(32767.0, std::floor(exact)))) << "k " << k;
    }
}

TEST(IntegerReciprocal, ListedValues)
{
    // The result approximates 2^51 / x: 3 x 2^23 gives 2^28 / 3, so 89478485. Inputs below 2^24
    // give 0, and exact powers of two come out one unit short, 2^27 - 1 for 2^24, which later
    // shows up in quotients.
    EXPECT_EQ(integerReciprocal(0), 0u);
    EXPECT_EQ(integerReciprocal(bit(24) - 1), 0u);
    EXPECT_EQ(integerReciprocal(bit(24)), 134217727u);
    EXPECT_EQ(integerReciprocal(bit(26)), 33554431u);
    EXPECT_EQ(integerReciprocal(3 * bit(23)), 89478485u);
}

TEST(IntegerReciprocal, EveryMantissaWithinFourUnits)
{
    uint64_t worstX = 0;
    double worstError = 0;
    // One octave covers every 25-bit mantissa, and larger inputs reduce to it by shifting, so this
    // loop bounds the error for them as well. The results lie between about 2^26 and 2^27, so four
    // units are a relative error of at most about 2^-24.
    for (uint64_t x = bit(24); x < bit(25); ++x) {
        const double error = std::fabs(double(integerReciprocal(x)) - std::ldexp(1.0, 51) / double(x));
        if (error > worstError) {
            worstError = error;
            worstX = x;
        }
    }
    EXPECT_LE(worstError, 4.0) << "at x = " << worstX;
}

TEST(IntegerReciprocal, LargerInputsAreNormalisedFirst)
{
    for (uint64_t x : {bit(24) + 12345, 3 * bit(23), bit(25) - 1}) {
        // Doubling x halves its reciprocal, and the halving must drop the low bits rather than
        // recompute them, hence exact equality with the shifted result.
        for (unsigned s : {1u, 5u, 20u})
            EXPECT_EQ(integerReciprocal(x << s), integerReciprocal(x) >> s) << x << " << " << s;
    }
}

// The quantised number is what raw stands for, while value may keep the unrounded input, so both
// are checked. Exactly one of the two sign flags must be set, also for zero. Whether the format is
// signed is left to the callers.
void expectNumber(const FixedPoint &x, uint8_t intBits, uint8_t fracBits, uint64_t raw, bool negative, double quantised,
                  double value)
{
    EXPECT_EQ(x.intBits, intBits);
    EXPECT_EQ(x.fracBits, fracBits);
    EXPECT_EQ(x.raw, raw);
    EXPECT_EQ(x.negative, negative);
    EXPECT_NE(x.positive, x.negative);
    EXPECT_DOUBLE_EQ(x.quantised, quantised);
    EXPECT_DOUBLE_EQ(x.value, value);
}

// The stored widths are listed apart from the requested ones because a signed format gains a bit
// on assignment: an integer bit normally, a fraction bit when it has no integer bits.
struct AssignCase
{
    const char *name;
    uint8_t intBits, fracBits;
    bool isSigned;
    double v;
    uint8_t storedIntBits, storedFracBits;
    uint64_t raw;
    bool negative;
    double quantised, value;
};

TEST(FixedPointAssign, RoundsAndSaturatesAsListed)
{
    const double justBelowOne = 1.0 - std::ldexp(1.0, -27);
    const double justBelowEight = 8.0 - std::ldexp(1.0, -23);
    // Positive numbers saturate at the requested width, but a negative magnitude may also use the
    // added bit: in SQ3.23, 9 becomes 8 - 2^-23 while -9 stays, up to a magnitude of 16 - 2^-23.
    // Rounding alone leaves value untouched (0.1 x 2^23 = 838860.8 is stored as 838861, value
    // still 0.1); saturation replaces value with the limit.
    const AssignCase cases[] = {
        {"SQ3.23 1.5", 3, 23, true, 1.5, 4, 23, 12582912, false, 1.5, 1.5},
        {"SQ3.23 -1.5", 3, 23, true, -1.5, 4, 23, 12582912, true, -1.5, -1.5},
        {"UQ0.27 1.0 saturates", 0, 27, false, 1.0, 0, 27, bit(27) - 1, false, justBelowOne, justBelowOne},
        {"SQ3.23 9.0 saturates", 3, 23, true, 9.0, 4, 23, bit(26) - 1, false, justBelowEight, justBelowEight},
        {"SQ3.23 -9.0 fits the sign bit", 3, 23, true, -9.0, 4, 23, 75497472, true, -9.0, -9.0},
        {"SQ3.23 -16.0 saturates", 3, 23, true, -16.0, 4, 23, bit(27) - 1, true, -(16.0 - std::ldexp(1.0, -23)),
         -(16.0 - std::ldexp(1.0, -23))},
        {"UQ2.4 fraction rounds into the integer", 2, 4, false, 1.99999, 2, 4, 32, false, 2.0, 1.99999},
        {"UQ0.4 saturates instead", 0, 4, false, 1.99999, 0, 4, 15, false, 0.9375, 0.9375},
        {"UQ0.16 rounds half away from zero", 0, 16, false, 1.5 / 65536, 0, 16, 2, false, 2.0 / 65536, 1.5 / 65536},
        {"SQ0.15 gets the sign bit as a fraction bit", 0, 15, true, 0.25, 0, 16, 16384, false, 0.25, 0.25},
        {"UQ4.23 keeps the unrounded value", 4, 23, false, 0.1, 4, 23, 838861, false, 838861.0 / bit(23), 0.1},
        {"tiny negative rounds to a zero magnitude", 3, 23, true, -1e-12, 4, 23, 0, true, 0.0, -1e-12},
        {"UQ7.27 0", 7, 27, false, 0.0, 7, 27, 0, false, 0.0, 0.0},
    };
    for (const AssignCase &c : cases) {
        SCOPED_TRACE(c.name);
        FixedPoint x;
        x.assign(c.intBits, c.fracBits, c.isSigned, c.v);
        expectNumber(x, c.storedIntBits, c.storedFracBits, c.raw, c.negative, c.quantised, c.value);
        EXPECT_EQ(x.isSigned, c.isSigned);
    }
}

// The refused assignment keeps raw, the widths, value and quantised of the earlier number, but the
// sign flags and the signedness do change: value still reads -1.5 while negative is clear.
TEST(FixedPointAssign, NegativeIntoUnsignedPrintsAndKeepsTheNumber)
{
    FixedPoint x = FixedPoint::sq(3, 23, -1.5);
    const std::string printed = printedBy([&] { x.assign(7, 27, false, -0.5); });
    EXPECT_EQ(printed, "!!! ERROR - Can't assign a signed value to an unsigned type!\n");
    EXPECT_EQ(x.raw, 12582912u);
    EXPECT_EQ(x.intBits, 4);
    EXPECT_EQ(x.fracBits, 23);
    EXPECT_DOUBLE_EQ(x.value, -1.5);
    EXPECT_DOUBLE_EQ(x.quantised, -1.5);
    EXPECT_FALSE(x.negative);
    EXPECT_TRUE(x.positive);
    EXPECT_FALSE(x.isSigned);
}

TEST(FixedPointAssign, NonFiniteAndHugeValuesSaturate)
{
    // The last of these is 2^64, the first double beyond a 64-bit integer, so saturation has to be
    // decided before the conversion to an integer. NaN is stored as 0 instead.
    for (double v : {double(INFINITY), 1e30, 18446744073709551616.0}) {
        const FixedPoint x = FixedPoint::uq(3, 24, v);
        EXPECT_EQ(x.raw, bit(27) - 1) << v;
        EXPECT_DOUBLE_EQ(x.value, 8.0 - std::ldexp(1.0, -24)) << v;
    }
    const FixedPoint nan = FixedPoint::uq(3, 24, NAN);
    EXPECT_EQ(nan.raw, 0u);
    EXPECT_EQ(nan.quantised, 0.0);
}

TEST(FixedPointAssign, QuantisedValuesComeBackUnchanged)
{
    // A value already on the grid of its format is stored exactly: assign, then assign its quantised
    // value again, or rebuild it from its raw, in the same format.
    const struct
    {
        uint8_t intBits, fracBits;
        bool isSigned;
    } formats[] = {{3, 23, true}, {0, 27, false}, {7, 27, false}, {4, 12, false}, {11, 23, true}, {0, 16, false}};
    for (const auto &format : formats) {
        for (int step = -40; step <= 40; ++step) {
            // The values run from -6.92 to 6.92, so the formats without integer bits saturate for
            // many of them, and a saturated number must come back unchanged as well.
            const double v = step * 0.173;
            if (v < 0 && !format.isSigned)
                continue;
            FixedPoint first;
            first.assign(format.intBits, format.fracBits, format.isSigned, v);
            FixedPoint again;
            again.assign(format.intBits, format.fracBits, format.isSigned, first.quantised);
            EXPECT_EQ(again.raw, first.raw) << v;
            // The widths passed here are the stored ones, 4.23 for a number assigned as SQ3.23,
            // because the raw integer belongs to those.
            const FixedPoint rebuilt =
                FixedPoint::ofRaw(first.raw, first.negative, first.intBits, first.fracBits, first.isSigned);
            EXPECT_EQ(rebuilt.quantised, first.quantised) << v;
        }
    }
}

TEST(FixedPointFromRaw, ZeroIsNeverNegative)
{
    const FixedPoint zero = FixedPoint::ofRaw(0, true, 8, 27, true);
    EXPECT_FALSE(zero.negative);
    EXPECT_TRUE(zero.positive);
    EXPECT_EQ(zero.value, 0.0);
    // A number built from its raw may be negative in an unsigned format; the sign flag and the
    // signedness are independent, and the addition cases below use such an operand.
    const FixedPoint x = FixedPoint::ofRaw(3 * bit(25), true, 0, 27, false);
    EXPECT_TRUE(x.negative);
    EXPECT_DOUBLE_EQ(x.value, -0.75);
    EXPECT_DOUBLE_EQ(x.quantised, -0.75);
    EXPECT_FALSE(x.isSigned);
}

// A single expected value is enough for both quantised and value, because the operators compute
// from the raw integers and leave no unrounded remainder in the result.
struct BinaryCase
{
    const char *name;
    FixedPoint a, b;
    uint8_t intBits, fracBits;
    uint64_t raw;
    bool negative;
    double value;
};

void expectResult(const FixedPoint &r, const BinaryCase &c)
{
    SCOPED_TRACE(c.name);
    expectNumber(r, c.intBits, c.fracBits, c.raw, c.negative, c.value, c.value);
}

TEST(FixedPointMultiply, RoundsMasksAndSaturates)
{
    const FixedPoint oneAndHalf = FixedPoint::uq(1, 27, 1.5);
    const FixedPoint minusThreeQuarters = FixedPoint::ofRaw(3 * bit(25), true, 0, 27, true);
    const FixedPoint threeQuarters = FixedPoint::ofRaw(3 * bit(25), false, 0, 27, true);
    const FixedPoint half = FixedPoint::uq(0, 27, 0.5);
    // With two fraction bits, 0.375 is 1.5 units: opposite signs give 2 units (-0.5), equal signs
    // 1 unit (0.25). In the last case 0.2 enters as 26843546 / 2^27, and the product carries that
    // rounded number, not 0.2 itself. A signed product gets no extra bit, unlike an assigned
    // number.
    const BinaryCase cases[] = {
        {"1.5 x 1.5 saturates UQ1.27", oneAndHalf, oneAndHalf, 1, 27, bit(28) - 1, false,
         double(bit(28) - 1) / bit(27)},
        {"1.5 x 1.5 fits UQ2.27", oneAndHalf, oneAndHalf, 2, 27, 9 * bit(25), false, 2.25},
        {"different signs round up in magnitude", minusThreeQuarters, half, 0, 2, 2, true, -0.5},
        {"equal signs truncate", threeQuarters, half, 0, 2, 1, false, 0.25},
        {"saturation keeps the sign", FixedPoint::sq(3, 23, -3.0), FixedPoint::sq(3, 23, 3.0), 3, 23, bit(26) - 1, true,
         -double(bit(26) - 1) / bit(23)},
        {"zero product is not negative", FixedPoint::sq(3, 23, -1.0), FixedPoint::uq(4, 23, 0.0), 7, 23, 0, false, 0.0},
        {"mixed fraction widths", FixedPoint::sq(3, 23, 1.0), FixedPoint::uq(0, 27, 0.2), 3, 27, 26843546, false,
         26843546.0 / bit(27)},
    };
    for (const BinaryCase &c : cases)
        expectResult(multiply(c.a, c.b, c.intBits, c.fracBits), c);
}

TEST(FixedPointMultiply, SignedWhenEitherOperandIs)
{
    EXPECT_TRUE(multiply(FixedPoint::sq(3, 23, 1.0), FixedPoint::uq(3, 23, 1.0), 7, 23).isSigned);
    EXPECT_TRUE(multiply(FixedPoint::uq(3, 23, 1.0), FixedPoint::sq(3, 23, 1.0), 7, 23).isSigned);
    EXPECT_FALSE(multiply(FixedPoint::uq(3, 23, 1.0), FixedPoint::uq(3, 23, 1.0), 7, 23).isSigned);
}

TEST(FixedPointMultiply, WideningMovesFractionBitsAndSaysSo)
{
    const FixedPoint oneAndHalf = FixedPoint::uq(1, 27, 1.5);
    FixedPoint r;
    // The total width stays 28 bits: the integer bit that 2.25 needs is taken from the fraction,
    // so raw is 9 x 2^24 over 2^26.
    std::string printed = printedBy([&] { r = multiply(oneAndHalf, oneAndHalf, 1, 27, true); });
    EXPECT_EQ(printed, "!!! INFO - Updated intBits 1 -> 2 and fracBits 27 -> 26 to fit result\n");
    EXPECT_EQ(r.intBits, 2);
    EXPECT_EQ(r.fracBits, 26);
    EXPECT_EQ(r.raw, 9 * bit(24));
    EXPECT_DOUBLE_EQ(r.value, 2.25);

    // 6 x 7 = 42 needs six integer bits; the widened product truncates for either sign.
    const FixedPoint six = FixedPoint::ofRaw(6 * bit(23) + 1, true, 3, 23, true);
    const FixedPoint seven = FixedPoint::uq(3, 23, 7.0);
    printed = printedBy([&] { r = multiply(six, seven, 2, 23, true); });
    EXPECT_EQ(printed, "!!! INFO - Updated intBits 2 -> 6 and fracBits 23 -> 19 to fit result\n");
    EXPECT_EQ(r.raw, (42 * bit(46) + 7 * bit(23)) >> 27);
    EXPECT_TRUE(r.negative);

    // Without overflow nothing is printed and the format stays.
    printed = printedBy([&] { r = multiply(oneAndHalf, oneAndHalf, 2, 27, true); });
    EXPECT_EQ(printed, "");
    EXPECT_EQ(r.intBits, 2);
}

TEST(FixedPointAdd, AlignsSumsWithSignsAndRescales)
{
    const FixedPoint quarter = FixedPoint::uq(0, 27, 0.25);
    const FixedPoint minusThreeQuarters = FixedPoint::ofRaw(3 * bit(25), true, 0, 27, false);
    // Operands of different fraction widths are aligned before adding, and the sum is then moved
    // to the requested width, dropping bits when that is narrower. The integer width is not
    // enforced: 15 + 15 is held as 30 in a format of four integer bits, so the caller must ask for
    // a wide enough one.
    const BinaryCase cases[] = {
        {"0.25 + -0.75", quarter, minusThreeQuarters, 0, 27, bit(26), true, -0.5},
        {"-0.75 + 0.25", minusThreeQuarters, quarter, 0, 27, bit(26), true, -0.5},
        {"opposites cancel", quarter, FixedPoint::ofRaw(bit(25), true, 0, 27, false), 0, 27, 0, false, 0.0},
        {"23 and 27 fraction bits into 23", FixedPoint::sq(3, 23, 1.0), quarter, 5, 23, 5 * bit(21), false, 1.25},
        {"rescaled up to 27", FixedPoint::sq(3, 23, 1.5), FixedPoint::sq(3, 23, 0.25), 5, 27, 7 * bit(25), false, 1.75},
        {"rescaling down truncates", FixedPoint::ofRaw(bit(27) - 1, false, 0, 27, false), FixedPoint::uq(0, 27, 0.0), 0,
         23, bit(23) - 1, false, double(bit(23) - 1) / bit(23)},
        {"no mask to the format", FixedPoint::uq(4, 23, 15.0), FixedPoint::uq(4, 23, 15.0), 4, 23, 30 * bit(23), false,
         30.0},
    };
    for (const BinaryCase &c : cases)
        expectResult(add(c.a, c.b, c.intBits, c.fracBits), c);
}

TEST(FixedPointSubtract, AddsTheNegatedOperand)
{
    // The difference is signed even for two unsigned operands, since 0.25 - 0.75 must be able to
    // go negative. The integer width stays as requested, with no bit added for the sign.
    const BinaryCase cases[] = {
        {"0.25 - 0.75", FixedPoint::uq(0, 27, 0.25), FixedPoint::uq(0, 27, 0.75), 1, 27, bit(26), true, -0.5},
        {"1 - -0.5", FixedPoint::sq(3, 23, 1.0), FixedPoint::sq(3, 23, -0.5), 8, 23, 3 * bit(22), false, 1.5},
        {"x - 0", FixedPoint::uq(7, 27, 1.0), FixedPoint::uq(7, 27, 0.0), 8, 27, bit(27), false, 1.0},
    };
    for (const BinaryCase &c : cases) {
        const FixedPoint r = subtract(c.a, c.b, c.intBits, c.fracBits);
        expectResult(r, c);
        EXPECT_TRUE(r.isSigned) << c.name;
    }

    const FixedPoint n = FixedPoint::uq(3, 23, 0.5).negated();
    EXPECT_TRUE(n.negative);
    EXPECT_TRUE(n.isSigned);
    EXPECT_EQ(n.raw, bit(22));
    EXPECT_EQ(n.value, -0.5);
    EXPECT_FALSE(FixedPoint::uq(3, 23, 0.0).negated().negative);
}

TEST(FixedPointQuotient, ThroughTheReciprocal)
{
    // 2^27 / 3 is 44739242.67, and the quotient is truncated.
    EXPECT_EQ(quotient(FixedPoint::uq(1, 27, 1.0), FixedPoint::uq(2, 27, 3.0), 0, 27, false), 44739242.0 / bit(27));
    // A power-of-two divisor has the reciprocal 2^27 - 1, one unit short.
    EXPECT_EQ(quotient(FixedPoint::uq(1, 27, 1.0), FixedPoint::uq(2, 27, 2.0), 0, 27, false),
              double(bit(26) - 1) / bit(27));
    // Signs: the unsigned quotient is the quotient of the magnitudes.
    const FixedPoint minusOne = FixedPoint::sq(3, 23, -1.0);
    const FixedPoint four = FixedPoint::uq(3, 23, 4.0);
    EXPECT_EQ(quotient(minusOne, four, 0, 27, true), -0.25 + std::ldexp(1.0, -27));
    EXPECT_EQ(quotient(minusOne, four, 0, 27, false), 0.25 - std::ldexp(1.0, -27));
    EXPECT_EQ(quotientInFormatOf(FixedPoint::uq(3, 23, 2.0), FixedPoint::uq(3, 23, 4.0), false),
              double(bit(22) - 1) / bit(23));
}

TEST(FixedPointQuotient, ZeroDivisorGivesZero)
{
    std::string printed = printedBy(
        [] { EXPECT_EQ(quotient(FixedPoint::uq(3, 23, 5.0), FixedPoint::uq(3, 23, 0.0), 3, 23, true), 0.0); });
    // Dividing by zero is an ordinary case that yields 0 without a message; the zero mantissa
    // reciprocal makes the product vanish.
    EXPECT_EQ(printed, "");
    EXPECT_EQ(reciprocal(FixedPoint::uq(3, 23, 0.0)).mantissaReciprocal, 0u);
}

TEST(FixedPointQuotient, SaturatesWithAWarning)
{
    double q = 0;
    // 8 / 0.5 comes out just below 16 and needs four integer bits where three are allowed, the two
    // numbers in the warning. The result is the largest number of the format, just below 8.
    std::string printed =
        printedBy([&] { q = quotient(FixedPoint::uq(4, 27, 8.0), FixedPoint::uq(0, 27, 0.5), 3, 27, false); });
    EXPECT_EQ(printed, quotientWarning(4, 3));
    EXPECT_EQ(q, double(bit(30) - 1) / bit(27));

    // A signed quotient of opposite signs takes the extra negative step.
    printed = printedBy([&] { q = quotient(FixedPoint::sq(4, 27, -8.0), FixedPoint::uq(0, 27, 0.5), 3, 27, true); });
    EXPECT_EQ(printed, quotientWarning(4, 3));
    EXPECT_EQ(q, -8.0);
}

TEST(FixedPointQuotient, LimitsTheFractionToTheAvailablePrecision)
{
    double q = 0;
    const std::string printed =
        printedBy([&] { q = quotient(FixedPoint::uq(3, 4, 1.0), FixedPoint::uq(3, 4, 2.0), 3, 40, false); });
    EXPECT_EQ(printed,
              "The requested fractional precision of the quotient exceeds the available fractional precision\n");
    // Forty fraction bits are asked for, but the result carries 28: one unit short of 2^27, over
    // 2^28, which is just below 0.5.
    EXPECT_EQ(q, double(bit(27) - 1) / bit(28));
}

TEST(FixedPointQuotient, SmallDivisorsSaturateInsteadOfWrapping)
{
    // 1 / 0.0001 scales the product by 2^14 on top of about 2^53: it must saturate at 8 integer
    // bits, not wrap around 64 bits into a small number.
    double q = 0;
    const std::string printed =
        printedBy([&] { q = quotient(FixedPoint::uq(7, 27, 1.0), FixedPoint::sq(3, 23, 0.0001), 8, 27, true); });
    // The quotient is about 10000, between 2^13 and 2^14, so it needs 14 integer bits; with eight
    // it stops just below 256.
    EXPECT_EQ(printed, quotientWarning(14, 8));
    EXPECT_EQ(q, double(bit(35) - 1) / bit(27));

    // Wrapped, 0.5 / 0.00008 came out as 106.8 and escaped the saturation.
    printedBy([&] { q = quotient(FixedPoint::uq(7, 27, 0.5), FixedPoint::sq(3, 23, 0.00008), 8, 27, true); });
    EXPECT_EQ(q, double(bit(35) - 1) / bit(27));
}

TEST(FixedPointReciprocal, MantissaAndExponent)
{
    const struct
    {
        FixedPoint b;
        uint32_t mantissaReciprocal;
        int exponent;
    } cases[] = {
        {FixedPoint::uq(2, 27, 3.0), 89478485, 1},
        {FixedPoint::uq(0, 27, 0.5), 134217727, -1},
        {FixedPoint::uq(5, 0, 16.0), 134217727, 4},
        {FixedPoint::ofRaw(1, false, 0, 27, false), 134217727, -27},
        {FixedPoint::ofRaw(bit(39) + bit(38), false, 8, 27, false), 89478485, 12},
    };
    for (const auto &c : cases) {
        const FixedPointReciprocal r = reciprocal(c.b);
        EXPECT_EQ(r.mantissaReciprocal, c.mantissaReciprocal) << c.b.value;
        EXPECT_EQ(r.exponent, c.exponent) << c.b.value;
    }
}

TEST(FixedPointDivide, ReassignsTheDividendAndTheQuotient)
{
    // A signed dividend is assigned again and gains one more integer bit: SQ3.23 -9 stays -9.
    const FixedPoint minusNine = FixedPoint::sq(3, 23, -9.0);
    FixedPoint r = divide(minusNine, FixedPoint::uq(3, 23, 4.0), 3, 23);
    // 9 / 4 is 9 x 2^21 units of 2^-23, less one unit because the divisor is a power of two.
    EXPECT_EQ(r.value, -double(9 * bit(21) - 1) / bit(23));
    EXPECT_TRUE(r.isSigned);
    EXPECT_EQ(r.intBits, 4);
    EXPECT_EQ(r.fracBits, 23);

    r = divide(FixedPoint::uq(7, 27, 1.0), FixedPoint::sq(3, 23, 0.5), 8, 27);
    // The reciprocal's missing unit is doubled by the division by 0.5, so the result is 2^-26
    // below 2 rather than 2^-27. The quotient is unsigned like its dividend, although the divisor
    // is signed.
    EXPECT_DOUBLE_EQ(r.value, 2.0 - std::ldexp(1.0, -26));
    EXPECT_FALSE(r.isSigned);
    EXPECT_EQ(r.intBits, 8);
    EXPECT_EQ(r.fracBits, 27);

    // A signed dividend without integer bits gains a fraction bit, and its unrounded value is
    // what is assigned again: SQ0.3 holds 0.28 as 0.25, the re-assigned dividend as 0.28125.
    const FixedPoint dividend = FixedPoint::sq(0, 3, 0.28);
    // The first assignment works in sixteenths, where 0.28 is 4.48 and rounds to 4; the second
    // works in thirty-seconds, where it is 8.96 and rounds to 9, which is 0.28125.
    EXPECT_EQ(dividend.quantised, 0.25);
    r = divide(dividend, FixedPoint::uq(3, 23, 1.0), 0, 27);
    EXPECT_EQ(r.value, 0.28125 - std::ldexp(1.0, -27));
}

} // namespace
