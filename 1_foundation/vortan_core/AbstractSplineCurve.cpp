/*
 * Keeps the control points in ascending x with one point per x. The constructor establishes that
 * order by sorting; addPoint then relies on it to find a place by binary search, and setPoint is
 * built from the other two edits.
 */
#include "vortan_core/AbstractSplineCurve.h"

#include <algorithm>

namespace {

bool lessX(const SplinePoint &a, const SplinePoint &b)
{
    return a.x < b.x;
}
bool sameX(const SplinePoint &a, const SplinePoint &b)
{
    return a.x == b.x;
}

} // namespace

AbstractSplineCurve::AbstractSplineCurve(std::vector<SplinePoint> points) : m_points(std::move(points))
{
    std::sort(m_points.begin(), m_points.end(), lessX);
    m_points.erase(std::unique(m_points.begin(), m_points.end(), sameX), m_points.end());
}

void AbstractSplineCurve::addPoint(const SplinePoint &point)
{
    auto at = std::lower_bound(m_points.begin(), m_points.end(), point, lessX);
    if (at != m_points.end() && at->x == point.x)
        at->y = point.y;
    else
        m_points.insert(at, point);
}

void AbstractSplineCurve::removePoint(uint64_t index)
{
    if (index < m_points.size())
        m_points.erase(m_points.begin() + std::ptrdiff_t(index));
}

void AbstractSplineCurve::setPoint(uint64_t index, const SplinePoint &point)
{
    if (index >= m_points.size())
        return;
    // Removing first lets the point land at another index or merge with a neighbour: with x = 1,
    // 2, 3, setting index 0 to x = 3 leaves two points.
    removePoint(index);
    addPoint(point);
}

void AbstractSplineCurve::clear()
{
    m_points.clear();
}

void AbstractSplineCurve::setPoints(const std::vector<SplinePoint> &points)
{
    m_points = points;
}
