#pragma once
// The FPGA's gated video input behind the HDMI receiver (BAR 0 at 0x4A000, 0x40 bytes). The
// measurements are the hardware's (a test sets them with setSignal): 0x00 active width (bits
// 0-15) and total width (bits 16-31), 0x04 and 0x08 active and total lines of fields 0 and 1,
// 0x0C lock state (bits 0-1, 2 = locked), interlace (bit 2) and the info-frame latch (bit 31),
// 0x1C colour signalling (bits 2-14), 0x20 to 0x38 HDR static metadata. Host writes: 0x00 takes
// the split-frame mode byte (its reads stay the measurement), 0x0C with bit 31 clears the latch,
// 0x1C bit 0 opens (1) or closes (0) the gate, which reads back in bit 0 of 0x1C. Writes
// elsewhere change nothing.
//
// Threads: any thread may call.

#include "hardware_simulation/RegisterBlock.h"

#include <atomic>

namespace Simulation {

class HdmiGatedInput : public RegisterBlock
{
public:
    static constexpr unsigned Bar = 0;
    static constexpr uint64_t Offset = 0x4A000;
    static constexpr uint64_t Bytes = 0x40;
    static constexpr uint64_t Widths = 0x00;
    static constexpr uint64_t Status = 0x0C;
    static constexpr uint64_t Gate = 0x1C;
    static constexpr uint32_t InfoFrameLatch = 1u << 31;

    // A hardware register; for 0x1C the gate bit is kept.
    void setSignal(uint64_t offset, uint32_t value)
    {
        if (offset == Gate)
            m_registers.setBits(Gate, ~1u, value);
        else
            m_registers.set(offset, value);
    }
    void setGateOpen(bool open) { m_registers.setBits(Gate, 1, open ? 1 : 0); }
    bool gateOpen() const { return m_registers.get(Gate) & 1; }
    // The byte the host last wrote to 0x00.
    uint32_t splitFrameMode() const { return m_splitFrameMode; }

    uint32_t read(uint64_t offset) override { return m_registers.get(offset); }
    void write(uint64_t offset, uint32_t value) override
    {
        if (offset == Widths)
            m_splitFrameMode = value;
        else if (offset == Status && (value & InfoFrameLatch))
            m_registers.setBits(Status, InfoFrameLatch, 0);
        else if (offset == Gate)
            m_registers.setBits(Gate, 1, value & 1);
    }

private:
    RegisterStore m_registers;
    std::atomic<uint32_t> m_splitFrameMode{0};
};

} // namespace Simulation
