#pragma once
// The FPGA's SDI multi-rate adapter (BAR 0 at 0x4A0C0, 0x20 bytes) as far as its diagnostics
// reach it: the video payload identifier as eight 16-bit words, one at a time (the host writes
// the word's index to bits 29-31 of 0x08 and reads the word in bits 0-15 of 0x0C); the lock flags
// at 0x10, the detected format at 0x14 and the gate (bit 0 of 0x1C), all the hardware's. The
// select register reads back what was written.
//
// Threads: any thread may call.

#include "hardware/simulation/RegisterBlock.h"

#include <array>
#include <mutex>

namespace Simulation {

class SdiRateAdapter : public RegisterBlock
{
public:
    static constexpr unsigned Bar = 0;
    static constexpr uint64_t Offset = 0x4A0C0;
    static constexpr uint64_t Bytes = 0x20;
    static constexpr uint64_t VpidSelect = 0x08;
    static constexpr uint64_t VpidData = 0x0C;

    // A register of the hardware's (0x10, 0x14, 0x1C).
    void setStatus(uint64_t offset, uint32_t value) { m_registers.set(offset, value); }
    void setVpid(const std::array<uint16_t, 8> &words)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_vpid = words;
    }

    uint32_t read(uint64_t offset) override
    {
        if (offset == VpidData) {
            std::lock_guard<std::mutex> lock(m_lock);
            return m_vpid[m_registers.get(VpidSelect) >> 29];
        }
        return m_registers.get(offset);
    }
    void write(uint64_t offset, uint32_t value) override
    {
        if (offset == VpidSelect)
            m_registers.set(offset, value);
    }

private:
    std::mutex m_lock;
    std::array<uint16_t, 8> m_vpid{};
    RegisterStore m_registers;
};

} // namespace Simulation
