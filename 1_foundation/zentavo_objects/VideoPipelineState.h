#pragma once
// The rectangle that the FPGA video pipeline reports (misc_state array 9, object 10), kept as
// left = x, top = y, right = x + width - 1, bottom = y + height - 1; the null rectangle when the
// pipeline reports none.
//
// Registered as "VideoPipelineState" (181).

#include "archive/ObjectBase.h"

#include <QRect>

class VideoPipelineState : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 181; }

    VideoPipelineState() = default;
    VideoPipelineState(const VideoPipelineState &) = default;
    VideoPipelineState &operator=(const VideoPipelineState &) = default;

    // QRect area; streams before version 404 start with the empty base block.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    QRect area;
};
