#pragma once
// The drawn path of a spline curve over a pixel rectangle. Main thread only.

#include "vortan_core/AbstractSplineCurve.h"

#include <QPainterPath>
#include <QRect>

// One point per pixel column of the rectangle: the curve at (x - left) / width, its value 1 at
// the rectangle's top and 0 one pixel below its bottom row, clamped to that range. Empty for an
// inverted rectangle.
QPainterPath splineCurvePath(const AbstractSplineCurve &curve, const QRect &rect);
