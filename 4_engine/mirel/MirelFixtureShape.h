#pragma once
// Where one fixture lies on the canvas for the adjustment image: its local size, its outline and
// bounds on the canvas, the transforms between the two, and what the next redraw must erase and
// draw. Built by MirelInterface; the band and pointer fields belong to the redraw. A plain value.

#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <vector>

struct MirelFixtureShape
{
    QSizeF size; // the fixture's local rectangle (0, 0, width, height)
    QPolygonF outline; // that rectangle on the canvas
    QRectF bounds;
    bool dirty = false;
    bool clear = false;
    bool hasBand = false;
    bool hadBand = false;
    bool cursorNow = false;
    bool cursorBefore = false;
    QTransform transform; // fixture to canvas
    QTransform inverse; // the identity when the transform cannot be inverted
    std::vector<QLineF> bandSegments;
    std::vector<QLineF> oldBandSegments;
    double pitch = 1.0; // fixed when the shape is created
};
