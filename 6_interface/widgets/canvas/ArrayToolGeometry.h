#pragma once
// Plain geometry shared by the canvas's array tools (grid, ring, radial): turning points, the
// grid's bounds under a fixture rotation, the wiring order a grid's first drag picks, the number
// of fixtures that fit on a ring, the room left in the project and the handle squares that a
// handle repaint covers. No state; angles in degrees unless named otherwise; scene units.

#include "commands/ArrayTopology.h"

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>

class QGraphicsSceneMouseEvent;

namespace ArrayToolGeometry {

// Pi as the single-precision value the array geometry has always used.
constexpr double Pi = double(3.14159274f);
// The fixtures a project holds at most.
constexpr quint32 ProjectFixtureSlots = 2200;

double radians(double degrees);
// The point turned by the angle about the scene origin (clockwise on screen for positive angles).
QPointF rotated(const QPointF &point, double degrees);
// The same about a centre.
QPointF rotatedAbout(const QPointF &point, const QPointF &centre, double degrees);

// The rectangle covered by the cells of a grid of width W and height H (before rotation) whose
// fixtures of the template size are each turned by f degrees about their own top-left corner,
// relative to the first cell's corner.
QRectF gridBounds(const QSizeF &templateSize, double width, double height, double fixtureRotation);

// The wiring order a grid's first drag gives when the pointer's cell offset goes from previous to
// next (in template widths and heights), given whether the counts before the step were both above
// one and whether online fixtures are being associated; current when the order is kept.
ArrayTopology firstDragTopology(const QPoint &previous, const QPoint &next, bool bothAboveOne, bool online,
                                ArrayTopology current);

// How many fixtures of width w whose inner corners just touch fit on a ring of the radius (to the
// fixture centres): pi / atan((w / 2) / (radius - h / 2)). Always finite and at least 1 (a ring
// within half a template height of its centre holds one fixture), at most 0xFFFFFFFF.
double ringCount(const QSizeF &templateSize, double radius);

// The smaller of the limit and the fixtures the open project can still take (ProjectFixtureSlots
// less the fixtures present); the limit itself without a project.
quint32 cappedToProjectRoom(quint32 limit);

// The smaller of the limit and the product, in 64 bits so that large counts cannot wrap.
quint32 cappedProduct(quint32 first, quint32 second, quint32 limit);

// Scene length of the event's last pointer step divided by its screen length; 0 without a move
// on screen.
double sceneUnitsPerScreenPixel(const QGraphicsSceneMouseEvent &event);

// A handle square at the point: left and top the point less offset (truncated to whole scene
// units), side ceil(side).
QRectF handleSquare(const QPointF &at, double offset, double side);

// The count a number of cells stands for, clamped to [low, 0xFFFFFFFF]; NaN gives low.
quint32 clampedCount(double count, quint32 low);

} // namespace ArrayToolGeometry
