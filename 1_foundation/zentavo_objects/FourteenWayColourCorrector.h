#pragma once
// The fourteen-way colour corrector: twelve hue anchors (one per 30 degrees, each moved in hue,
// saturation and brightness by its entry) between which a colour's hue is blended, and a white
// gain and a black offset per channel that act on the unsaturated and the dark part of the colour.
// With every entry 0 it returns its clamped input.
//
// Borrows the settings: they must outlive the corrector and stay unchanged while it is used (the
// anchor colours are computed once, at construction).

#include "zentavo_objects/ColourCorrection.h"
#include "zentavo_objects/ColourCorrector.h"

#include <array>
#include <cstdint>

class FourteenWayColourCorrector : public ColourCorrector
{
public:
    explicit FourteenWayColourCorrector(const ColourCorrection &settings);

    // The input is clamped to 0 to 1 first (NaN to 0).
    void apply(const Rgbf &in, Rgbf &out) const override;
    void applyAll(const Rgbf *in, Rgbf *out, size_t count) const override;

    // The colour of hue entry n (0 to 11) after its corrections and luminance compensation.
    const Rgbf &anchor(int n) const { return m_anchors[size_t(n)]; }

private:
    // Where a colour falls between the hue anchors: the lower anchor, the fraction of the way to
    // the next one, and the colour's saturation and value.
    struct HueAnchorPosition
    {
        int32_t lower;
        float u;
        float saturation;
        float value;
    };

    // The position of a colour, clamped first.
    static HueAnchorPosition hueAnchorPosition(float red, float green, float blue);
    // The colour between the two anchors next to its hue, from its position among them.
    void blend(const HueAnchorPosition &at, Rgbf &out) const;

    std::array<Rgbf, ColourCorrection::HueCount> m_anchors;
    Rgbf m_white;
    Rgbf m_black;
};
