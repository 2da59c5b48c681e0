#pragma once
// The FPGA's HDMI receiver (BAR 0 at 0x40080, 0x28 bytes) as far as its diagnostics reach it:
// counters in bits 16-31 of 0x00 (auxiliary packets started: 0 until an InfoFrame came), 0x04
// (auxiliary errors) and 0x08 (video locks); clock measurements in MHz in bits 8-31 of 0x0C, 0x10
// and 0x14; the status flags at 0x1C; all of them the hardware's. The AVI InfoFrame's fifteen
// bytes are read one at a time: the host writes a byte index to 0x20 and reads the byte in bits
// 0-7 of 0x24 (0 for an index beyond 14).
//
// Threads: any thread may call.

#include "hardware_simulation/RegisterBlock.h"
#include "hardware_simulation/blocks/HdmiBoard.h"

#include <array>
#include <memory>
#include <mutex>

namespace Simulation {

class HdmiReceiver : public RegisterBlock
{
public:
    static constexpr unsigned Bar = 0;
    static constexpr uint64_t Offset = 0x40080;
    static constexpr uint64_t Bytes = 0x28;
    static constexpr uint64_t AviSelect = 0x20;
    static constexpr uint64_t AviData = 0x24;

    // A register of the hardware's (0x00 to 0x1C).
    void setStatus(uint64_t offset, uint32_t value) { m_registers.set(offset, value); }
    void setAviInfoFrame(const std::array<uint8_t, 15> &bytes)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_avi = bytes;
    }

    void connectBoard(std::shared_ptr<HdmiBoard> board)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_board = std::move(board);
    }
    std::shared_ptr<HdmiBoard> board() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_board;
    }

    uint32_t read(uint64_t offset) override
    {
        if (offset == AviData) {
            std::lock_guard<std::mutex> lock(m_lock);
            const uint32_t index = m_registers.get(AviSelect);
            return index < m_avi.size() ? m_avi[index] : 0;
        }
        const std::shared_ptr<HdmiBoard> hdmi = board();
        if (hdmi && offset <= 0x18)
            return m_registers.get(offset) | hdmi->statusBits(unsigned(offset / 4));
        return m_registers.get(offset);
    }
    void write(uint64_t offset, uint32_t value) override
    {
        if (offset == AviSelect)
            m_registers.set(offset, value);
        const std::shared_ptr<HdmiBoard> hdmi = board();
        if (hdmi && offset == 0x1C)
            hdmi->statusWritten(7, value);
    }

private:
    mutable std::mutex m_lock;
    std::array<uint8_t, 15> m_avi{};
    std::shared_ptr<HdmiBoard> m_board;
    RegisterStore m_registers;
};

} // namespace Simulation
