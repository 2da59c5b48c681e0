#pragma once
// The canvas view kept with the project (array 0, object 4): the zoom level (0: no view stored,
// the canvas zooms to fit) and the scene point at the centre of the view. Edit it only as the
// copy of an open transaction; main thread.

#include "archive/ObjectBase.h"

#include <QPointF>
#include <QtGlobal>

class GuiState : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 134; }

    GuiState() = default;
    GuiState(const GuiState &) = default;
    GuiState &operator=(const GuiState &) = default;

    // The same layout at every version, without a base block.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    quint16 zoomLevel = 0;
    QPointF viewCentre;
};
