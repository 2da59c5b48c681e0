#include "zentavo_objects/ColourReplaceCorrector.h"

#include <cmath>

using namespace CorrectorColour;

namespace {

Rgbf fractions(const QColor &colour)
{
    return {float(colour.redF()), float(colour.greenF()), float(colour.blueF())};
}

// 1 below the inner radius, falling linearly to 0 at the outer radius. A zero radius selects
// nothing; inner equal to outer makes a hard edge.
float softEdge(float distance, float radius, float softness)
{
    const float inner = radius - radius * softness;
    const float outer = radius + radius * softness;
    if (distance < inner)
        return 1.0f;
    if (distance < outer)
        return 1.0f - (distance - inner) / (outer - inner);
    return 0.0f;
}

} // namespace

ColourReplaceCorrector::ColourReplaceCorrector(const ColourReplace &settings)
    : m_settings(settings),
      m_target(fractions(settings.target)),
      m_sourceLab(rgbToLab(fractions(settings.source))),
      m_sourceHsv(rgbToHsv(fractions(settings.source))),
      m_targetHsv(rgbToHsv(m_target))
{ }

float ColourReplaceCorrector::weight(const Rgbf &clamped) const
{
    const Lab lab = rgbToLab(clamped);
    const float da = lab.a - m_sourceLab.a;
    const float db = lab.b - m_sourceLab.b;
    const float colourDistance = std::sqrt(da * da + db * db);
    const float brightnessDistance = std::fabs(m_sourceLab.lightness - lab.lightness);
    const float softness = float(m_settings.softness) / 1000.0f;
    const float colourRadius = 2.0f * (float(m_settings.colourTolerance) / 10.0f);
    const float brightnessRadius = float(m_settings.brightnessTolerance) / 10.0f;
    return softEdge(colourDistance, colourRadius, softness) * softEdge(brightnessDistance, brightnessRadius, softness);
}

void ColourReplaceCorrector::apply(const Rgbf &in, Rgbf &out) const
{
    const Rgbf s = clampUnit(in);
    const float w = weight(s);
    if (m_settings.viewMatte) {
        out = {w, w, w};
        return;
    }
    const Hsv sHsv = rgbToHsv(s);
    Rgbf t = m_target;
    if (m_settings.method == TransformToColour) {
        float hueDistance = std::fabs(sHsv.hue - m_sourceHsv.hue);
        hueDistance = std::fmin(hueDistance, std::fabs(hueDistance - 360.0f));
        Hsv moved;
        moved.hue = m_targetHsv.hue - hueDistance;
        if (moved.hue < 0.0f)
            moved.hue += 360.0f;
        moved.saturation = clampUnit(m_targetHsv.saturation - std::fabs(sHsv.saturation - m_sourceHsv.saturation));
        moved.value = clampUnit(m_targetHsv.value - std::fabs(sHsv.value - m_sourceHsv.value));
        t = hsvToRgb(moved);
    }
    const float n = (float(m_settings.strength) / 1000.0f) * w;
    const Rgbf blend{n * t.red + (1.0f - n) * s.red, n * t.green + (1.0f - n) * s.green,
                     n * t.blue + (1.0f - n) * s.blue};
    const Hsv bHsv = rgbToHsv(blend);
    out = hsvToRgb({m_settings.applyToHue ? bHsv.hue : sHsv.hue,
                    m_settings.applyToSaturation ? bHsv.saturation : sHsv.saturation,
                    m_settings.applyToBrightness ? bHsv.value : sHsv.value});
}
