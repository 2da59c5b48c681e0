#pragma once
// One control point of a spline curve.

struct SplinePoint
{
    double x = 0.0;
    double y = 0.0;
};

inline bool operator==(const SplinePoint &a, const SplinePoint &b)
{
    return a.x == b.x && a.y == b.y;
}
inline bool operator!=(const SplinePoint &a, const SplinePoint &b)
{
    return !(a == b);
}
