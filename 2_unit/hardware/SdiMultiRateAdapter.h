#pragma once
// The SDI gated video input, the FPGA's multi-rate adapter (region 0, 0x4A0C0, 0x20 bytes):
// register 0 lock, the receiver's interlace inference, split-frame mode and standard code; the
// six measurements one at a time through the select in bits 29-31 of register 1; the VPID through
// registers 2 and 3; the gate in bit 0 of register 7. Interlace follows the VPID when it is valid.
// Threads: as GatedVideoInput.

#include "hardware/GatedVideoInput.h"

namespace Nerin {

class SdiMultiRateAdapter : public GatedVideoInput
{
public:
    static constexpr uint64_t Offset = 0x4A0C0;
    static constexpr uint32_t Bytes = 0x20;

    uint32_t activeWidth() const override { return measurement(0); }
    uint32_t activeLinesField0() const override { return measurement(1); }
    uint32_t activeLinesField1() const override { return measurement(2); }
    uint32_t totalWidth() const override { return measurement(3); }
    uint32_t totalLinesField0() const override { return measurement(4); }
    uint32_t totalLinesField1() const override { return measurement(5); }
    bool isInterlaced() const override;
    bool isLocked() const override;
    bool isGateOpen() const override;
    void setSplitFrameMode(uint8_t mode) override;
    bool splitFrameMode() const override;
    void closeGate() override;
    void openGate() override;

private:
    // Selects measurement select (other bits of register 1 kept) and reads it; 0 on a failure.
    uint32_t measurement(uint32_t select) const;
    // Read-modify-write of bits of a register; nothing is written when the read fails.
    void setBits(unsigned index, uint32_t mask, bool set) const;
};

} // namespace Nerin
