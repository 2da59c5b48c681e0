#pragma once
// The progress of the block transfers to the panels (misc_state array 9, object 2): one value per
// panel slot, indexed by panel id. 0xFFFF when no transfer runs (or the last one ended well);
// otherwise the transfer kind in the high byte and the percentage (0-100) in the low byte, or
// 0x80 when it failed. Edit it only as the copy of an open transaction.

#include "archive/ObjectBase.h"

#include <QtGlobal>

#include <memory>
#include <vector>

class PanelProgress : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 125; }
    static constexpr quint32 PanelSlots = 2048;
    static constexpr quint16 Idle = 0xFFFF;

    // PanelSlots idle values.
    PanelProgress();

    // Streams before version 404 start with the empty base block. The count read becomes the
    // size; a count above PanelSlots or beyond the bytes left fails the read before anything is
    // allocated.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    void setValues(const std::vector<quint16> &newValues) { values = newValues; }

    std::vector<quint16> values;
};
