/*
 * Turns hue, saturation, brightness and RGB offsets into a table of anchor colours plus a white
 * and a black triple, then corrects pixels from that table alone. The constructor does the
 * conversion once; apply only reads the members and blends, and applyAll repeats it over an array.
 */
#include "zentavo_objects/FourteenWayColourCorrector.h"

#include "zentavo_objects/CorrectorColour.h"

using namespace CorrectorColour;

namespace {

// A negative entry becomes a huge size_t, so it too ends at the shared default offsets.
const ColourCorrection::RgbOffsets &offsetsOf(const ColourCorrection &settings, int entry)
{
    static const ColourCorrection::RgbOffsets none;
    return size_t(entry) < settings.rgbOffsets.size() ? settings.rgbOffsets[size_t(entry)] : none;
}

} // namespace

FourteenWayColourCorrector::FourteenWayColourCorrector(const ColourCorrection &settings)
{
    for (int n = 0; n < ColourCorrection::HueCount; ++n) {
        const ColourCorrection::ColourData entry =
            size_t(n) < settings.colours.size() ? settings.colours[size_t(n)] : ColourCorrection::ColourData();
        // Hue is stored in tenths of a degree relative to the anchor's own place: n = 1 with -450
        // gives -45 + 30 = -15, wrapped to 345.
        float hue = float(entry.hue) / 10.0f + 30.0f * float(n);
        while (hue < 0.0f)
            hue += 360.0f;
        while (hue >= 360.0f)
            hue -= 360.0f;
        const float saturation = float(entry.saturation) * 0.001f + 1.0f;
        const float brightness = float(entry.brightness) * 0.001f + 1.0f;
        Rgbf colour = hsvToRgb({hue, saturation, brightness});
        // A desaturated anchor keeps the luminance of the fully saturated one.
        if (saturation < 1.0f) {
            const float gain = hsvLuminance({hue, 1.0f, brightness}) / hsvLuminance({hue, saturation, brightness});
            colour = {colour.red * gain, colour.green * gain, colour.blue * gain};
        }
        m_anchors[size_t(n)] = colour;
    }
    const ColourCorrection::RgbOffsets &white = offsetsOf(settings, ColourCorrection::WhiteOffsets);
    const ColourCorrection::RgbOffsets &black = offsetsOf(settings, ColourCorrection::BlackOffsets);
    m_white = {float(white.red) * 0.001f + 1.0f, float(white.green) * 0.001f + 1.0f, float(white.blue) * 0.001f + 1.0f};
    m_black = {float(black.red) * 0.001f, float(black.green) * 0.001f, float(black.blue) * 0.001f};
}

void FourteenWayColourCorrector::apply(const Rgbf &in, Rgbf &out) const
{
    const Hsv hsv = rgbToHsv(clampUnit(in));
    int lower = int(hsv.hue / 30.0f);
    if (lower > ColourCorrection::HueCount - 1)
        lower = ColourCorrection::HueCount - 1;
    const int upper = (lower + 1) % ColourCorrection::HueCount;
    // Position between the two anchors: hue 75 gives lower 2, upper 3 and u = 0.5.
    const float u = float(double(hsv.hue) / 30.0 - lower);
    const Rgbf &a = m_anchors[size_t(lower)];
    const Rgbf &b = m_anchors[size_t(upper)];
    const float s = hsv.saturation;
    const float v = hsv.value;
    auto channel = [&](float anchorLower, float anchorUpper, float white, float black) {
        // Saturation weighs the hue blend against white, and value weighs that result against
        // black. A grey of 0.5 with white 1.0 and black 0.02 gives 0.5 + 0.01 = 0.51. The result
        // is not clamped.
        return v * (s * ((1.0f - u) * anchorLower + u * anchorUpper) + white * (1.0f - s)) + black * (1.0f - v);
    };
    out.red = channel(a.red, b.red, m_white.red, m_black.red);
    out.green = channel(a.green, b.green, m_white.green, m_black.green);
    out.blue = channel(a.blue, b.blue, m_white.blue, m_black.blue);
}

// Each pixel is fully read before its result is written, so in and out may be the same array.
void FourteenWayColourCorrector::applyAll(const Rgbf *in, Rgbf *out, size_t count) const
{
    for (size_t i = 0; i < count; ++i)
        FourteenWayColourCorrector::apply(in[i], out[i]);
}
