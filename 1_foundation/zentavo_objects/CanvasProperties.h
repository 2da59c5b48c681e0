#pragma once
// The settings of the canvas on which fixtures are placed (array 0, object 0): its capacity (size
// and frame-rate budget), the physical size of one pixel in the canvas unit, interpolation, HDR,
// the grid, and the scale, position and visibility of the background image (whose bytes live in
// the project's ArchiveImageData). The background's scale and position are in units of the
// effective scale: pixelPitch when interpolated, else 1.
//
// Edit it only as the copy of an open transaction.

#include "zentavo_objects/CanvasCapacity.h"
#include "zentavo_objects/CanvasUnit.h"

#include "archive/ObjectBase.h"

#include <QColor>
#include <QPointF>

class CanvasProperties : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 108; }

    CanvasProperties() = default;
    CanvasProperties(const CanvasProperties &) = default;
    CanvasProperties &operator=(const CanvasProperties &) = default;

    // Reads every layout since the first into an object with the defaults below. Streams before
    // version 126 hold the background image itself: it goes to legacyCanvasBackgroundImage of the
    // reading thread (LegacyHandOver.h), from which the project loader moves it on.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    CanvasCapacity capacity;
    double pixelPitch = 1.0;
    bool interpolated = false;
    CanvasUnit unit = CanvasUnit::Pixels;
    bool hdrEnabled = true;
    QColor gridColour = QColor(Qt::black);
    quint16 gridSpacing = 10;
    double backgroundScale = 1.0;
    QPointF backgroundPosition;
    bool backgroundVisible = true;
    bool editsEnabled = true;
    bool groupNamesVisible = false;
};
