#pragma once
// Luminance Y with the chromaticity x, y (CIE xyY), in that order.

struct CieYxy
{
    double Y = 0.0;
    double x = 0.0;
    double y = 0.0;

    CieYxy &operator+=(const CieYxy &o) { return Y += o.Y, x += o.x, y += o.y, *this; }
    CieYxy &operator-=(const CieYxy &o) { return Y -= o.Y, x -= o.x, y -= o.y, *this; }
    CieYxy &operator*=(double k) { return Y *= k, x *= k, y *= k, *this; }
    CieYxy &operator/=(double k) { return Y /= k, x /= k, y /= k, *this; }
};
