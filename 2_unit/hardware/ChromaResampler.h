#pragma once
// The chroma resampler of the HDMI path (region 0, 0x4A610, 0x10 bytes): register 3 is the mode,
// 1 to convert a 4:2:2 input to 4:4:4, 0 to pass it through. Threads: the engine thread.

#include "hardware/IntelVipSuiteComponent.h"

namespace Nerin {

class ChromaResampler : public IntelVipSuiteComponent
{
public:
    static constexpr uint64_t Offset = 0x4A610;
    static constexpr uint32_t Bytes = 0x10;

    // Stops the block, sets the mode and starts it again.
    void setMode(bool is422) const;
};

} // namespace Nerin
