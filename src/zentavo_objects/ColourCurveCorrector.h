#pragma once
// The colour curves stage: each channel goes through its own curve and then through the master
// curve (natural cubic splines through the control points), the result clamped to 0 to 1 (NaN to
// 0). The input is not clamped first.
//
// The splines are the corrector's own, built from the settings at construction: later edits of
// the settings do not reach an existing corrector.

#include "zentavo_objects/ColourCorrector.h"
#include "zentavo_objects/ColourCurves.h"

#include "vortan_core/CubicSplineCurve.h"

class ColourCurveCorrector : public ColourCorrector
{
public:
    explicit ColourCurveCorrector(const ColourCurves &settings);

    void apply(const Rgbf &in, Rgbf &out) const override;

private:
    CubicSplineCurve m_master;
    CubicSplineCurve m_red;
    CubicSplineCurve m_green;
    CubicSplineCurve m_blue;
};
