/*
 * Keeps the canvas budget as a comparable, streamable value. The setters all go through
 * setResolution(), which also marks the size as custom, whereas the constructor leaves that mark
 * false. Equality and ordering both cover all four fields, so a new field belongs in both and in
 * the two stream operators.
 */
#include "zentavo_objects/CanvasCapacity.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

CanvasCapacity::CanvasCapacity(const QSize &resolution, const FrameRate &frameRate)
    : resolution(resolution), frameRate(frameRate)
{ }

void CanvasCapacity::setResolution(const QSize &size)
{
    // The flag is set even when the size stays the same, so a default of 1920 by 1080 set again to
    // that size no longer equals the default.
    resolution = size;
    customResolution = true;
}

void CanvasCapacity::setWidth(int width)
{
    setResolution(QSize(width, resolution.height()));
}

void CanvasCapacity::setHeight(int height)
{
    setResolution(QSize(resolution.width(), height));
}

bool CanvasCapacity::operator==(const CanvasCapacity &other) const
{
    return resolution == other.resolution && customResolution == other.customResolution &&
        frameRate == other.frameRate && ultraLowLatency == other.ultraLowLatency;
}

bool CanvasCapacity::operator<(const CanvasCapacity &other) const
{
    if (resolution.width() != other.resolution.width())
        return resolution.width() < other.resolution.width();
    if (resolution.height() != other.resolution.height())
        return resolution.height() < other.resolution.height();
    if (customResolution != other.customResolution)
        return customResolution < other.customResolution;
    // Testing both directions finds a difference using only the frame rate's less-than operator;
    // when neither is smaller, the last field decides.
    if (frameRate < other.frameRate || other.frameRate < frameRate)
        return frameRate < other.frameRate;
    return ultraLowLatency < other.ultraLowLatency;
}

InStream &operator>>(InStream &in, CanvasCapacity &capacity)
{
    return in >> capacity.resolution >> capacity.customResolution >> capacity.frameRate >> capacity.ultraLowLatency;
}

OutStream &operator<<(OutStream &out, const CanvasCapacity &capacity)
{
    return out << capacity.resolution << capacity.customResolution << capacity.frameRate << capacity.ultraLowLatency;
}
