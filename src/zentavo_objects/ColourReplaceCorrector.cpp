/*
 * Replaces colours near a source colour by a target colour. Each colour gets a weight from its Lab
 * distance to the source, the weight times the strength blends it towards the target, and the
 * settings choose which of hue, saturation and brightness are taken from the blend. apply and
 * applyAll clamp the input and compute its linear light, then share applyTo; applyAll only saves
 * repeated conversions.
 */
#include "zentavo_objects/ColourReplaceCorrector.h"

#include <cmath>

using namespace CorrectorColour;

namespace {

Rgbf fractions(const QColor &colour)
{
    return {float(colour.redF()), float(colour.greenF()), float(colour.blueF())};
}

} // namespace

// 1 below the inner radius, falling linearly to 0 at the outer radius. A zero radius selects
// nothing; inner equal to outer makes a hard edge.
float ColourReplaceCorrector::SoftEdge::at(float distance) const
{
    if (distance < inner)
        return 1.0f;
    // With inner equal to outer this test fails for whatever passed the first one, so the division
    // never meets a zero width.
    if (distance < outer)
        return 1.0f - (distance - inner) / (outer - inner);
    return 0.0f;
}

// m_targetHsv is computed from m_target, so m_target has to be declared before it in the class.
ColourReplaceCorrector::ColourReplaceCorrector(const ColourReplace &settings)
    : m_settings(settings),
      m_target(fractions(settings.target)),
      m_sourceLab(rgbToLab(fractions(settings.source))),
      m_sourceHsv(rgbToHsv(fractions(settings.source))),
      m_targetHsv(rgbToHsv(m_target)),
      m_strength(float(settings.strength) / 1000.0f)
{
    const float softness = float(settings.softness) / 1000.0f;
    const auto edge = [softness](float radius) {
        return SoftEdge{radius - radius * softness, radius + radius * softness};
    };
    // A colour tolerance of 100 gives a radius of 20; with softness 500 the edge runs from 10 to
    // 30, and a distance of 15 weighs 0.75.
    m_colourEdge = edge(2.0f * (float(settings.colourTolerance) / 10.0f));
    m_brightnessEdge = edge(float(settings.brightnessTolerance) / 10.0f);
}

float ColourReplaceCorrector::weight(const Rgbf &clamped) const
{
    return weightOfLinear({srgbToLinear(clamped.red), srgbToLinear(clamped.green), srgbToLinear(clamped.blue)});
}

float ColourReplaceCorrector::weightOfLinear(const Rgbf &linear) const
{
    // The lightness first: a colour outside the brightness edge needs no a* and b*.
    const LabStart start = labStart(linear);
    const float brightness = m_brightnessEdge.at(std::fabs(m_sourceLab.lightness - start.lightness()));
    if (brightness == 0.0f)
        return 0.0f;
    const Lab lab = labFrom(start);
    const float da = lab.a - m_sourceLab.a;
    const float db = lab.b - m_sourceLab.b;
    // The a* and b* distance leaves lightness out, since brightness has its own edge. Both weights
    // must be above 0 for a colour to be selected.
    return m_colourEdge.at(std::sqrt(da * da + db * db)) * brightness;
}

void ColourReplaceCorrector::applyTo(const Rgbf &s, const Rgbf &linear, Rgbf &out) const
{
    const float w = weightOfLinear(linear);
    // The matte shows the bare weight as grey, before the strength is applied.
    if (m_settings.viewMatte) {
        out = {w, w, w};
        return;
    }
    const Hsv sHsv = rgbToHsv(s);
    const float n = m_strength * w;
    Rgbf t = m_target;
    if (m_settings.method == TransformToColour && n != 0.0f) {
        float hueDistance = std::fabs(sHsv.hue - m_sourceHsv.hue);
        // Takes the shorter way round the hue circle: hues 350 and 10 differ by 340, which becomes
        // 20.
        hueDistance = std::fmin(hueDistance, std::fabs(hueDistance - 360.0f));
        Hsv moved;
        moved.hue = m_targetHsv.hue - hueDistance;
        // A target hue of 10 less a distance of 20 gives -10, which wraps to 350.
        if (moved.hue < 0.0f)
            moved.hue += 360.0f;
        moved.saturation = clampUnit(m_targetHsv.saturation - std::fabs(sHsv.saturation - m_sourceHsv.saturation));
        moved.value = clampUnit(m_targetHsv.value - std::fabs(sHsv.value - m_sourceHsv.value));
        t = hsvToRgb(moved);
    }
    // Unselected, the blend is the colour itself.
    const Hsv bHsv = n == 0.0f ? sHsv
                               : rgbToHsv({n * t.red + (1.0f - n) * s.red, n * t.green + (1.0f - n) * s.green,
                                           n * t.blue + (1.0f - n) * s.blue});
    // A component that is switched off keeps the colour's own value, so with all three off the
    // result is the clamped input after a trip through HSV.
    out = hsvToRgb({m_settings.applyToHue ? bHsv.hue : sHsv.hue,
                    m_settings.applyToSaturation ? bHsv.saturation : sHsv.saturation,
                    m_settings.applyToBrightness ? bHsv.value : sHsv.value});
}

void ColourReplaceCorrector::apply(const Rgbf &in, Rgbf &out) const
{
    const Rgbf s = clampUnit(in);
    applyTo(s, {srgbToLinear(s.red), srgbToLinear(s.green), srgbToLinear(s.blue)}, out);
}

void ColourReplaceCorrector::applyAll(const Rgbf *in, Rgbf *out, size_t count) const
{
    // The last channel value seen and its linear light, per channel (NaN matches nothing).
    Rgbf last{NAN, NAN, NAN};
    Rgbf linear;
    // Equal neighbours skip srgbToLinear: red values 0.5, 0.5, 0.2 convert twice. The results
    // match apply, as the cached value comes from the same function and input.
    const auto follow = [](float channel, float &lastChannel, float &linearChannel) {
        if (channel != lastChannel) {
            lastChannel = channel;
            linearChannel = srgbToLinear(channel);
        }
    };
    for (size_t i = 0; i < count; ++i) {
        const Rgbf s = clampUnit(in[i]);
        follow(s.red, last.red, linear.red);
        follow(s.green, last.green, linear.green);
        follow(s.blue, last.blue, linear.blue);
        applyTo(s, linear, out[i]);
    }
}
