#pragma once
// CIE XYZ tristimulus values. The colour code also carries RGB triples in this type: red, green
// and blue in X, Y and Z on a 0 to 255 scale, neither rounded nor clamped unless a function says so.

struct CieXyz
{
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;

    CieXyz &operator+=(const CieXyz &o) { return X += o.X, Y += o.Y, Z += o.Z, *this; }
    CieXyz &operator-=(const CieXyz &o) { return X -= o.X, Y -= o.Y, Z -= o.Z, *this; }
    CieXyz &operator*=(double k) { return X *= k, Y *= k, Z *= k, *this; }
    CieXyz &operator/=(double k) { return X /= k, Y /= k, Z /= k, *this; }
};
