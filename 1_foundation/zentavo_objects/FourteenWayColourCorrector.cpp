/*
 * Precomputes twelve anchor colours, a white gain and a black offset from the settings, then maps
 * each colour by its place in HSV space. hueAnchorPosition finds the two neighbouring anchors, and
 * anchorBlend mixes them channel by channel. apply does this for one colour through blend;
 * applyAll repeats the steps of blend over arrays, so a change to one has to be made in the other
 * to keep their results alike.
 */
#include "zentavo_objects/FourteenWayColourCorrector.h"

#include "zentavo_objects/CorrectorColour.h"

#include <algorithm>

using namespace CorrectorColour;

namespace {

// A settings list that is too short yields a default entry instead of a read past its end. That
// entry is static, so the returned reference stays valid.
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
        // The entry's hue is in tenths of a degree, relative to the anchor's place: 150 for n = 1
        // gives 15 + 30 = 45 degrees.
        float hue = float(entry.hue) / 10.0f + 30.0f * float(n);
        // Brings the hue into 0 to below 360: entry 0 moved by -100 lands at -10 and becomes 350.
        while (hue < 0.0f)
            hue += 360.0f;
        while (hue >= 360.0f)
            hue -= 360.0f;
        // Thousandths around 1: -200 gives 0.8, and 0 leaves the anchor as it is.
        const float saturation = float(entry.saturation) * 0.001f + 1.0f;
        const float brightness = float(entry.brightness) * 0.001f + 1.0f;
        Rgbf colour = hsvToRgb({hue, saturation, brightness});
        // A desaturated anchor keeps the luminance of the fully saturated one.
        if (saturation < 1.0f) {
            // Less saturation lifts the smaller channels and with them the luminance; one gain for
            // all three channels takes that back without changing their ratios.
            const float gain = hsvLuminance({hue, 1.0f, brightness}) / hsvLuminance({hue, saturation, brightness});
            colour = {colour.red * gain, colour.green * gain, colour.blue * gain};
        }
        m_anchors[size_t(n)] = colour;
    }
    const ColourCorrection::RgbOffsets &white = offsetsOf(settings, ColourCorrection::WhiteOffsets);
    const ColourCorrection::RgbOffsets &black = offsetsOf(settings, ColourCorrection::BlackOffsets);
    // White is a gain around 1, black an offset around 0: -100 becomes 0.9 for white, 50 becomes
    // 0.05 for black.
    m_white = {float(white.red) * 0.001f + 1.0f, float(white.green) * 0.001f + 1.0f, float(white.blue) * 0.001f + 1.0f};
    m_black = {float(black.red) * 0.001f, float(black.green) * 0.001f, float(black.blue) * 0.001f};
}

// Selects only, no branch, so that a loop over many colours vectorises.
inline FourteenWayColourCorrector::HueAnchorPosition
FourteenWayColourCorrector::hueAnchorPosition(float red, float green, float blue)
{
    const Hsv hsv = rgbToHsv(clampUnit(Rgbf{red, green, blue}));
    // A hue of 75 degrees gives 75 / 30 = 2.5, so anchor 2 and u = 0.5.
    int32_t lower = int32_t(hsv.hue / 30.0f);
    // A hue of exactly 360 would give 12, past the last anchor; held at 11 it gets u = 1, which is
    // wholly anchor 0.
    lower = lower > ColourCorrection::HueCount - 1 ? ColourCorrection::HueCount - 1 : lower;
    const float u = float(double(hsv.hue) / 30.0 - lower);
    return {lower, u, hsv.saturation, hsv.value};
}

namespace {

// A channel of the colour at u of the way from the lower anchor to the upper one, with its
// saturation s and value v, and the white gain and black offset of the channel.
inline float anchorBlend(float lower, float upper, float u, float s, float v, float white, float black)
{
    // For a grey of v = 0.5 with s = 0, white 0.9 and black 0.05, this gives 0.5 * 0.9 + 0.05 *
    // 0.5 = 0.475. The result is not clamped here.
    return v * (s * ((1.0f - u) * lower + u * upper) + white * (1.0f - s)) + black * (1.0f - v);
}

} // namespace

void FourteenWayColourCorrector::blend(const HueAnchorPosition &at, Rgbf &out) const
{
    // Hue is a circle, so the neighbour above anchor 11 is anchor 0.
    const int upper = (at.lower + 1) % ColourCorrection::HueCount;
    const Rgbf &a = m_anchors[size_t(at.lower)];
    const Rgbf &b = m_anchors[size_t(upper)];
    const float u = at.u;
    const float s = at.saturation;
    const float v = at.value;
    out.red = anchorBlend(a.red, b.red, u, s, v, m_white.red, m_black.red);
    out.green = anchorBlend(a.green, b.green, u, s, v, m_white.green, m_black.green);
    out.blue = anchorBlend(a.blue, b.blue, u, s, v, m_white.blue, m_black.blue);
}

void FourteenWayColourCorrector::apply(const Rgbf &in, Rgbf &out) const
{
    blend(hueAnchorPosition(in.red, in.green, in.blue), out);
}

void FourteenWayColourCorrector::applyAll(const Rgbf *in, Rgbf *out, size_t count) const
{
    // A block at a time: the hue positions in a loop the compiler vectorises, the anchors read
    // colour by colour, blended in a vectorised loop again, and the channels put back together.
    constexpr size_t Block = 256;
    float reds[Block];
    float greens[Block];
    float blues[Block];
    int32_t lowers[Block];
    float us[Block];
    float saturations[Block];
    float values[Block];
    // Rows 0 to 2 hold red, green and blue of the lower anchor, rows 3 to 5 those of the upper.
    float anchors[6][Block];
    const Rgbf white = m_white;
    const Rgbf black = m_black;
    for (size_t start = 0; start < count; start += Block) {
        // The last block may be shorter: 600 colours run as 256, 256 and 88.
        const size_t length = std::min(count - start, Block);
        splitChannels(in + start, length, reds, greens, blues);
        for (size_t i = 0; i < length; ++i) {
            const HueAnchorPosition at = hueAnchorPosition(reds[i], greens[i], blues[i]);
            lowers[i] = at.lower;
            us[i] = at.u;
            saturations[i] = at.saturation;
            values[i] = at.value;
        }
        for (size_t i = 0; i < length; ++i) {
            const Rgbf &a = m_anchors[size_t(lowers[i])];
            const Rgbf &b = m_anchors[size_t((lowers[i] + 1) % ColourCorrection::HueCount)];
            anchors[0][i] = a.red;
            anchors[1][i] = a.green;
            anchors[2][i] = a.blue;
            anchors[3][i] = b.red;
            anchors[4][i] = b.green;
            anchors[5][i] = b.blue;
        }
        for (size_t i = 0; i < length; ++i) {
            const float u = us[i];
            const float s = saturations[i];
            const float v = values[i];
            // The channel arrays can take the results because the position arrays already hold all
            // that is needed of the input.
            reds[i] = anchorBlend(anchors[0][i], anchors[3][i], u, s, v, white.red, black.red);
            greens[i] = anchorBlend(anchors[1][i], anchors[4][i], u, s, v, white.green, black.green);
            blues[i] = anchorBlend(anchors[2][i], anchors[5][i], u, s, v, white.blue, black.blue);
        }
        for (size_t i = 0; i < length; ++i)
            out[start + i] = {reds[i], greens[i], blues[i]};
    }
}
