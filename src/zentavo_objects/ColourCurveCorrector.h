#pragma once
// The colour curves stage: each channel goes through its own curve and then through the master
// curve (natural cubic splines through the control points), the result clamped to 0 to 1 (NaN to
// 0). The input is not clamped first.
//
// The splines are the corrector's own, built from the settings at construction: later edits of
// the settings do not reach an existing corrector. Each is evaluated as CubicSplineCurve::valueAt
// does, to the bit, from flat tables; a curve through (0, 0) and (1, 1) alone, the identity, is
// not evaluated at all.

#include "zentavo_objects/ColourCorrector.h"
#include "zentavo_objects/ColourCurves.h"

#include <vector>

class ColourCurveCorrector : public ColourCorrector
{
public:
    explicit ColourCurveCorrector(const ColourCurves &settings);

    void apply(const Rgbf &in, Rgbf &out) const override;
    void applyAll(const Rgbf *in, Rgbf *out, size_t count) const override;

private:
    class Spline
    {
    public:
        explicit Spline(const std::vector<CurveControlPoint> &points);
        double valueAt(double x) const;

    private:
        bool m_identity = false;
        std::vector<double> m_x;
        std::vector<double> m_y;
        std::vector<double> m_secondDerivatives;
    };

    float channel(const Spline &curve, float value) const;

    Spline m_master;
    Spline m_red;
    Spline m_green;
    Spline m_blue;
};
