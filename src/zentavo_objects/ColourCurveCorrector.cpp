#include "zentavo_objects/ColourCurveCorrector.h"

namespace {

void prepare(CubicSplineCurve &curve, const std::vector<CurveControlPoint> &points)
{
    curve.setPoints(points);
    // The first evaluation computes the spline's cache; do it here so that applying needs none.
    curve.valueAt(0.0);
}

float clampedCurveValue(double v)
{
    if (v > 1.0)
        return 1.0f;
    return v > 0.0 ? float(v) : 0.0f;
}

} // namespace

ColourCurveCorrector::ColourCurveCorrector(const ColourCurves &settings)
{
    prepare(m_master, settings.controlPoints(ColourCurves::Curve::Master));
    prepare(m_red, settings.controlPoints(ColourCurves::Curve::Red));
    prepare(m_green, settings.controlPoints(ColourCurves::Curve::Green));
    prepare(m_blue, settings.controlPoints(ColourCurves::Curve::Blue));
}

void ColourCurveCorrector::apply(const Rgbf &in, Rgbf &out) const
{
    out.red = clampedCurveValue(m_master.valueAt(m_red.valueAt(in.red)));
    out.green = clampedCurveValue(m_master.valueAt(m_green.valueAt(in.green)));
    out.blue = clampedCurveValue(m_master.valueAt(m_blue.valueAt(in.blue)));
}
