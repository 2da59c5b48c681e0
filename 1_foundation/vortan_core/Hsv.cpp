#include "vortan_core/Hsv.h"

#include <algorithm>
#include <cmath>

namespace {

// Six times the hue, in units where `one` is 1, from the channels (to pick the sector) and the
// normalised distances from the maximum, (max - c) / (max - min), scaled by `one`. Ties fall to the
// later rows.
template<typename Channel, typename Term>
Term sectorSum(Channel r, Channel g, Channel b, Term rn, Term gn, Term bn, Term one)
{
    if (r > g) {
        if (r > b)
            return g > b ? one - gn : 5 * one + bn;
        return 5 * one - rn;
    }
    if (b >= g)
        return 3 * one + gn;
    return r > b ? one + rn : 3 * one - bn;
}

// The six sectors of the hexcone: base channels for a fraction f of the sector, with `one` for 1.
template<typename T> void sectorChannels(int sector, T f, T one, T &r, T &g, T &b)
{
    switch (sector) {
    case 0:
        r = one, g = f, b = 0;
        break;
    case 1:
        r = one - f, g = one, b = 0;
        break;
    case 2:
        r = 0, g = one, b = f;
        break;
    case 3:
        r = 0, g = one - f, b = one;
        break;
    case 4:
        r = f, g = 0, b = one;
        break;
    default:
        r = one, g = 0, b = one - f;
        break;
    }
}

} // namespace

float minOf2(float a, float b)
{
    return a < b ? a : b;
}

float minOf3(float a, float b, float c)
{
    return minOf2(minOf2(a, b), c);
}

void rgbToHsv(float red, float green, float blue, float &hue, float &saturation, float &value)
{
    red = std::min(red, 1.0f);
    green = std::min(green, 1.0f);
    blue = std::min(blue, 1.0f);
    value = std::max({red, green, blue});
    hue = 0.0f;
    saturation = 0.0f;
    if (value == 0.0f)
        return;
    const float rd = 1.0f - red / value;
    const float gd = 1.0f - green / value;
    const float bd = 1.0f - blue / value;
    saturation = std::max({rd, gd, bd});
    if (saturation == 0.0f)
        return;
    hue = sectorSum(red, green, blue, rd / saturation, gd / saturation, bd / saturation, 1.0f) / 6.0f;
}

void hsvToRgb(float hue, float saturation, float value, float &red, float &green, float &blue)
{
    float h6 = (hue - std::floor(hue)) * 6.0f;
    // A hue just below a whole turn can round to 6, and a hue that is not a number has no sector:
    // both are taken as 0 (red).
    if (!(h6 >= 0.0f && h6 < 6.0f))
        h6 = 0.0f;
    const int sector = int(h6);
    sectorChannels(sector, h6 - float(sector), 1.0f, red, green, blue);
    auto shade = [saturation, value](float x) { return (1.0f - (1.0f - x) * saturation) * value; };
    red = shade(red);
    green = shade(green);
    blue = shade(blue);
}

void hueSaturationToRgb(float hue, float saturation, float &red, float &green, float &blue)
{
    hsvToRgb(hue, saturation, 1.0f, red, green, blue);
}

void rgb8ToHsv16(uint32_t red, uint32_t green, uint32_t blue, uint32_t &hue, uint32_t &saturation, uint32_t &value)
{
    const int64_t r = std::min<uint32_t>(red, 255);
    const int64_t g = std::min<uint32_t>(green, 255);
    const int64_t b = std::min<uint32_t>(blue, 255);
    const int64_t m = std::max({r, g, b});
    const int64_t v = (m * HsvOne16 + 127) / 255;
    hue = saturation = 0;
    value = uint32_t(v);
    if (m == 0)
        return;
    const int64_t half = (m * HsvOne16 + 127) / 510;
    const int64_t rd = 255 - (r * HsvOne16 + half) / v;
    const int64_t gd = 255 - (g * HsvOne16 + half) / v;
    const int64_t bd = 255 - (b * HsvOne16 + half) / v;
    const int64_t s = std::max({rd, gd, bd});
    saturation = uint32_t((s * HsvOne16 + 127) / 255);
    if (s == 0)
        return;
    const int64_t half2 = s / 2;
    auto normalised = [s, half2](int64_t d) { return (d * HsvOne16 + half2) / s; };
    const int64_t sum = sectorSum(r, g, b, normalised(rd), normalised(gd), normalised(bd), int64_t(HsvOne16));
    hue = uint32_t((sum + 3) / 6);
}

