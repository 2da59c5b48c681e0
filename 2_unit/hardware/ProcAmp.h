#pragma once
// The processing amplifier of an input path (region 0: HDMI 0x4C100, SDI 0x4C140, 0x40 bytes
// each): registers 1 to 5 the 3 x 3 matrix (two signed 16-bit coefficients a word, the second in
// the high half; the ninth alone in register 5), 6 to 8 the red, green and blue offsets. The block
// takes the words as they are written. Threads: the engine thread.

#include "hardware/ProcAmpSettings.h"
#include "hardware/VideoComponent.h"

namespace Nerin {

class ProcAmp : public VideoComponent
{
public:
    static constexpr uint64_t HdmiOffset = 0x4C100;
    static constexpr uint64_t SdiOffset = 0x4C140;
    static constexpr uint32_t Bytes = 0x40;

    void write(const Hardware::ProcAmpSettings::Coefficients &coefficients) const;
};

} // namespace Nerin
