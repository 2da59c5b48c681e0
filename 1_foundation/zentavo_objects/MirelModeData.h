#pragma once
// The settings of the seam and module adjustment saved with the project (array 0, object 5):
// seam correction and module colour management on, adjustments hidden, fine adjustment steps, and
// the item kinds the selection tools pick (bit 0 modules, bit 1 whole panels, bits 2 to 5 the four
// seam kinds; 0x3C all seams). Edit it only as the copy of an open transaction.

#include "archive/ObjectBase.h"

#include <QtGlobal>

class MirelModeData : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 136; }
    static constexpr qint32 AllSeams = 0x3C;

    MirelModeData() = default;
    MirelModeData(const MirelModeData &) = default;
    MirelModeData &operator=(const MirelModeData &) = default;

    // Fields newer than the stream take their defaults (see the version thresholds in the source).
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    bool seamCorrectionEnabled = true;
    bool moduleCmsEnabled = true;
    bool hideAdjustments = true;
    bool fineControls = false;
    // Streamed as 16 bits.
    qint32 selectionMask = AllSeams;
};
