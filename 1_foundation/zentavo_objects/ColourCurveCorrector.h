#pragma once
// The colour curves stage: each channel goes through its own curve and then through the master
// curve (natural cubic splines through the control points), the result clamped to 0 to 1 (NaN to
// 0). The input is not clamped first.
//
// The splines are the corrector's own, built from the settings at construction: later edits of
// the settings do not reach an existing corrector. Each is the spline of CubicSplineCurve (the
// same points, ends and second derivatives), held as one cubic per segment so that evaluating
// needs no division; a curve through (0, 0) and (1, 1) alone, the identity, is not evaluated.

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
        // valueAt for each of count values, in place.
        void valuesAt(double *values, size_t count) const;

    private:
        // The cubic c0 + c1 d + c2 d² + c3 d³ of the distance d from the segment's first point.
        struct Segment
        {
            double c0, c1, c2, c3;
        };

        bool m_identity = false;
        bool m_sorted = false;
        // Sorted with no two points at one x, every cubic finite: a segment's cubic is its first
        // point's value there exactly.
        bool m_distinct = false;
        std::vector<double> m_x;
        std::vector<double> m_y;
        std::vector<Segment> m_segments; // between point i and i + 1
    };

    float channel(const Spline &curve, float value) const;

    Spline m_master;
    Spline m_red;
    Spline m_green;
    Spline m_blue;
};
