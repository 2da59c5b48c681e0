#pragma once
// The colour conversions of the colour correctors, in single precision, inline so that the
// correctors' loops over many colours keep them in line. Pure functions; any thread.
//
// Hue is in degrees (0 red, 120 green, 240 blue; pure red is 0), saturation and value 0 to 1 for
// inputs in 0 to 1. Unlike the fixed-point conversions of vortan_core/Hsv.h nothing is clamped here.

#include "zentavo_objects/Rgbf.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace CorrectorColour {

struct Hsv
{
    float hue = 0.0f;
    float saturation = 0.0f;
    float value = 0.0f;
};

struct Lab
{
    float lightness = 0.0f;
    float a = 0.0f;
    float b = 0.0f;
};

// The channel in 0 to 1; NaN becomes 0.
inline float clampUnit(float channel)
{
    if (!(channel >= 0.0f))
        return 0.0f;
    return channel > 1.0f ? 1.0f : channel;
}

inline Rgbf clampUnit(const Rgbf &colour)
{
    return {clampUnit(colour.red), clampUnit(colour.green), clampUnit(colour.blue)};
}

// The colours' channels each into an array of its own, for loops that vectorise: SSE2 cannot
// take three interleaved channels apart.
inline void splitChannels(const Rgbf *colours, size_t count, float *red, float *green, float *blue)
{
    for (size_t i = 0; i < count; ++i) {
        red[i] = colours[i].red;
        green[i] = colours[i].green;
        blue[i] = colours[i].blue;
    }
}

// The hexcone model; three equal channels give hue 0, saturation 0.
inline Hsv rgbToHsv(const Rgbf &c)
{
    const float maximum = std::max({c.red, c.green, c.blue});
    const float minimum = std::min({c.red, c.green, c.blue});
    Hsv hsv;
    hsv.value = maximum;
    if (maximum == minimum)
        return hsv;
    const float range = maximum - minimum;
    hsv.saturation = range / maximum;
    // The sector of the largest channel (red first, then green) chosen by selects, not branches,
    // which a lattice's points would mispredict: the same operations on the same values.
    const bool redMost = c.red == maximum;
    const bool greenMost = !redMost && c.green == maximum;
    const float difference = redMost ? c.green - c.blue : greenMost ? c.blue - c.red : c.red - c.green;
    const float sector = difference / range;
    const float hue = 60.0f * (redMost ? sector : sector + (greenMost ? 2.0f : 4.0f));
    hsv.hue = hue < 0.0f ? hue + 360.0f : hue;
    return hsv;
}

