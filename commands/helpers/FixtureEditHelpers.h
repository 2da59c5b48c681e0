#pragma once
// Geometry helpers of the fixture and group edit commands.

#include <QRectF>
#include <QSize>

// The rectangle of the size at the origin, at the scale, grown by its own size on every side:
// where fixtures may stand on a canvas of that size.
QRectF surroundingRect(const QSize &size, double scale);
