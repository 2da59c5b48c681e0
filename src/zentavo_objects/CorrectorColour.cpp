/*
 * Converts between RGB, hue-saturation-value and L*a*b* by plain arithmetic on the arguments.
 * hsvLuminance goes through hsvToRgb, and rgbToLab through the two local helpers, one per channel
 * and one per axis. Nothing is kept between calls.
 */
#include "zentavo_objects/CorrectorColour.h"

#include <algorithm>
#include <cmath>

namespace CorrectorColour {

Hsv rgbToHsv(const Rgbf &c)
{
    const float maximum = std::max({c.red, c.green, c.blue});
    const float minimum = std::min({c.red, c.green, c.blue});
    Hsv hsv;
    hsv.value = maximum;
    // Equal channels leave here, so range is above zero in the divisions below; grey and black
    // keep the default hue and saturation of 0.
    if (maximum == minimum)
        return hsv;
    const float range = maximum - minimum;
    hsv.saturation = range / maximum;
    if (c.red == maximum)
        hsv.hue = 60.0f * ((c.green - c.blue) / range);
    else if (c.green == maximum)
        hsv.hue = 60.0f * ((c.blue - c.red) / range + 2.0f);
    else
        hsv.hue = 60.0f * ((c.red - c.green) / range + 4.0f);
    // Only the red sector can go negative: red 1, green 0, blue 0.5 gives -30, stored as 330.
    if (hsv.hue < 0.0f)
        hsv.hue += 360.0f;
    return hsv;
}

Rgbf hsvToRgb(const Hsv &c)
{
    const float v = c.value;
    if (c.saturation == 0.0f)
        return {v, v, v};
    float h = c.hue / 60.0f;
    // A hue that rounded up to a full turn is red again, not the magenta end of the last sector.
    if (h >= 6.0f)
        h -= 6.0f;
    // The whole part picks the sector, the fraction the place in it: hue 330 at full saturation
    // and value gives h 5.5, f 0.5, p 0 and q 0.5, so the default case returns 1, 0, 0.5.
    const float sector = std::floor(h);
    const float f = h - sector;
    const float p = v * (1.0f - c.saturation);
    const float q = v * (1.0f - c.saturation * f);
    const float t = v * (1.0f - c.saturation * (1.0f - f));
    switch (int(sector)) {
    case 0:
        return {v, t, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, t};
    case 3:
        return {p, q, v};
    case 4:
        return {t, p, v};
    default:
        return {v, p, q};
    }
}

float hsvLuminance(const Hsv &colour)
{
    const Rgbf c = hsvToRgb(colour);
    const float weighted =
        0.2126f * std::pow(c.red, 2.35f) + 0.7152f * std::pow(c.green, 2.35f) + 0.0722f * std::pow(c.blue, 2.35f);
    return std::max(std::pow(weighted, 0.42553192f), 0.0001f);
}

namespace {

float linearise(float channel)
{
    return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
}

float labCurve(float u)
{
    // The straight piece meets the cube root at the threshold, both near 0.2069, so the curve has
    // no jump there.
    return u > 0.00885645167f ? std::cbrt(u) : 7.787037f * u + 0.13793103448f;
}

} // namespace

Lab rgbToLab(const Rgbf &colour)
{
    const float r = linearise(colour.red) * 100.0f;
    const float g = linearise(colour.green) * 100.0f;
    const float b = linearise(colour.blue) * 100.0f;
    const float x = 0.4124f * r + 0.3576f * g + 0.1805f * b;
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float z = 0.0193f * r + 0.1192f * g + 0.9505f * b;
    const float fx = labCurve(x / 95.047f);
    const float fy = labCurve(y / 100.0f);
    const float fz = labCurve(z / 108.883f);
    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

float clampUnit(float channel)
{
    // Written as a negated comparison because NaN fails every comparison and so lands here with
    // the negatives.
    if (!(channel >= 0.0f))
        return 0.0f;
    return channel > 1.0f ? 1.0f : channel;
}

Rgbf clampUnit(const Rgbf &colour)
{
    return {clampUnit(colour.red), clampUnit(colour.green), clampUnit(colour.blue)};
}

} // namespace CorrectorColour
