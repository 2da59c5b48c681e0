#pragma once
// A point of the CIE 1976 u'v' chromaticity diagram, with the vector arithmetic that the hue,
// saturation and gamut computations do in that plane.

struct CieUv
{
    double u = 0.0;
    double v = 0.0;
};

inline CieUv operator+(const CieUv &a, const CieUv &b)
{
    return {a.u + b.u, a.v + b.v};
}

inline CieUv operator-(const CieUv &a, const CieUv &b)
{
    return {a.u - b.u, a.v - b.v};
}

inline CieUv operator*(const CieUv &a, double k)
{
    return {a.u * k, a.v * k};
}

inline CieUv operator/(const CieUv &a, double k)
{
    return {a.u / k, a.v / k};
}

// The two-dimensional cross product a.u b.v - a.v b.u.
inline double cross(const CieUv &a, const CieUv &b)
{
    return a.u * b.v - a.v * b.u;
}
