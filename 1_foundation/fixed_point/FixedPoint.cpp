#include "fixed_point/FixedPoint.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Shifts by 64 or more are undefined in C++; the hardware simply loses every bit.
uint64_t shiftLeft(uint64_t x, unsigned n)
{
    return n >= 64 ? 0 : x << n;
}

uint64_t shiftRight(uint64_t x, unsigned n)
{
    return n >= 64 ? 0 : x >> n;
}

unsigned __int128 shiftLeft128(unsigned __int128 x, unsigned n)
{
    return n >= 128 ? 0 : x << n;
}

unsigned __int128 shiftRight128(unsigned __int128 x, unsigned n)
{
    return n >= 128 ? 0 : x >> n;
}

// The low n bits set.
uint64_t lowBits(unsigned n)
{
    return n >= 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
}

// Truncation to an unsigned 64-bit integer that stays defined for NaN (0) and for values beyond
// the range (all ones), which then saturate like any integer part that does not fit.
uint64_t truncateToUnsigned(double x)
{
    if (!(x >= 0.0))
        return 0;
    if (x >= 18446744073709551616.0)
        return ~uint64_t(0);
    return uint64_t(x);
}

// 2^n for -1022 <= n <= 1023, built from its exponent field: exact, and much cheaper than ldexp
// in the inner loops of the mixing stages.
double powerOfTwo(int n)
{
    const uint64_t bits = uint64_t(n + 1023) << 52;
    double result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

double scaled(uint64_t raw, unsigned fracBits, bool negative)
{
    const double magnitude = double(raw) * powerOfTwo(-int(fracBits));
    return negative ? -magnitude : magnitude;
}

int highestSetBit(uint64_t x)
{
    return x <= 1 ? 0 : 63 - __builtin_clzll(x);
}

} // namespace

void FixedPoint::assign(uint8_t requestedIntBits, uint8_t requestedFracBits, bool signedType, double v)
{
    isSigned = signedType;
    negative = false;
    positive = true;
    if (signedType) {
        if (requestedIntBits > 0) {
            intBits = uint8_t(requestedIntBits + 1);
            fracBits = requestedFracBits;
        } else {
            intBits = 0;
            fracBits = uint8_t(requestedFracBits + 1);
        }
    } else {
        if (v < 0) {
            std::fputs("!!! ERROR - Can't assign a signed value to an unsigned type!\n", stdout);
            return;
        }
        intBits = requestedIntBits;
        fracBits = requestedFracBits;
    }
    value = v;
    negative = v < 0;
    positive = !negative;

    const double magnitude = std::fabs(v);
    const uint64_t integerPart = truncateToUnsigned(magnitude);
    const double scale = powerOfTwo(fracBits);
    const uint64_t fractionPart = truncateToUnsigned(std::round((magnitude - double(integerPart)) * scale));

    // A positive signed number keeps the sign bit out of its integer part; a negative one may use
    // it, as two's complement reaches one step further below zero.
    const unsigned width = (signedType && !negative) ? requestedIntBits : intBits;
    const uint64_t keptInteger = integerPart & lowBits(width);
    if (integerPart > keptInteger) {
        raw = lowBits(fracBits + width);
        quantised = scaled(raw, fracBits, negative);
        value = quantised;
        return;
    }
    raw = shiftLeft(keptInteger, fracBits) + fractionPart;
    quantised = scaled(raw, fracBits, negative && raw != 0);
}

void FixedPoint::fromRaw(uint64_t r, bool n, uint8_t newIntBits, uint8_t newFracBits, bool signedType)
{
    raw = r;
    intBits = newIntBits;
    fracBits = newFracBits;
    isSigned = signedType;
    negative = n && r != 0;
    positive = !negative;
    quantised = scaled(r, newFracBits, negative);
    value = quantised;
}

FixedPoint FixedPoint::uq(uint8_t intBits, uint8_t fracBits, double v)
{
    FixedPoint x;
    x.assign(intBits, fracBits, false, v);
    return x;
}

