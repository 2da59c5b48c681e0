#pragma once
// The comparison of stored chromaticity and geometry doubles: two non-zero values are equal when
// the smaller magnitude is at least 10^12 times their difference, a zero and another value when
// they differ by at most 10^-12. NaN is never equal. Setters that receive a fuzzy-equal value
// change nothing.

#include "vortan_core/Geometry.h"

#include <QPointF>

inline bool fuzzyEqual(double a, double b)
{
    return nearlyEqual(a, b);
}

inline bool fuzzyEqual(const QPointF &a, const QPointF &b)
{
    return nearlyEqual(a.x(), b.x()) && nearlyEqual(a.y(), b.y());
}
