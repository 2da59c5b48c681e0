/*
 * Works out the luminance of an HSV colour by way of its RGB channels.
 */
#include "zentavo_objects/CorrectorColour.h"

#include <algorithm>
#include <cmath>

namespace CorrectorColour {

float hsvLuminance(const Hsv &colour)
{
    const Rgbf c = hsvToRgb(colour);
    const float weighted =
        0.2126f * std::pow(c.red, 2.35f) + 0.7152f * std::pow(c.green, 2.35f) + 0.0722f * std::pow(c.blue, 2.35f);
    // Black sums to 0 and so returns 0.0001.
    return std::max(std::pow(weighted, 0.42553192f), 0.0001f);
}

} // namespace CorrectorColour
