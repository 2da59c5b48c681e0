#pragma once
// The size and frame-rate budget of the canvas: its resolution in pixels, whether the user chose
// that resolution (false for a platform or legacy default), the frame rate and the "Ultra Low
// Latency" choice, which halves the pixel budget. Known to the Qt meta-type system as
// "CanvasCapacity" so that property models can carry it in a QVariant.
//
// On a stream its four fields stand without a block of their own; holders wrap them in a type
// block of its code (205), see writeValueBlock.

#include "zentavo_objects/FrameRate.h"

#include <QMetaType>
#include <QSize>

#include <cstdint>

class InStream;
class OutStream;

struct CanvasCapacity
{
    static constexpr uint32_t staticTypeId() { return 205; }
    uint32_t typeId() const { return staticTypeId(); }

    CanvasCapacity() = default;
    // A platform's default capacity: not chosen by the user, no ultra low latency.
    CanvasCapacity(const QSize &resolution, const FrameRate &frameRate);

    // Each marks the resolution as chosen by the user.
    void setResolution(const QSize &size);
    void setWidth(int width);
    void setHeight(int height);

    bool operator==(const CanvasCapacity &other) const;
    bool operator!=(const CanvasCapacity &other) const { return !(*this == other); }
    // Orders by width, height, the custom flag, the frame rate, then ultra low latency.
    bool operator<(const CanvasCapacity &other) const;

    QSize resolution = QSize(1920, 1080);
    bool customResolution = false;
    FrameRate frameRate;
    bool ultraLowLatency = false;
};

Q_DECLARE_METATYPE(CanvasCapacity)

// QSize resolution, bool custom, the frame rate (double, bool), bool ultra low latency.
InStream &operator>>(InStream &in, CanvasCapacity &capacity);
OutStream &operator<<(OutStream &out, const CanvasCapacity &capacity);
