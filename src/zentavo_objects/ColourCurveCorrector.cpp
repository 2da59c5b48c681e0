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
    const std::vector<double> m = naturalSplineSecondDerivatives(points);
    for (size_t i = 0; i < points.size(); ++i) {
        m_x.push_back(points[i].x);
        m_y.push_back(points[i].y);
        if (i == 0)
            continue;
        // ((t³ - t) m1 + (s³ - s) m0) h² / 6 + s y0 + t y1 with t = d / h, s = 1 - t, as a cubic
        // in d = x - x0.
        const double h = points[i].x - points[i - 1].x;
        const double m0 = m[i - 1];
        const double m1 = m[i];
        Segment segment;
        segment.c0 = points[i - 1].y;
        segment.c1 = (points[i].y - points[i - 1].y) / h - (m1 + 2.0 * m0) * h / 6.0;
        segment.c2 = m0 / 2.0;
        segment.c3 = (m1 - m0) / (6.0 * h);
        m_segments.push_back(segment);
    }
    m_sorted = std::is_sorted(m_x.begin(), m_x.end());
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
    // The first point not left of x (NaN: the first). In sorted points that is the number of
    // points left of x, counted without a branch to mispredict.
    size_t i = 0;
    if (m_sorted) {
        for (const double px : m_x)
            i += px < x ? 1 : 0;
    } else {
        i = size_t(std::lower_bound(m_x.begin(), m_x.end(), x) - m_x.begin());
    }
    if (i == 0)
        return m_y.front();
    if (i == n)
        return m_y.back();
    if (m_x[i] == x)
        return m_y[i];
    const Segment &segment = m_segments[i - 1];
    const double d = x - m_x[i - 1];
    return segment.c0 + d * (segment.c1 + d * (segment.c2 + d * segment.c3));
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
    // A block's channel curves first, then the master over their values: loops of independent
    // evaluations, which the processor overlaps.
    constexpr size_t Block = 256;
    double channels[Block][3];
    for (size_t start = 0; start < count; start += Block) {
        const size_t end = std::min(count, start + Block);
        for (size_t i = start; i < end; ++i) {
            channels[i - start][0] = m_red.valueAt(in[i].red);
            channels[i - start][1] = m_green.valueAt(in[i].green);
            channels[i - start][2] = m_blue.valueAt(in[i].blue);
        }
        for (size_t i = start; i < end; ++i) {
            out[i].red = clampedCurveValue(m_master.valueAt(channels[i - start][0]));
            out[i].green = clampedCurveValue(m_master.valueAt(channels[i - start][1]));
            out[i].blue = clampedCurveValue(m_master.valueAt(channels[i - start][2]));
        }
    }
}
