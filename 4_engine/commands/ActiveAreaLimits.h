#pragma once
// Where the active area may lie on the canvas: the bounds of its left and top edges and of its
// size for an aspect-ratio lock. The active-area command tests rectangles against them and the
// interactive rectangle constrainer of the canvas keeps drags within them.

#include <QSize>
#include <QtGlobal>

// The aspect ratio an active area keeps. KeepReference belongs to interactive drags (the ratio of
// the rectangle the drag started from); presets never store it.
enum class AspectRatioLock : quint32 { Free = 0, KeepReference = 1, FourByThree = 2, SixteenByNine = 3 };

struct ActiveAreaLimits
{
    double minimumLeft = 0;
    double maximumLeft = 0;
    double minimumTop = 0;
    double maximumTop = 0;
    double minimumWidth = 0;
    double maximumWidth = 0;
    double minimumHeight = 0;
    double maximumHeight = 0;
};

// The edges run from 0 (from 1 - width or 1 - height when the platform lets the area begin
// left of or above the canvas) to the canvas size - 1; sizes from 32 pixels to the canvas size,
// widths of a fixed ratio from 32 and up to the canvas height times that ratio. KeepReference
// has the free limits.
ActiveAreaLimits activeAreaLimits(AspectRatioLock lock, const QSize &canvas, bool allowNegative);
