#pragma once
// The FPGA's SDI multi-rate adapter (BAR 0 at 0x4A0C0, 0x20 bytes).
//   0x00  bit 0 locked, bit 1 interlace as the receiver infers it, bits 3-9 standard code: the
//         hardware's; bit 2 split-frame mode: the host's (read-write)
//   0x04  measurement select in bits 29-31 (written); reads the selected measurement (0 active
//         width, 1 and 2 active lines of fields 0 and 1, 3 total width, 4 and 5 total lines)
//   0x08  VPID word select in bits 29-31 (written, read back); bit 0 VPID present, bit 2 VPID
//         error: the hardware's
//   0x0C  the selected VPID word of eight 16-bit words (bits 0-7 the first link's byte, 8-15 the
//         second's)
//   0x10, 0x14  lock details and detected format: the hardware's
//   0x1C  bit 0 the gate, following the host's writes; the other bits the hardware's
// Writes elsewhere change nothing.
//
// Threads: any thread may call.

#include "hardware_simulation/RegisterBlock.h"

#include <array>
#include <mutex>

namespace Simulation {

class SdiRateAdapter : public RegisterBlock
{
public:
    static constexpr unsigned Bar = 0;
    static constexpr uint64_t Offset = 0x4A0C0;
    static constexpr uint64_t Bytes = 0x20;
    static constexpr uint64_t Status = 0x00;
    static constexpr uint64_t Measurement = 0x04;
    static constexpr uint64_t VpidSelect = 0x08;
    static constexpr uint64_t VpidData = 0x0C;
    static constexpr uint64_t Gate = 0x1C;
    static constexpr uint32_t SplitFrame = 1u << 2;
    static constexpr uint32_t SelectBits = 7u << 29;

    // A hardware register: 0x00 but bit 2, 0x08 bits 0-28, 0x10, 0x14, or 0x1C whole (its gate
    // bit too, which the host's next write changes).
    void setStatus(uint64_t offset, uint32_t value)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (offset == Status)
            m_status = (m_status & SplitFrame) | (value & ~SplitFrame);
        else if (offset == VpidSelect)
            m_vpidFlags = value & ~SelectBits;
        else
            m_registers.set(offset, value);
    }
    void setMeasurement(unsigned select, uint32_t value)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_measurements[select & 7] = value;
    }
    void setVpid(const std::array<uint16_t, 8> &words)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_vpid = words;
    }
    bool gateOpen() const { return m_registers.get(Gate) & 1; }
    bool splitFrameMode() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_status & SplitFrame;
    }

    uint32_t read(uint64_t offset) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        switch (offset) {
        case Status:
            return m_status;
        case Measurement:
            return m_measurements[m_measurementSelect];
        case VpidSelect:
            return m_vpidSelect << 29 | m_vpidFlags;
        case VpidData:
            return m_vpid[m_vpidSelect];
        default:
            return m_registers.get(offset);
        }
    }
    void write(uint64_t offset, uint32_t value) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (offset == Status)
            m_status = (m_status & ~SplitFrame) | (value & SplitFrame);
        else if (offset == Measurement)
            m_measurementSelect = value >> 29;
        else if (offset == VpidSelect)
            m_vpidSelect = value >> 29;
        else if (offset == Gate)
            m_registers.setBits(Gate, 1, value & 1);
    }

private:
    mutable std::mutex m_lock;
    uint32_t m_status = 0;
    std::array<uint32_t, 8> m_measurements{};
    uint32_t m_measurementSelect = 0;
    uint32_t m_vpidSelect = 0;
    uint32_t m_vpidFlags = 0;
    std::array<uint16_t, 8> m_vpid{};
    RegisterStore m_registers;
};

} // namespace Simulation
