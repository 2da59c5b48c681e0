#pragma once
// The conversion between a group's own frame and the canvas, shared by the fixture, group and
// array commands. With the placement {offset o, anchor a, rotation r}, h half the canvas's
// effective pitch and the pivot P = a - (h, h): canvas = o + P + R(r)(relative - P), and back
// relative = P + R(-r)(canvas - o - P); at r exactly 0 only the offset applies. Rotations add r.

#include "zentavo_objects/PositionPreset.h"

#include <QPointF>

// Half the committed canvas's effective pitch (0.5 without a canvas): a pixel centre's offset from
// its corner, by which the pivot of turns lies before the anchor.
double canvasHalfPitch();

QPointF groupToCanvas(const GroupPlacement &placement, double halfPitch, const QPointF &relative);
QPointF canvasToGroup(const GroupPlacement &placement, double halfPitch, const QPointF &canvas);
