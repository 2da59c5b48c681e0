/*
 * Moves points between a group's own frame and the canvas. The two conversions undo each other, up
 * to rounding, as long as both get the same placement and half pitch.
 */
#include "command_helpers/GroupFrame.h"

#include "command_helpers/CanvasPitchChange.h"
#include "command_helpers/FixtureEditHelpers.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <cmath>

double canvasHalfPitch()
{
    const auto canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
    return canvas ? 0.5 * CanvasPitchChange::effectivePitch(*canvas) : 0.5;
}

namespace {

QPointF turned(const QPointF &point, const QPointF &pivot, double degrees)
{
    const double radians = degrees * RadiansPerDegree;
    return rotatePoint(point, pivot, std::sin(radians), std::cos(radians));
}

} // namespace

QPointF groupToCanvas(const GroupPlacement &placement, double halfPitch, const QPointF &relative)
{
    if (placement.rotation == 0.0)
        return relative + placement.offset;
    // With the anchor at (3, 3) and a half pitch of 0.5 the pivot is (2.5, 2.5), in the group's
    // frame.
    const QPointF pivot = placement.anchorPos - QPointF(halfPitch, halfPitch);
    return placement.offset + turned(relative, pivot, placement.rotation);
}

QPointF canvasToGroup(const GroupPlacement &placement, double halfPitch, const QPointF &canvas)
{
    if (placement.rotation == 0.0)
        return canvas - placement.offset;
    const QPointF pivot = placement.anchorPos - QPointF(halfPitch, halfPitch);
    // The offset comes off before the turn because the pivot is in the group's frame; turning
    // first would use the wrong centre.
    return turned(canvas - placement.offset, pivot, -placement.rotation);
}