FixedPoint FixedPoint::sq(uint8_t intBits, uint8_t fracBits, double v)
{
    FixedPoint x;
    x.assign(intBits, fracBits, true, v);
    return x;
}

FixedPoint FixedPoint::ofRaw(uint64_t r, bool n, uint8_t intBits, uint8_t fracBits, bool isSigned)
{
    FixedPoint x;
    x.fromRaw(r, n, intBits, fracBits, isSigned);
    return x;
}

FixedPoint FixedPoint::negated() const
{
    FixedPoint x = *this;
    x.value = -value;
    x.quantised = -quantised;
    x.negative = value > 0;
    x.positive = !x.negative;
    x.isSigned = true;
    return x;
}

FixedPoint multiply(const FixedPoint &a, const FixedPoint &b, uint8_t intBits, uint8_t fracBits, bool widen)
{
    const unsigned productFracBits = unsigned(a.fracBits) + b.fracBits;
    const uint64_t product = a.raw * b.raw;
    const bool negativeResult = a.negative != b.negative;
    const bool signedResult = a.isSigned || b.isSigned;

    uint64_t r;
    if (fracBits <= productFracBits) {
        const unsigned s = productFracBits - fracBits;
        // A negative result is rounded toward minus infinity in two's complement, which is up in
        // magnitude.
        r = negativeResult ? uint64_t(0) - shiftRight(uint64_t(0) - product, s) : shiftRight(product, s);
    } else {
        r = shiftLeft(product, fracBits - productFracBits);
    }
    r &= lowBits(unsigned(intBits) + fracBits);

    const uint64_t productIntegerPart = shiftRight(product, productFracBits);
    if (shiftRight(r, fracBits) >= productIntegerPart)
        return FixedPoint::ofRaw(r, negativeResult, intBits, fracBits, signedResult);

    if (!widen)
        return FixedPoint::ofRaw(lowBits(unsigned(intBits) + fracBits), negativeResult, intBits, fracBits,
                                 signedResult);

    unsigned wideIntBits = intBits;
    unsigned wideFracBits = fracBits;
    while (wideFracBits > 0 && productIntegerPart >= shiftLeft(1, wideIntBits) && wideIntBits < 64) {
        ++wideIntBits;
        --wideFracBits;
    }
    std::printf("!!! INFO - Updated intBits %d -> %d and fracBits %d -> %d to fit result\n", int(intBits),
                int(wideIntBits), int(fracBits), int(wideFracBits));
    const uint64_t wide = wideFracBits <= productFracBits ? shiftRight(product, productFracBits - wideFracBits)
                                                          : shiftLeft(product, wideFracBits - productFracBits);
    return FixedPoint::ofRaw(wide, negativeResult, uint8_t(wideIntBits), uint8_t(wideFracBits), signedResult);
}

FixedPoint add(const FixedPoint &a, const FixedPoint &b, uint8_t intBits, uint8_t fracBits)
{
    const unsigned f = a.fracBits > b.fracBits ? a.fracBits : b.fracBits;
    const uint64_t aligned[2] = {shiftLeft(a.raw, f - a.fracBits), shiftLeft(b.raw, f - b.fracBits)};
    const uint64_t sum =
        (a.negative ? uint64_t(0) - aligned[0] : aligned[0]) + (b.negative ? uint64_t(0) - aligned[1] : aligned[1]);
    // Magnitude of the two's-complement sum.
    uint64_t m = (sum >> 63) ? uint64_t(0) - sum : sum;
    if (f < fracBits)
        m = shiftLeft(m, fracBits - f);
    else
        m = shiftRight(m, f - fracBits);
    return FixedPoint::ofRaw(m, a.quantised + b.quantised < 0, intBits, fracBits, a.isSigned || b.isSigned);
}

FixedPoint subtract(const FixedPoint &a, const FixedPoint &b, uint8_t intBits, uint8_t fracBits)
{
    return add(a, b.negated(), intBits, fracBits);
}

