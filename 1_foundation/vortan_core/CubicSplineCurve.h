#pragma once
// A natural cubic spline through the control points (second derivative 0 at both ends). The
// second derivatives are computed on the first evaluation after a change and cached. Outside the
// range of its points the curve holds the first or last point's y; with no points it is 0, with
// two points a straight line.
//
// Not thread-safe: valueAt fills the cache, so two threads must not evaluate one curve at once.

#include "vortan_core/AbstractSplineCurve.h"

#include <optional>

class CubicSplineCurve : public AbstractSplineCurve
{
public:
    CubicSplineCurve() = default;
    explicit CubicSplineCurve(std::vector<SplinePoint> points);
    CubicSplineCurve(const CubicSplineCurve &) = default;
    CubicSplineCurve &operator=(const CubicSplineCurve &) = default;

    double valueAt(double x) const override;

    void addPoint(const SplinePoint &point) override;
    void removePoint(uint64_t index) override;
    void setPoint(uint64_t index, const SplinePoint &point) override;
    void clear() override;
    // Keeps the cache when the vector equals the current points.
    void setPoints(const std::vector<SplinePoint> &points) override;

private:
    const std::vector<double> &secondDerivatives() const;

    mutable std::optional<std::vector<double>> m_secondDerivatives;
};

// The second derivatives of the natural cubic spline through the points (sorted by x, distinct
// x), one per point; all zero for fewer than three points.
std::vector<double> naturalSplineSecondDerivatives(const std::vector<SplinePoint> &points);
