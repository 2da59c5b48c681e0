#pragma once
// A curve through control points, evaluated at any x. The points are kept in ascending order of x
// with no two of equal x, as long as they come through the constructor and the point edits
// (setPoints takes its vector as it is: callers pass sorted points).
//
// A curve belongs to one thread at a time; evaluation may fill caches of a derived class.

#include "vortan_core/SplinePoint.h"

#include <cstdint>
#include <vector>

class AbstractSplineCurve
{
public:
    AbstractSplineCurve() = default;
    // Copies the points, sorts them by ascending x and keeps one point of each run of equal x.
    explicit AbstractSplineCurve(std::vector<SplinePoint> points);
    virtual ~AbstractSplineCurve() = default;

    virtual double valueAt(double x) const = 0;

    // Inserts the point at its place in x order; a point with the x of an existing one replaces
    // that point's y.
    virtual void addPoint(const SplinePoint &point);
    // An index at or beyond the count does nothing.
    virtual void removePoint(uint64_t index);
    // Moves the point at the index to its new place in x order (remove, then add); an index at or
    // beyond the count does nothing.
    virtual void setPoint(uint64_t index, const SplinePoint &point);
    virtual void clear();
    // Replaces the points by the vector unchanged: no sorting, no removal of equal x.
    virtual void setPoints(const std::vector<SplinePoint> &points);

    const std::vector<SplinePoint> &points() const { return m_points; }

protected:
    AbstractSplineCurve(const AbstractSplineCurve &) = default;
    AbstractSplineCurve &operator=(const AbstractSplineCurve &) = default;

    std::vector<SplinePoint> m_points;
};
