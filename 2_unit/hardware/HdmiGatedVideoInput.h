#pragma once
// The HDMI gated video input (region 0, 0x4A000, 0x40 bytes): sizes in registers 0 to 2 (active
// in bits 0-15, total in bits 16-31), lock and interlace in register 3, the gate and the colour
// signalling in register 7. A 4:2:0 input measures half its width; the readouts double it.
// Threads: as GatedVideoInput.

#include "hardware/GatedVideoInput.h"

namespace Nerin {

class HdmiGatedVideoInput : public GatedVideoInput
{
public:
    static constexpr uint64_t Offset = 0x4A000;
    static constexpr uint32_t Bytes = 0x40;

    uint32_t activeWidth() const override;
    uint32_t activeLinesField0() const override;
    uint32_t activeLinesField1() const override;
    uint32_t totalWidth() const override;
    uint32_t totalLinesField0() const override;
    uint32_t totalLinesField1() const override;
    bool isInterlaced() const override;
    bool isLocked() const override;
    bool isGateOpen() const override;
    // The byte is kept and written to register 0 whole.
    void setSplitFrameMode(uint8_t mode) override;
    bool splitFrameMode() const override { return m_splitFrameMode != 0; }
    void closeGate() override;
    void openGate() override;

private:
    uint32_t widthScale() const;

    uint8_t m_splitFrameMode = 0;
};

} // namespace Nerin
