#pragma once
// The canvas background as streams before version 126 held it: the encoded image with its scale
// and position. Only read from such streams (nested in CanvasProperties); nothing creates one
// otherwise.

#include "archive/ObjectBase.h"

#include <QByteArray>
#include <QPointF>

class CanvasBackground : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 116; }

    CanvasBackground() = default;
    CanvasBackground(const CanvasBackground &) = default;
    CanvasBackground &operator=(const CanvasBackground &) = default;

    // The empty base block at every version, the image, the scale and the position.
    void read(InStream &in) override;
    // The same layout, so that an object of this class that a database holds reads back.
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    QByteArray image;
    double scale = 1.0;
    QPointF position;
};
