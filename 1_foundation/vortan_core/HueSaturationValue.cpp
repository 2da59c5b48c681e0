/*
 * Converts between hue, saturation and value and a colour stored as 255 minus each channel. One
 * direction picks a sixth of the hue circle, then applies saturation and value in that order; the
 * other divides out value first, then saturation, and reads the hue from what remains. The two
 * agree only while their sector formulas match.
 */
#include "vortan_core/HueSaturationValue.h"

#include <algorithm>
#include <cmath>

CieXyz HueSaturationValue::toInvertedRgb() const
{
    double h = hue / 360.0;
    h = (h - std::floor(h)) * 6.0;
    // A hue just below a whole turn can round up to 6, which is sector 0 again; a NaN hue reads
    // as 0 too.
    const double whole = std::floor(h);
    int sector = 0;
    double b = 0;
    if (whole >= 0 && whole <= 5) {
        sector = int(whole);
        b = (h - whole) * 255.0;
    }

    CieXyz c;
    switch (sector) {
    case 0:
        c = {0, 255 - b, 255};
        break;
    case 1:
        c = {b, 0, 255};
        break;
    case 2:
        c = {255, 0, 255 - b};
        break;
    case 3:
        c = {255, b, 0};
        break;
    case 4:
        c = {255 - b, 255, 0};
        break;
    default:
        c = {0, 255, b};
        break;
    }
    c *= saturation;
    // Scales the ordinary channel, not the inverted one: hue 30, saturation 1 and value 0.5 give
    // 127.5, 191.25 and 255.
    c.X = 255 - (255 - c.X) * value;
    c.Y = 255 - (255 - c.Y) * value;
    c.Z = 255 - (255 - c.Z) * value;
    return c;
}

HueSaturationValue HueSaturationValue::fromInvertedRgb(const CieXyz &inverted)
{
    // Capped only from above; a negative ordinary channel passes and yields a saturation above 1.
    const double c[3] = {std::min(255 - inverted.X, 255.0), std::min(255 - inverted.Y, 255.0),
                         std::min(255 - inverted.Z, 255.0)};
    const double m = std::max({c[0], c[1], c[2]});
    HueSaturationValue result;
    if (m == 0) {
        result.value = 0;
        return result;
    }
    result.value = m / 255;
    // 255 - c / value, written so that the largest channel gives exactly 0 (and a grey no hue).
    const double r = 255 * (m - c[0]) / m;
    const double g = 255 * (m - c[1]) / m;
    const double b = 255 * (m - c[2]) / m;
    const double M = std::max({r, g, b});
    result.saturation = M / 255;
    if (M == 0)
        return result;
    // These are distances from the maximum, so the smallest marks the strongest channel. Distances
    // 0, 127.5 and 255 give (1 - 0.5) * 60 = 30.
    if (g > r) {
        if (b > r)
            result.hue = b > g ? (1 - g / M) * 60 : (b / M + 5) * 60;
        else
            result.hue = (5 - r / M) * 60;
    } else {
        if (b <= g)
            result.hue = (g / M + 3) * 60;
        else
            result.hue = b > r ? (r / M + 1) * 60 : (3 - b / M) * 60;
    }
    return result;
}
