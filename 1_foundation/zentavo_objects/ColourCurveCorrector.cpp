#include "zentavo_objects/ColourCurveCorrector.h"

#include "vortan_core/CubicSplineCurve.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <type_traits>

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
    const auto finite = [](const Segment &c) {
        return std::isfinite(c.c0) && std::isfinite(c.c1) && std::isfinite(c.c2) && std::isfinite(c.c3);
    };
    m_distinct = std::adjacent_find(m_x.begin(), m_x.end(), std::greater_equal<double>()) == m_x.end() &&
        std::all_of(m_segments.begin(), m_segments.end(), finite);
}

namespace {

// What the straight line from (0, 0) to (1, 1) gives: x inside, the ends outside, 0 for NaN.
inline double identityValue(double x)
{
    const double below = x < 1.0 ? x : 1.0;
    return x > 0.0 ? below : 0.0;
}

// The value at x of the curve through n points x, y with segments between them; sorted points
// are counted without a branch to mispredict.
template<typename Segment>
inline double splineValue(double x, bool identity, bool sorted, const double *px, const double *py,
                          const Segment *segments, size_t n)
{
    if (identity)
        return identityValue(x);
    if (n == 0)
        return 0.0;
    // The first point not left of x (NaN: the first). In sorted points that is the number of
    // points left of x.
    size_t i = 0;
    if (sorted) {
        for (size_t k = 0; k < n; ++k)
            i += px[k] < x ? 1 : 0;
    } else {
        i = size_t(std::lower_bound(px, px + n, x) - px);
    }
    if (i == 0)
        return py[0];
    if (i == n)
        return py[n - 1];
    if (px[i] == x)
        return py[i];
    const Segment &segment = segments[i - 1];
    const double d = x - px[i - 1];
    return segment.c0 + d * (segment.c1 + d * (segment.c2 + d * segment.c3));
}

// splineValue of sorted curves of N points (2 or more) for count values in place, by selects in
// one loop the compiler unrolls over the points and vectorises over the values: every segment's
// cubic is evaluated and the one of the last point left of the value taken, and values at a point
// or outside the points take that point's value. Where no two points share an x (Distinct), a
// value at an inner point takes the cubic of the segment it starts, whose value there is the
// point's own exactly (the distance is 0), with no comparison for each point.
template<size_t N, bool Distinct, typename Segment>
void sortedSplineValues(const double *px, const double *py, const Segment *segments, double *values, size_t count)
{
    double x[N];
    double y[N];
    double c0[N - 1];
    double c1[N - 1];
    double c2[N - 1];
    double c3[N - 1];
    for (size_t k = 0; k < N; ++k) {
        x[k] = px[k];
        y[k] = py[k];
    }
    for (size_t k = 0; k + 1 < N; ++k) {
        c0[k] = segments[k].c0;
        c1[k] = segments[k].c1;
        c2[k] = segments[k].c2;
        c3[k] = segments[k].c3;
    }
    for (size_t i = 0; i < count; ++i) {
        const double value = values[i];
        double result = 0.0;
        for (size_t k = 0; k + 1 < N; ++k) {
            const double d = value - x[k];
            const double cubic = c0[k] + d * (c1[k] + d * (c2[k] + d * c3[k]));
            const bool right = Distinct ? x[k] <= value : x[k] < value;
            result = k == 0 || right ? cubic : result;
        }
        // At an inner or the last point, the first point there; the first point is the left end.
        if (!Distinct) {
            for (size_t k = N - 1; k > 0; --k)
                result = value == x[k] ? y[k] : result;
        }
        const bool last = Distinct ? x[N - 1] <= value : x[N - 1] < value;
        result = last ? y[N - 1] : result;
        values[i] = x[0] < value ? result : y[0];
    }
}

} // namespace

double ColourCurveCorrector::Spline::valueAt(double x) const
{
    return splineValue(x, m_identity, m_sorted, m_x.data(), m_y.data(), m_segments.data(), m_x.size());
}

void ColourCurveCorrector::Spline::valuesAt(double *values, size_t count) const
{
    // The curve's fields held in locals for the whole loop, which the compiler cannot assume of
    // members while it stores through values.
    const bool identity = m_identity;
    const bool sorted = m_sorted;
    const double *px = m_x.data();
    const double *py = m_y.data();
    const Segment *segments = m_segments.data();
    const size_t n = m_x.size();
    if (identity) {
        for (size_t i = 0; i < count; ++i)
            values[i] = identityValue(values[i]);
        return;
    }
    if (sorted) {
        const auto sortedValues = [&](auto points) {
            constexpr size_t N = decltype(points)::value;
            if (m_distinct)
                sortedSplineValues<N, true>(px, py, segments, values, count);
            else
                sortedSplineValues<N, false>(px, py, segments, values, count);
        };
        switch (n) {
        case 2:
            return sortedValues(std::integral_constant<size_t, 2>());
        case 3:
            return sortedValues(std::integral_constant<size_t, 3>());
        case 4:
            return sortedValues(std::integral_constant<size_t, 4>());
        case 5:
            return sortedValues(std::integral_constant<size_t, 5>());
        case 6:
            return sortedValues(std::integral_constant<size_t, 6>());
        default:
            break;
        }
    }
    for (size_t i = 0; i < count; ++i)
        values[i] = splineValue(values[i], identity, sorted, px, py, segments, n);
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
    // A block channel by channel: the channel's curve over all its values, then the master over
    // theirs, loops of independent evaluations that the processor overlaps.
    constexpr size_t Block = 256;
    double values[Block];
    const Spline *curves[3] = {&m_red, &m_green, &m_blue};
    float Rgbf::*const channels[3] = {&Rgbf::red, &Rgbf::green, &Rgbf::blue};
    for (size_t start = 0; start < count; start += Block) {
        const size_t length = std::min(count - start, Block);
        for (size_t c = 0; c < 3; ++c) {
            float Rgbf::*const channel = channels[c];
            for (size_t i = 0; i < length; ++i)
                values[i] = in[start + i].*channel;
            curves[c]->valuesAt(values, length);
            m_master.valuesAt(values, length);
            for (size_t i = 0; i < length; ++i)
                out[start + i].*channel = clampedCurveValue(values[i]);
        }
    }
}
