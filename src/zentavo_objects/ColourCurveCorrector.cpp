#include "zentavo_objects/ColourCurveCorrector.h"

#include "vortan_core/CubicSplineCurve.h"

#include <algorithm>

namespace {

float clampedCurveValue(double v)
{
    if (v > 1.0)
        return 1.0f;
    return v > 0.0 ? float(v) : 0.0f;
}

} // namespace

ColourCurveCorrector::Spline::Spline(const std::vector<CurveControlPoint> &points)
{
    m_identity = points.size() == 2 && points[0] == SplinePoint{0.0, 0.0} && points[1] == SplinePoint{1.0, 1.0};
    m_secondDerivatives = naturalSplineSecondDerivatives(points);
    for (const SplinePoint &point : points) {
        m_x.push_back(point.x);
        m_y.push_back(point.y);
    }
}

double ColourCurveCorrector::Spline::valueAt(double x) const
{
    if (m_identity) {
        // What the straight line from (0, 0) to (1, 1) gives: x inside, the ends outside, 0 for NaN.
        if (!(x > 0.0))
            return 0.0;
        return x < 1.0 ? x : 1.0;
    }
    const size_t n = m_x.size();
    if (n == 0)
        return 0.0;
    // The first point not left of x (NaN: the first).
    const size_t i = size_t(std::lower_bound(m_x.begin(), m_x.end(), x) - m_x.begin());
    if (i == 0)
        return m_y.front();
    if (i == n)
        return m_y.back();
    if (m_x[i] == x)
        return m_y[i];
    const double *m = m_secondDerivatives.data();
    const double h = m_x[i] - m_x[i - 1];
    const double t = (x - m_x[i - 1]) / h;
    const double s = 1.0 - t;
    return ((t * t * t - t) * m[i] + (s * s * s - s) * m[i - 1]) * h * h / 6.0 + s * m_y[i - 1] + t * m_y[i];
}

ColourCurveCorrector::ColourCurveCorrector(const ColourCurves &settings)
    : m_master(settings.controlPoints(ColourCurves::Curve::Master)),
      m_red(settings.controlPoints(ColourCurves::Curve::Red)),
      m_green(settings.controlPoints(ColourCurves::Curve::Green)),
      m_blue(settings.controlPoints(ColourCurves::Curve::Blue))
{ }

float ColourCurveCorrector::channel(const Spline &curve, float value) const
{
    return clampedCurveValue(m_master.valueAt(curve.valueAt(value)));
}

void ColourCurveCorrector::apply(const Rgbf &in, Rgbf &out) const
{
    out.red = channel(m_red, in.red);
    out.green = channel(m_green, in.green);
    out.blue = channel(m_blue, in.blue);
}

void ColourCurveCorrector::applyAll(const Rgbf *in, Rgbf *out, size_t count) const
{
    for (size_t i = 0; i < count; ++i)
        ColourCurveCorrector::apply(in[i], out[i]);
}