const std::array<uint32_t, 128> &reciprocalSquareTable()
{
    static const std::array<uint32_t, 128> table = [] {
        std::array<uint32_t, 128> t{};
        // 32768 / (1 + k/128)^2 = 2^29 / (128 + k)^2, exact in integers.
        for (uint32_t k = 0; k < 128; ++k) {
            const uint32_t entry = (uint32_t(1) << 29) / ((128 + k) * (128 + k));
            t[k] = entry < 32767 ? entry : 32767;
        }
        return t;
    }();
    return table;
}

uint64_t integerReciprocal(uint64_t x)
{
    if (x < (uint64_t(1) << 24))
        return 0;
    unsigned s = 0;
    while (x > (uint64_t(1) << 25) - 1) {
        x >>= 1;
        ++s;
    }
    const uint64_t low = x & ((uint64_t(1) << 17) - 1);
    const uint64_t high = x - low;
    const uint64_t k = (high >> 17) & 127;
    // Linear step: 1/x ~ (2h - x) / h^2 around the table point h.
    const uint64_t y0 = (reciprocalSquareTable()[k] * (high - low)) >> 12;
    // One Newton-Raphson step: y (2 - x y).
    const uint64_t y1 = (((uint64_t(1) << 26) - ((x * y0) >> 26)) * y0) >> 25;
    return y1 >> s;
}

FixedPointReciprocal reciprocal(const FixedPoint &b)
{
    const int c = highestSetBit(b.raw);
    // The top 25 bits of raw, truncated: bit c lands on bit 24. (The same as scaling raw by 2^24,
    // by the binary exponent and by the fraction width in turn, without the 64-bit limits on raw
    // and fracBits that those steps need.)
    const uint64_t mantissa = c >= 24 ? b.raw >> (c - 24) : b.raw << (24 - c);
    FixedPointReciprocal result;
    result.mantissaReciprocal = uint32_t(integerReciprocal(mantissa));
    result.exponent = c - int(b.fracBits);
    return result;
}

double quotient(const FixedPoint &a, const FixedPoint &b, uint8_t intBits, uint8_t fracBits, bool signedResult)
{
    if (unsigned(fracBits) > unsigned(a.fracBits) + 27) {
        std::fputs("The requested fractional precision of the quotient exceeds the available fractional precision\n",
                   stdout);
        fracBits = uint8_t(a.fracBits + 27);
    }
    const FixedPointReciprocal r = reciprocal(b);
    // 128 bits: a small divisor scales the product up by its exponent, which must saturate
    // below rather than wrap around 64 bits.
    unsigned __int128 q = (unsigned __int128)r.mantissaReciprocal * a.raw;
    if (r.exponent > 0)
        q = shiftRight128(q, unsigned(r.exponent));
    else if (r.exponent < 0)
        q = shiftLeft128(q, unsigned(-r.exponent));
    q = shiftRight128(q, unsigned(a.fracBits) + 27 - fracBits);

    const bool negativeResult = a.negative != b.negative;
    const unsigned width = unsigned(intBits) + fracBits;
    if (shiftRight128(q, width) != 0) {
        const double neededIntBits = std::ceil(std::log2(double(shiftRight128(q, fracBits))));
        // The extra step of two's complement below zero.
        q = (signedResult && negativeResult) ? shiftLeft(1, width) : lowBits(width);
        std::printf("!!! WARNING - Loss of integer precision in the quotient,\noutput requires %d integer bits, user "
                    "specified only %d integer bits !!!\nThe value will be saturated.\n\n",
                    int(uint8_t(neededIntBits)), int(intBits));
    }
    return FixedPoint::ofRaw(uint64_t(q), negativeResult && signedResult, intBits, fracBits, false).value;
}

double quotientInFormatOf(const FixedPoint &a, const FixedPoint &b, bool signedResult)
{
    return quotient(a, b, a.intBits, a.fracBits, signedResult);
}

FixedPoint divide(const FixedPoint &x, const FixedPoint &y, uint8_t intBits, uint8_t fracBits)
{
    FixedPoint dividend;
    dividend.assign(x.intBits, x.fracBits, x.isSigned, x.value);
    const double q = quotient(dividend, y, intBits, fracBits, true);
    FixedPoint result;
    result.assign(intBits, fracBits, q < 0, q);
    return result;
}