namespace {

// rgb8ToHsv20 and rgb16ToHsv16: channels already on the scale `one`, every division truncating.
void truncatingRgbToHsv(int64_t r, int64_t g, int64_t b, int64_t one, int64_t &sum, int64_t &saturation, int64_t &value)
{
    value = std::max({r, g, b});
    sum = saturation = 0;
    if (value == 0)
        return;
    const int64_t rd = one - r * one / value;
    const int64_t gd = one - g * one / value;
    const int64_t bd = one - b * one / value;
    saturation = std::max({rd, gd, bd});
    if (saturation == 0)
        return;
    const int64_t s = saturation;
    sum = sectorSum(r, g, b, rd * one / s, gd * one / s, bd * one / s, one);
}

} // namespace

void rgb8ToHsv20(uint32_t red, uint32_t green, uint32_t blue, uint32_t &hue, uint32_t &saturation, uint32_t &value)
{
    auto scaled = [](uint32_t c) { return int64_t(std::min<uint32_t>(c, 255)) * HsvOne20 / 255; };
    int64_t sum = 0, s = 0, v = 0;
    truncatingRgbToHsv(scaled(red), scaled(green), scaled(blue), HsvOne20, sum, s, v);
    hue = uint32_t((sum + 3) / 6);
    saturation = uint32_t(s);
    value = uint32_t(v);
}

void rgb16ToHsv16(uint32_t red, uint32_t green, uint32_t blue, uint32_t &hue, uint32_t &saturation, uint32_t &value)
{
    auto clamped = [](uint32_t c) { return int64_t(std::min(c, HsvOne16)); };
    int64_t sum = 0, s = 0, v = 0;
    truncatingRgbToHsv(clamped(red), clamped(green), clamped(blue), HsvOne16, sum, s, v);
    hue = uint32_t(sum * HsvOne16 / (6 * HsvOne16));
    saturation = uint32_t(s);
    value = uint32_t(v);
}

namespace {

// The shared walk of the two 16-bit members: the hue's sector and its fraction t (1.0 = 65536),
// the base channels from `fraction` (t mapped to the output scale `one`), then each channel shaded
// by `shade` with saturation and value taken as at most 1.0. 64-bit products throughout: a full
// saturation times a full channel distance is 2^32.
template<typename Fraction, typename Shade>
void hsv16ToChannels(uint32_t hue, uint32_t saturation, uint32_t value, uint64_t one, Fraction fraction, Shade shade,
                     uint32_t &red, uint32_t &green, uint32_t &blue)
{
    const uint64_t s = std::min(saturation, HsvOne16);
    const uint64_t v = std::min(value, HsvOne16);
    const uint64_t h = hue % HsvOne16;
    const uint64_t t = (h * 6) % HsvOne16;
    uint64_t r, g, b;
    sectorChannels<uint64_t>(int(h * 6 / HsvOne16), fraction(t), one, r, g, b);
    red = uint32_t(shade(r, s, v));
    green = uint32_t(shade(g, s, v));
    blue = uint32_t(shade(b, s, v));
}

} // namespace

void hsv16ToRgb8(uint32_t hue, uint32_t saturation, uint32_t value, uint32_t &red, uint32_t &green, uint32_t &blue)
{
    hsv16ToChannels(
        hue, saturation, value, 255, [](uint64_t t) { return (t * 255 + 64770) / HsvOne16; },
        [](uint64_t x, uint64_t s, uint64_t v) {
            return ((255 - ((255 - x) * s + 32768) / HsvOne16) * v + 32768) / HsvOne16;
        },
        red, green, blue);
}

void hsv16ToRgb16(uint32_t hue, uint32_t saturation, uint32_t value, uint32_t &red, uint32_t &green, uint32_t &blue)
{
    hsv16ToChannels(
        hue, saturation, value, HsvOne16, [](uint64_t t) { return t; },
        [](uint64_t x, uint64_t s, uint64_t v) { return v * (HsvOne16 - s * (HsvOne16 - x) / HsvOne16) / HsvOne16; },
        red, green, blue);
}
