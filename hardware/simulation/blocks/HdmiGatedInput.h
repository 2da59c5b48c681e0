#pragma once
// The FPGA's gated video input behind the HDMI receiver (BAR 0 at 0x4A000, 0x20 bytes): bit 0 of
// 0x1C reads 1 while the gate lets video through, the hardware's. Other registers keep what is
// written.
//
// Threads: any thread may call.

#include "hardware/simulation/RegisterBlock.h"

namespace Simulation {

class HdmiGatedInput : public StoredRegisterBlock
{
public:
    static constexpr unsigned Bar = 0;
    static constexpr uint64_t Offset = 0x4A000;
    static constexpr uint64_t Bytes = 0x20;
    static constexpr uint64_t Gate = 0x1C;

    void setGateOpen(bool open) { registers().set(Gate, open ? 1 : 0); }

    void write(uint64_t offset, uint32_t value) override
    {
        if (offset != Gate)
            StoredRegisterBlock::write(offset, value);
    }
};

} // namespace Simulation
