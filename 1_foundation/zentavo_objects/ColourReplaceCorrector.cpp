#include "zentavo_objects/ColourReplaceCorrector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

using namespace CorrectorColour;

namespace {

Rgbf fractions(const QColor &colour)
{
    return {float(colour.redF()), float(colour.greenF()), float(colour.blueF())};
}

uint32_t distanceBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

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
    m_colourEdge = edge(2.0f * (float(settings.colourTolerance) / 10.0f));
    m_brightnessEdge = edge(float(settings.brightnessTolerance) / 10.0f);
    // A distance at or past both radii has weight 0; the estimate's margin is one unit.
    // A negative radius selects nothing; its bound rejects nothing, and the exact weight is 0.
    const float colourReject = std::max(m_colourEdge.inner, m_colourEdge.outer) + 1.0f;
    const float brightnessReject = std::max(m_brightnessEdge.inner, m_brightnessEdge.outer) + 1.0f;
    m_colourRejectSquaredBits = colourReject > 0.0f ? distanceBits(colourReject * colourReject) : 0xFFFFFFFFu;
    m_brightnessRejectBits = brightnessReject > 0.0f ? distanceBits(brightnessReject) : 0xFFFFFFFFu;
}

float ColourReplaceCorrector::weight(const Rgbf &clamped) const
{
    return weightOfLinear({srgbToLinear(clamped.red), srgbToLinear(clamped.green), srgbToLinear(clamped.blue)});
}

namespace {

// Most colours lie well outside the tolerances: an estimate of L*a*b* tells them apart for a
// fraction of the exact cube roots' cost. Its channels are within 0.03 of the exact ones, so a
// colour it puts a whole unit past both radii of an edge has weight 0 exactly. The distances,
// 0 or more, are compared by their bits (see approximateLabCurve), so that a block's loop
// vectorises; a NaN distance, which the exact weight gives 0 as well, counts as far.
inline bool estimatedFarOutside(const Rgbf &linear, const Lab &source, uint32_t colourRejectSquaredBits,
                                uint32_t brightnessRejectBits)
{
    const Lab estimate = linearToLabWith<estimatedLabChannel>(linear);
    const float ea = estimate.a - source.a;
    const float eb = estimate.b - source.b;
    const float colourSquared = ea * ea + eb * eb;
    const float brightness = std::fabs(source.lightness - estimate.lightness);
    uint32_t colourBits;
    uint32_t brightnessBits;
    std::memcpy(&colourBits, &colourSquared, sizeof colourBits);
    std::memcpy(&brightnessBits, &brightness, sizeof brightnessBits);
    return (colourBits > colourRejectSquaredBits) | (brightnessBits > brightnessRejectBits);
}

} // namespace

bool ColourReplaceCorrector::certainlyUnselected(const Rgbf &linear) const
{
    return estimatedFarOutside(linear, m_sourceLab, m_colourRejectSquaredBits, m_brightnessRejectBits);
}

float ColourReplaceCorrector::exactWeightOfLinear(const Rgbf &linear) const
{
    return weightOfLab(linearToLabWith<labChannelOfRatio>(linear));
}

float ColourReplaceCorrector::weightOfLab(const Lab &lab) const
{
    const float da = lab.a - m_sourceLab.a;
    const float db = lab.b - m_sourceLab.b;
    const float colourDistance = std::sqrt(da * da + db * db);
    const float brightnessDistance = std::fabs(m_sourceLab.lightness - lab.lightness);
    return m_colourEdge.at(colourDistance) * m_brightnessEdge.at(brightnessDistance);
}

float ColourReplaceCorrector::weightOfLinear(const Rgbf &linear) const
{
    return certainlyUnselected(linear) ? 0.0f : exactWeightOfLinear(linear);
}

// Selects only, the settings' too, no branch, so that a loop over many colours vectorises.
inline Rgbf ColourReplaceCorrector::replaced(const Rgbf &s, float n) const
{
    const Hsv sHsv = rgbToHsv(s);
    // The shorter way round; of two hue distances (never NaN for a clamped colour) the smaller by
    // a select, which std::fmin, bound to give the other of a NaN, calls the C library for.
    const float direct = std::fabs(sHsv.hue - m_sourceHsv.hue);
    const float around = std::fabs(direct - 360.0f);
    const float hueDistance = around < direct ? around : direct;
    Hsv moved;
    const float hue = m_targetHsv.hue - hueDistance;
    moved.hue = hue < 0.0f ? hue + 360.0f : hue;
    moved.saturation = clampUnit(m_targetHsv.saturation - std::fabs(sHsv.saturation - m_sourceHsv.saturation));
    moved.value = clampUnit(m_targetHsv.value - std::fabs(sHsv.value - m_sourceHsv.value));
    // The target transformed, or as it is, by a select.
    const Rgbf transformed = hsvToRgb(moved);
    const bool transform = m_settings.method == TransformToColour;
    const Rgbf t{pick(transform, transformed.red, m_target.red), pick(transform, transformed.green, m_target.green),
                 pick(transform, transformed.blue, m_target.blue)};
    const Hsv bHsv = rgbToHsv(
        {n * t.red + (1.0f - n) * s.red, n * t.green + (1.0f - n) * s.green, n * t.blue + (1.0f - n) * s.blue});
    return hsvToRgb({pick(m_settings.applyToHue, bHsv.hue, sHsv.hue),
                     pick(m_settings.applyToSaturation, bHsv.saturation, sHsv.saturation),
                     pick(m_settings.applyToBrightness, bHsv.value, sHsv.value)});
}

