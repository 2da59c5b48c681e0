#pragma once
// Small geometry helpers: rounding of rectangles and points, placement of a rectangle inside
// bounds by a scale mode or by alignment flags, corners, and line and polygon geometry.
//
// Integer rectangles follow QRect (right = left + width - 1); QRectF is x, y, width, height.
// Pure functions; any thread may call them.

#include "vortan_core/ScaleMode.h"

#include <QLineF>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <vector>

// x, y, width and height each rounded up (ceilRect) or down (floorRect).
QRect ceilRect(const QRectF &rect);
QRect floorRect(const QRectF &rect);
QPoint ceilPoint(const QPointF &point);
QPoint floorPoint(const QPointF &point);
// The largest integer rectangle inside: left = ceil(x), top = ceil(y), right = floor(x + width) - 1,
// bottom = floor(y + height) - 1.
QRect innerRect(const QRectF &rect);

// Sizes the rectangle by the mode, then centres it in the bounds. An unknown mode keeps the size.
void applyScaleMode(const QRectF &bounds, Vortan::ScaleMode mode, QRectF &rect);
void applyScaleModeInt(const QRect &bounds, Vortan::ScaleMode mode, QRect &rect);

// A rectangle of the size placed in the bounds: right before horizontal centre before left, and
// vertical centre before bottom before top.
QRect alignRect(Qt::Alignment alignment, const QSize &size, const QRect &bounds);
QRectF alignRectF(Qt::Alignment alignment, const QSizeF &size, const QRectF &bounds);

// The alignment that points to a corner: top-left gives AlignLeft | AlignTop, and so on.
Qt::Alignment cornerAlignment(Qt::Corner corner);
// The corner of the rectangle, outside the inclusive edges of a QRect (right + 1, bottom + 1).
QPoint cornerPoint(Qt::Corner corner, const QRect &rect);
QPointF cornerPointF(Qt::Corner corner, const QRectF &rect);

// True when the point lies on the line through p1 and p2 or to its right-hand side (the cross
// product (p2 - p1) x (point - p1) is at most 0).
bool isOnOrRightOf(const QPointF &point, const QLineF &line);
// The intersection of the two infinite lines; (0, 0) for parallel lines.
QPointF lineIntersection(const QLineF &line1, const QLineF &line2);
// The area of the closed polygon (shoelace); 0 for fewer than two points.
double polygonArea(const std::vector<QPointF> &polygon);
// The subject polygon clipped by a convex clip polygon whose inside is the right-hand side of
// each of its edges (Sutherland-Hodgman). A subject or clip of two points or fewer is returned
// unchanged; a subject entirely outside gives an empty polygon. Consecutive points that are
// nearly equal are merged.
std::vector<QPointF> clipPolygon(const std::vector<QPointF> &subject, const std::vector<QPointF> &clip);

// The point of a segment closest to a point.
struct SegmentPoint
{
    double t = 0.0; // parameter along the segment, 0 to 1
    double distance = 0.0; // from the query point
    QPointF point;
};
// A segment of zero length gives its start.
SegmentPoint closestPointOnSegment(const QPointF &point, const QPointF &start, const QPointF &end);

// Relative comparison used to merge clipped points: |x - y| * 1e12 <= min(|x|, |y|), or
// |x - y| <= 1e-12 when either is 0.
bool nearlyEqual(double x, double y);
