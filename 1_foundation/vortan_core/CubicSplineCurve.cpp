/*
 * Evaluates a natural cubic spline from its points and their second derivatives, which one
 * tridiagonal solve yields for the whole curve. valueAt finds the interval by binary search and
 * takes the derivatives from a cache filled on demand. Edits that may change the points drop the
 * cache, since its entries match the points by index.
 */
#include "vortan_core/CubicSplineCurve.h"

#include <algorithm>

std::vector<double> naturalSplineSecondDerivatives(const std::vector<SplinePoint> &points)
{
    const size_t n = points.size();
    std::vector<double> m(n, 0.0);
    // Returning here also keeps n - 1 below from wrapping when there are no points.
    if (n < 3)
        return m;

    // Tridiagonal rows (a, b, c) with right-hand side r; the first and last rows pin the second
    // derivative to 0.
    std::vector<double> a(n, 0.0), b(n, 0.0), c(n, 0.0), r(n, 0.0);
    b[0] = 1.0;
    b[n - 1] = 1.0;
    for (size_t i = 1; i + 1 < n; ++i) {
        const SplinePoint &p0 = points[i - 1];
        const SplinePoint &p1 = points[i];
        const SplinePoint &p2 = points[i + 1];
        a[i] = (p1.x - p0.x) / 6.0;
        b[i] = (p2.x - p0.x) / 3.0;
        c[i] = (p2.x - p1.x) / 6.0;
        // Each inner row makes the slopes of both neighbouring pieces agree at p1; equal x would
        // divide by zero. For (0, 0), (1, 1), (2, 0) the row is 1/6, 2/3, 1/6 with r = -2, so the
        // middle second derivative is -3.
        r[i] = (p2.y - p1.y) / (p2.x - p1.x) - (p1.y - p0.y) / (p1.x - p0.x);
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        const double f = a[i + 1] / b[i];
        b[i + 1] -= f * c[i];
        a[i + 1] = 0.0;
        r[i + 1] -= f * r[i];
    }
    // Runs from n - 2 down to 0 without an unsigned index going below zero. The first pass zeroed
    // a, so b no longer changes.
    for (size_t j = n - 1; j-- > 0;) {
        const double f = c[j] / b[j + 1];
        b[j] -= f * a[j + 1];
        c[j] = 0.0;
        r[j] -= f * r[j + 1];
    }
    for (size_t j = 0; j < n; ++j)
        m[j] = r[j] / b[j];
    return m;
}

CubicSplineCurve::CubicSplineCurve(std::vector<SplinePoint> points) : AbstractSplineCurve(std::move(points)) { }

double CubicSplineCurve::valueAt(double x) const
{
    if (m_points.empty())
        return 0.0;
    auto at = std::lower_bound(m_points.begin(), m_points.end(), x,
                               [](const SplinePoint &p, double value) { return p.x < value; });
    if (at == m_points.begin())
        return m_points.front().y;
    if (at == m_points.end())
        return m_points.back().y;
    if (at->x == x)
        return at->y;

    // The returns above leave i at 1 or more, so i - 1 is valid.
    const size_t i = size_t(at - m_points.begin());
    const std::vector<double> &m = secondDerivatives();
    const SplinePoint &p0 = m_points[i - 1];
    const SplinePoint &p1 = m_points[i];
    const double h = p1.x - p0.x;
    const double t = (x - p0.x) / h;
    const double s = 1.0 - t;
    // With the three points above, x = 0.5 gives 0.1875 from the curvature terms plus 0.5 from the
    // straight line, 0.6875.
    return ((t * t * t - t) * m[i] + (s * s * s - s) * m[i - 1]) * h * h / 6.0 + s * p0.y + t * p1.y;
}

const std::vector<double> &CubicSplineCurve::secondDerivatives() const
{
    if (!m_secondDerivatives)
        m_secondDerivatives = naturalSplineSecondDerivatives(m_points);
    return *m_secondDerivatives;
}

void CubicSplineCurve::addPoint(const SplinePoint &point)
{
    m_secondDerivatives.reset();
    AbstractSplineCurve::addPoint(point);
}

void CubicSplineCurve::removePoint(uint64_t index)
{
    if (index < m_points.size())
        m_secondDerivatives.reset();
    AbstractSplineCurve::removePoint(index);
}

void CubicSplineCurve::setPoint(uint64_t index, const SplinePoint &point)
{
    if (index < m_points.size())
        m_secondDerivatives.reset();
    AbstractSplineCurve::setPoint(index, point);
}

void CubicSplineCurve::clear()
{
    m_secondDerivatives.reset();
    AbstractSplineCurve::clear();
}

void CubicSplineCurve::setPoints(const std::vector<SplinePoint> &points)
{
    // The comparison must come before the base call, which overwrites m_points.
    if (points != m_points)
        m_secondDerivatives.reset();
    AbstractSplineCurve::setPoints(points);
}
