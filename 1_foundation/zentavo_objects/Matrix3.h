#pragma once
// 3×3 matrices of the colorimetry (nine doubles, row by row, m0 to m8), as Chromaticities gives
// its RGB-to-XYZ matrix. Pure functions; any thread.

#include "vortan_core/CieXyz.h"

#include <array>

using Matrix3 = std::array<double, 9>;

double matrixDeterminant(const Matrix3 &m);
// The transposed cofactor matrix.
Matrix3 matrixAdjugate(const Matrix3 &m);

struct Matrix3Inverse
{
    Matrix3 matrix{};
    double determinant = 0.0;
};
// The adjugate divided by the determinant; the zero matrix when the determinant is exactly zero
// (a NaN determinant is divided by).
Matrix3Inverse matrixInverse(const Matrix3 &m);

// a · b.
Matrix3 matrixProduct(const Matrix3 &a, const Matrix3 &b);
// m · (X, Y, Z) as a column vector.
CieXyz matrixApply(const Matrix3 &m, const CieXyz &v);

// The luminance of the brightest colour of the chromaticity of xyz that an RGB-to-XYZ matrix can
// produce from RGB values of at most 1: Y of m · rgb divided by max(r, g, b), with
// rgb = m⁻¹ · xyz. 0 when no channel of rgb is positive (black, or a colour the matrix cannot
// make).
double peakLuminanceAt(const Matrix3 &m, const CieXyz &xyz);