void ColourReplaceCorrector::applyWeighted(const Rgbf &s, float w, Rgbf &out) const
{
    if (m_settings.viewMatte) {
        out = {w, w, w};
        return;
    }
    const float n = m_strength * w;
    // Unselected, the colour is itself: what its way to HSV and back gives but for rounding,
    // without the two conversions that most colours of a lattice would pay for.
    if (n == 0.0f) {
        out = s;
        return;
    }
    out = replaced(s, n);
}

void ColourReplaceCorrector::apply(const Rgbf &in, Rgbf &out) const
{
    const Rgbf s = clampUnit(in);
    applyWeighted(s, weight(s), out);
}

void ColourReplaceCorrector::applyAll(const Rgbf *in, Rgbf *out, size_t count) const
{
    // The linear light of the channel values seen, in a small table keyed by their bits: a
    // lattice has few distinct values, so each is computed about once.
    constexpr size_t Slots = 64;
    uint32_t keys[Slots];
    float values[Slots];
    std::fill(std::begin(keys), std::end(keys), 0xFFFFFFFFu); // a NaN, which a clamped channel never is
    const auto linear = [&](float channel) {
        uint32_t bits;
        std::memcpy(&bits, &channel, sizeof bits);
        const size_t slot = (bits * 2654435761u) >> 26;
        if (keys[slot] != bits) {
            keys[slot] = bits;
            values[slot] = srgbToLinear(channel);
        }
        return values[slot];
    };
    // A block at a time: its colours clamped and their linear light; the quick test of them all in
    // a loop the compiler vectorises; the exact weights of the few it leaves, listed without a
    // branch per colour; every colour copied as itself, and then those of weight above 0 (or all,
    // for the matte) replaced.
    constexpr size_t Block = 256;
    float reds[Block];
    float greens[Block];
    float blues[Block];
    float linearRed[Block];
    float linearGreen[Block];
    float linearBlue[Block];
    uint32_t far[Block];
    uint32_t open[Block];
    float openRed[Block];
    float openGreen[Block];
    float openBlue[Block];
    float lightness[Block];
    float labA[Block];
    float labB[Block];
    uint32_t selected[Block];
    float amounts[Block];
    float weights[Block];
    const bool matte = m_settings.viewMatte;
    const float strength = m_strength;
    const Lab source = m_sourceLab;
    const uint32_t colourReject = m_colourRejectSquaredBits;
    const uint32_t brightnessReject = m_brightnessRejectBits;
    for (size_t start = 0; start < count; start += Block) {
        const size_t length = std::min(count - start, Block);
        splitChannels(in + start, length, reds, greens, blues);
        for (size_t i = 0; i < length; ++i) {
            reds[i] = clampUnit(reds[i]);
            greens[i] = clampUnit(greens[i]);
            blues[i] = clampUnit(blues[i]);
        }
        for (size_t i = 0; i < length; ++i) {
            linearRed[i] = linear(reds[i]);
            linearGreen[i] = linear(greens[i]);
            linearBlue[i] = linear(blues[i]);
        }
        for (size_t i = 0; i < length; ++i)
            far[i] = estimatedFarOutside({linearRed[i], linearGreen[i], linearBlue[i]}, source, colourReject,
                                         brightnessReject);
        size_t openCount = 0;
        for (size_t i = 0; i < length; ++i) {
            open[openCount] = uint32_t(i);
            openCount += far[i] ? 0 : 1;
        }
        // Their L*a*b* in a loop of their own, which vectorises, cube roots and all.
        for (size_t k = 0; k < openCount; ++k) {
            const uint32_t i = open[k];
            openRed[k] = linearRed[i];
            openGreen[k] = linearGreen[i];
            openBlue[k] = linearBlue[i];
        }
        for (size_t k = 0; k < openCount; ++k) {
            const Lab lab = linearToLabWith<labChannelOfRatio>({openRed[k], openGreen[k], openBlue[k]});
            lightness[k] = lab.lightness;
            labA[k] = lab.a;
            labB[k] = lab.b;
        }
        std::fill(weights, weights + length, 0.0f);
        size_t selectedCount = 0;
        for (size_t k = 0; k < openCount; ++k) {
            const uint32_t i = open[k];
            const float w = weightOfLab({lightness[k], labA[k], labB[k]});
            weights[i] = w;
            selected[selectedCount] = i;
            selectedCount += w != 0.0f ? 1 : 0;
        }
        Rgbf *const block = out + start;
        if (matte) {
            for (size_t i = 0; i < length; ++i)
                block[i] = {weights[i], weights[i], weights[i]};
            continue;
        }
        // A colour of weight 0 is itself (applyWeighted's first case), without the call.
        for (size_t i = 0; i < length; ++i)
            block[i] = {reds[i], greens[i], blues[i]};
        // The colours of weight above 0 into arrays of their own and replaced in a loop that
        // vectorises; a strength of 0 keeps them (applyWeighted's first case again).
        for (size_t k = 0; k < selectedCount; ++k) {
            const uint32_t i = selected[k];
            openRed[k] = reds[i];
            openGreen[k] = greens[i];
            openBlue[k] = blues[i];
            amounts[k] = strength * weights[i];
        }
        for (size_t k = 0; k < selectedCount; ++k) {
            const Rgbf s{openRed[k], openGreen[k], openBlue[k]};
            const Rgbf r = replaced(s, amounts[k]);
            const bool keep = amounts[k] == 0.0f;
            openRed[k] = pick(keep, s.red, r.red);
            openGreen[k] = pick(keep, s.green, r.green);
            openBlue[k] = pick(keep, s.blue, r.blue);
        }
        for (size_t k = 0; k < selectedCount; ++k)
            block[selected[k]] = {openRed[k], openGreen[k], openBlue[k]};
    }
}
