#pragma once
// The colour conversions of the colour correctors, in single precision. Pure functions; any
// thread.
//
// Hue is in degrees (0 red, 120 green, 240 blue; pure red is 0), saturation and value 0 to 1 for
// inputs in 0 to 1. Unlike the fixed-point conversions of vortan_core/Hsv.h nothing is clamped here.

#include "zentavo_objects/Rgbf.h"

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

// The hexcone model; three equal channels give hue 0, saturation 0.
Hsv rgbToHsv(const Rgbf &colour);
// Saturation exactly 0 gives value on every channel; callers pass hues from 0 up to 360.
Rgbf hsvToRgb(const Hsv &colour);
// The perceived luminance of the colour: the channels raised to 2.35, weighted with the Rec. 709
// luma weights, summed and raised to 1 / 2.35; at least 0.0001.
float hsvLuminance(const Hsv &colour);
// CIE 1976 L*a*b* of an sRGB colour with the D65 white (X 95.047, Y 100, Z 108.883).
Lab rgbToLab(const Rgbf &colour);

// The channel in 0 to 1; NaN becomes 0.
float clampUnit(float channel);
Rgbf clampUnit(const Rgbf &colour);

} // namespace CorrectorColour
