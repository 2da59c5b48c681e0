#pragma once
// The histogram generator (region 0, 0x4E000, 8,192 bytes): register 0 selects the measured input
// (0 HDMI, 1 SDI) and reads back the selection in effect; register 9 (low byte) controls the
// capture. Opening writes the block's fixed set-up (registers 1 to 8, then 9 = 1).
// Threads: the engine thread.

#include "hardware/VideoComponent.h"

namespace Nerin {

class HistogramGenerator : public VideoComponent
{
public:
    static constexpr uint64_t Offset = 0x4E000;
    static constexpr uint32_t Bytes = 0x2000;

    bool selectInput(uint32_t input) const { return writeRegister(0, input); }
    // The selection in effect; false when the read fails.
    bool selectedInput(uint32_t &input) const { return readRegister(0, input); }
    bool writeControl(uint8_t value) const { return writeRegister(9, value); }

protected:
    void initialise() override;
};

} // namespace Nerin
