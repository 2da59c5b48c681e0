#pragma once
// The colour replacement stage: pixels whose L*a*b* colour lies within the tolerances of the
// source colour are moved towards the target (set to it, or for method 1 transformed by the
// source's distance in hue, saturation and value), weighted by a soft edge and the strength; the
// apply flags choose which of hue, saturation and value of the result are kept. With `viewMatte`
// the output is the weight itself, as grey.
//
// Borrows the settings: they must outlive the corrector and stay unchanged while it is used (what
// is derived from the colours, tolerances and strength is computed once, at construction).

#include "zentavo_objects/ColourCorrector.h"
#include "zentavo_objects/ColourReplace.h"
#include "zentavo_objects/CorrectorColour.h"

#include <cstdint>

class ColourReplaceCorrector : public ColourCorrector
{
public:
    explicit ColourReplaceCorrector(const ColourReplace &settings);

    // The input is clamped to 0 to 1 first (NaN to 0).
    void apply(const Rgbf &in, Rgbf &out) const override;
    // The colours of a lattice share few channel values: each value's linear light is computed
    // about once.
    void applyAll(const Rgbf *in, Rgbf *out, size_t count) const override;

    // How much a clamped colour is selected: 1 inside the tolerances, 0 outside, falling linearly
    // across the soft edge.
    float weight(const Rgbf &clamped) const;

    // The transform method of ColourReplace::method.
    static constexpr qint16 TransformToColour = 1;

private:
    // Where a distance stops being selected fully (inner) and at all (outer).
    struct SoftEdge
    {
        float inner = 0.0f;
        float outer = 0.0f;

        // 1 below the inner radius, falling linearly to 0 at the outer radius. A zero radius
        // selects nothing; inner equal to outer makes a hard edge.
        float at(float distance) const
        {
            if (distance < inner)
                return 1.0f;
            if (distance < outer)
                return 1.0f - (distance - inner) / (outer - inner);
            return 0.0f;
        }
    };

    // The weight of a clamped colour whose channels are already linear light.
    float weightOfLinear(const Rgbf &linear) const;
    // Whether such a colour's weight is 0 for certain, by a quick estimate; false leaves it open.
    bool certainlyUnselected(const Rgbf &linear) const;
    // Its weight, computed in full.
    float exactWeightOfLinear(const Rgbf &linear) const;
    // That weight from the colour's L*a*b*.
    float weightOfLab(const CorrectorColour::Lab &lab) const;
    // apply for a clamped colour and its weight.
    void applyWeighted(const Rgbf &clamped, float weight, Rgbf &out) const;
    // A clamped colour moved n (its weight times the strength, 0 to 1) of the way to its
    // replacement, by way of HSV.
    Rgbf replaced(const Rgbf &clamped, float n) const;

    const ColourReplace &m_settings;
    Rgbf m_target;
    CorrectorColour::Lab m_sourceLab;
    CorrectorColour::Hsv m_sourceHsv;
    CorrectorColour::Hsv m_targetHsv;
    SoftEdge m_colourEdge;
    SoftEdge m_brightnessEdge;
    // The bits of the squared colour distance and of the brightness distance past which an
    // estimate is certainly outside the soft edges (all ones: no estimate is).
    uint32_t m_colourRejectSquaredBits = 0xFFFFFFFFu;
    uint32_t m_brightnessRejectBits = 0xFFFFFFFFu;
    float m_strength;
};