// a where take holds, else b, by the bits: a select that no pass of the compiler turns back into
// branches (as GCC does with chains of float selects, which then do not vectorise).
inline float pick(bool take, float a, float b)
{
    uint32_t aBits;
    uint32_t bBits;
    std::memcpy(&aBits, &a, sizeof aBits);
    std::memcpy(&bBits, &b, sizeof bBits);
    const uint32_t mask = 0u - uint32_t(take);
    const uint32_t bits = (aBits & mask) | (bBits & ~mask);
    float result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// Saturation exactly 0 gives value on every channel; callers pass hues from 0 up to 360.
inline Rgbf hsvToRgb(const Hsv &c)
{
    const float v = c.value;
    const float turn = c.hue / 60.0f;
    // A hue that rounded up to a full turn is red again, not the magenta end of the last sector.
    const float h = pick(turn >= 6.0f, turn - 6.0f, turn);
    // The floor by a truncation and a step down, which SSE2 vectorises (it has no rounding to an
    // integral float); the same as std::floor for these hues.
    const float truncated = float(int32_t(h));
    const float sector = pick(truncated > h, truncated - 1.0f, truncated);
    const float f = h - sector;
    const float p = v * (1.0f - c.saturation);
    const float q = v * (1.0f - c.saturation * f);
    const float t = v * (1.0f - c.saturation * (1.0f - f));
    // Each sector's channels picked from v, p, q and t by selects, not a switch, whose jump a
    // lattice's points would mispredict, and not a table, which does not vectorise; sectors past
    // 4 take the last one's. Over the sectors red is v q p p t v, green t v v q p p and blue
    // p p t v v q.
    const int32_t row = int32_t(sector);
    const bool grey = c.saturation == 0.0f;
    float red = pick(row >= 1, q, v);
    red = pick(row >= 2, p, red);
    red = pick(row >= 4, t, red);
    red = pick((row >= 5) | (row < 0) | grey, v, red);
    float green = pick(row >= 1, v, t);
    green = pick(row >= 3, q, green);
    green = pick((row >= 4) | (row < 0), p, green);
    float blue = pick(row >= 2, t, p);
    blue = pick(row >= 3, v, blue);
    blue = pick((row >= 5) | (row < 0), q, blue);
    return {red, pick(grey, v, green), pick(grey, v, blue)};
}

// The perceived luminance of the colour: the channels raised to 2.35, weighted with the Rec. 709
// luma weights, summed and raised to 1 / 2.35; at least 0.0001.
float hsvLuminance(const Hsv &colour);

// The sRGB transfer curve undone: a channel of 0 to 1 as linear light of 0 to 1.
inline float srgbToLinear(float channel)
{
    return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
}

// The cube root of a normal, finite positive float, correctly rounded but for rare ties: two
// Halley steps in double precision from an estimate made of the exponent bits, where the C
// library's cbrtf takes the float apart and rebuilds it through two calls. Every float of
// labCurve's knee to 1.02 gives the correctly rounded root. Without a branch, and the estimate
// taken in single precision (a third of the bits by a product, not an integer division), so
// that a loop over many ratios vectorises.
inline float cubeRootOfNormal(float u)
{
    uint32_t bits;
    std::memcpy(&bits, &u, sizeof bits);
    const uint32_t estimateBits = uint32_t(int32_t(float(int32_t(bits)) * (1.0f / 3.0f))) + 0x2A512000u;
    float estimate; // within 3.3 % of the root
    std::memcpy(&estimate, &estimateBits, sizeof estimate);
    const double x = u;
    double y = estimate;
    for (int step = 0; step < 2; ++step) {
        const double cube = y * y * y;
        y *= (cube + 2.0 * x) / (2.0 * cube + x);
    }
    return float(y);
}

// root where u lies above the L*a*b* knee, line elsewhere, chosen by the bits of u, which order
// as the values for u of 0 and more (negative u take the line), and not by a float comparison,
// which GCC turns into a select under its default trapping maths only where neither side
// computes: a loop over many ratios vectorises.
inline float aboveKnee(float u, float root, float line)
{
    constexpr int32_t KneeBits = 0x3C111AA7; // 0.00885645167f
    uint32_t bits;
    std::memcpy(&bits, &u, sizeof bits);
    return pick(int32_t(bits) > KneeBits, root, line);
}

// The L*a*b* companding of a ratio to the white: the line below the knee, the cube root above,
// both worked out and one taken, for u below 1e30.
inline float labCurveOfRatio(float u)
{
    return aboveKnee(u, cubeRootOfNormal(u), 7.787037f * u + 0.13793103448f);
}

// labCurveOfRatio for any float: infinity and the largest floats to the C library, NaN to NaN.
inline float labCurve(float u)
{
    if (u < 1.0e30f)
        return labCurveOfRatio(u);
    return u > 0.00885645167f ? std::cbrt(u) : 7.787037f * u + 0.13793103448f;
}

// labCurve within a relative 2.3e-5, for a quick test before the exact value: Newton's
// iteration for the inverse cube root, twice from an estimate made of the exponent bits. The
// error repeats with every factor of 8; the bound is the most found over every float of 0.00885
// to 1.02. Infinity and NaN give NaN.
//
// Written for loops that vectorise with SSE2: a third of the bits is taken in single precision
// (an integer division by 3 does not vectorise), and the branch of the curve is chosen by
// aboveKnee. Negative u take the line.
inline float approximateLabCurve(float u)
{
    uint32_t bits;
    std::memcpy(&bits, &u, sizeof bits);
    const uint32_t estimateBits = 0x54A21D2Au - uint32_t(int32_t(float(int32_t(bits)) * (1.0f / 3.0f)));
    float r;
    std::memcpy(&r, &estimateBits, sizeof r);
    const float third = u * (1.0f / 3.0f);
    r *= 4.0f / 3.0f - third * (r * r * r);
    r *= 4.0f / 3.0f - third * (r * r * r);
    return aboveKnee(u, u * r * r, 7.787037f * u + 0.13793103448f);
}

// The L*a*b* companding of a channel of XYZ to the white's, exactly and as an estimate.
inline float labChannel(float value, float white)
{
    return labCurve(value / white);
}

// labChannel of a value below 1e30 times the white, as linear light of 0 to 1 gives.
inline float labChannelOfRatio(float value, float white)
{
    return labCurveOfRatio(value / white);
}

inline float estimatedLabChannel(float value, float white)
{
    return approximateLabCurve(value * (1.0f / white));
}

// CIE 1976 L*a*b* of linear sRGB light of 0 to 1 with the D65 white (X 95.047, Y 100,
// Z 108.883), companded by Channel (labChannel, labChannelOfRatio for linear light, or estimatedLabChannel for an
// estimate).
template<float (*Channel)(float, float)> inline Lab linearToLabWith(const Rgbf &linear)
{
    const float r = linear.red * 100.0f;
    const float g = linear.green * 100.0f;
    const float b = linear.blue * 100.0f;
    const float x = 0.4124f * r + 0.3576f * g + 0.1805f * b;
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float z = 0.0193f * r + 0.1192f * g + 0.9505f * b;
    const float fx = Channel(x, 95.047f);
    const float fy = Channel(y, 100.0f);
    const float fz = Channel(z, 108.883f);
    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

inline Lab linearToLab(const Rgbf &linear)
{
    return linearToLabWith<labChannel>(linear);
}

// CIE 1976 L*a*b* of an sRGB colour with the D65 white.
inline Lab rgbToLab(const Rgbf &colour)
{
    return linearToLab({srgbToLinear(colour.red), srgbToLinear(colour.green), srgbToLinear(colour.blue)});
}

} // namespace CorrectorColour
