#pragma once
// Software model of the sign-and-magnitude fixed-point arithmetic of the panels' spectral-light
// mixing. The spectral preview repeats that mixing on these numbers so that it shows exactly the
// levels the hardware drives; every rounding, mask and saturation below is part of that contract.
//
// A number holds its magnitude in `raw` (units of 2^-fracBits) and its sign in `negative`. Formats
// are named UQI.F (unsigned) and SQI.F (signed): I integer and F fraction bits as requested. A
// signed `assign` stores one more bit for the sign: intBits I + 1, or fracBits F + 1 when I is 0.
// `fromRaw` and the arithmetic operations store exactly the widths they are given.
//
// Nothing fails: problems are reported as lines on standard output (the texts are fixed, callers
// and tests compare them) and every operation returns a defined number. Operands are taken by
// value and never changed. Pure functions; any thread may call. The reciprocal table is built
// once, thread-safely, on first use.

#include <array>
#include <cstdint>

struct FixedPoint
{
    // As last given to `assign` (not rounded); after an operation or a saturation equal to `quantised`.
    double value = 0.0;
    // Magnitude in units of 2^-fracBits.
    uint64_t raw = 0;
    uint8_t intBits = 0;
    uint8_t fracBits = 0;
    // Never set for a zero result of arithmetic.
    bool negative = false;
    // Always !negative.
    bool positive = true;
    bool isSigned = false;
    // raw / 2^fracBits, negated when negative.
    double quantised = 0.0;

    // Sets the number from a double: rounds the fraction to nearest (halves away from zero) and
    // saturates to the largest magnitude when the integer part does not fit. An unsigned format
    // given a negative value prints an error line and keeps its previous magnitude and widths
    // (the sign flags are reset and isSigned cleared).
    void assign(uint8_t intBits, uint8_t fracBits, bool isSigned, double v);
    // Takes the magnitude as it is; n marks a negative number unless r is 0.
    void fromRaw(uint64_t r, bool n, uint8_t intBits, uint8_t fracBits, bool isSigned);

    // A fresh `assign` of v in UQI.F or SQI.F.
    static FixedPoint uq(uint8_t intBits, uint8_t fracBits, double v);
    static FixedPoint sq(uint8_t intBits, uint8_t fracBits, double v);
    static FixedPoint ofRaw(uint64_t r, bool n, uint8_t intBits, uint8_t fracBits, bool isSigned);

    // The negated copy used by the mixing stages: value and quantised negated, negative when the
    // value was above zero, isSigned set, raw and widths unchanged.
    FixedPoint negated() const;
};

// Product in format I.F. The product of the raws is taken modulo 2^64 and shifted down to F
// fraction bits: truncated for a positive result, rounded up in magnitude for a negative one,
// then masked to I + F bits. When the integer part does not fit, the result saturates to the
// largest magnitude of I.F, or with widen set the format takes bits from the fraction until it
// fits (printing an information line). Callers keep F at most a.fracBits + b.fracBits.
FixedPoint multiply(const FixedPoint &a, const FixedPoint &b, uint8_t intBits, uint8_t fracBits, bool widen = false);

// Sum in format I.F: fractions aligned, summed with signs, rescaled to F (truncating), sign taken
// from the sum of the quantised doubles. No saturation and no mask.
FixedPoint add(const FixedPoint &a, const FixedPoint &b, uint8_t intBits, uint8_t fracBits);
// a + (negated b).
FixedPoint subtract(const FixedPoint &a, const FixedPoint &b, uint8_t intBits, uint8_t fracBits);

// a / b through the reciprocal of b, in format I.F; an unsigned quotient is the quotient of the
// magnitudes. A quotient whose integer part does not fit saturates (with a warning line); a zero
// divisor gives 0.
double quotient(const FixedPoint &a, const FixedPoint &b, uint8_t intBits, uint8_t fracBits, bool signedResult);
double quotientInFormatOf(const FixedPoint &a, const FixedPoint &b, bool signedResult);
// x / y re-assigned in I.F (signed when the quotient is negative). x is first assigned again
// from its value in its own format, so a signed x gains one more integer bit.
FixedPoint divide(const FixedPoint &x, const FixedPoint &y, uint8_t intBits, uint8_t fracBits);

struct FixedPointReciprocal
{
    // About 2^27 / mantissa, the mantissa of b being in [1, 2): in (2^26, 2^27]; 0 for b = 0.
    uint32_t mantissaReciprocal = 0;
    // b = mantissa * 2^exponent.
    int exponent = 0;
};
FixedPointReciprocal reciprocal(const FixedPoint &b);

// About 2^51 / x for x >= 2^24 (0 below): a table of reciprocal squares, a linear step and one
// Newton-Raphson step. Within 4 units of the last place for every x in [2^24, 2^25).
uint64_t integerReciprocal(uint64_t x);

// T[k] = min(32767, floor(32768 / (1 + k/128)^2)), k = 0 ... 127.
const std::array<uint32_t, 128> &reciprocalSquareTable();
