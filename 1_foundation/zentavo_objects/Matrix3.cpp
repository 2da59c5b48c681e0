/*
 * Does plain 3×3 arithmetic on row-by-row arrays, where element (row, column) sits at 3 * row +
 * column. The inverse builds on determinant and adjugate, and the peak luminance on the inverse.
 */
#include "zentavo_objects/Matrix3.h"

#include <algorithm>

double matrixDeterminant(const Matrix3 &m)
{
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[3] * (m[1] * m[8] - m[2] * m[7]) + m[6] * (m[1] * m[5] - m[2] * m[4]);
}

Matrix3 matrixAdjugate(const Matrix3 &m)
{
    return {
        m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
        m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
        m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3],
    };
}

Matrix3Inverse matrixInverse(const Matrix3 &m)
{
    Matrix3Inverse inverse;
    inverse.determinant = matrixDeterminant(m);
    // The early return leaves the matrix zero, which peakLuminanceAt then turns into a luminance
    // of 0.
    if (inverse.determinant == 0.0)
        return inverse;
    inverse.matrix = matrixAdjugate(m);
    for (double &element : inverse.matrix)
        element /= inverse.determinant;
    return inverse;
}

Matrix3 matrixProduct(const Matrix3 &a, const Matrix3 &b)
{
    // The braces zero the elements, which the loops below add to.
    Matrix3 product{};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            for (int k = 0; k < 3; ++k)
                product[3 * row + column] += a[3 * row + k] * b[3 * k + column];
        }
    }
    return product;
}

CieXyz matrixApply(const Matrix3 &m, const CieXyz &v)
{
    return {m[0] * v.X + m[1] * v.Y + m[2] * v.Z, m[3] * v.X + m[4] * v.Y + m[5] * v.Z,
            m[6] * v.X + m[7] * v.Y + m[8] * v.Z};
}

double peakLuminanceAt(const Matrix3 &m, const CieXyz &xyz)
{
    const CieXyz rgb = matrixApply(matrixInverse(m).matrix, xyz);
    // Dividing by the largest channel scales the colour until that channel reaches 1. With the
    // identity matrix and xyz (2, 4, 1), the largest is 4 and the result is 4 / 4 = 1.
    const double largest = std::max({rgb.X, rgb.Y, rgb.Z});
    // A black or unreachable colour would divide by zero or a negative drive.
    if (!(largest > 0.0))
        return 0.0;
    return matrixApply(m, rgb).Y / largest;
}
