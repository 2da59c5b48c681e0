#pragma once
// The histogram generator (BAR 0 at 0x4E000, 0x2000 bytes) and its arm window (BAR 0 at 0x700A0,
// 8 bytes), which feed push slot 1. Register 0x00 of the generator selects the measured input
// (0 HDMI, 1 SDI) and reads back the selection in effect; its other registers keep what is
// written. A write of 0 to the arm window's 0x00 sends one histogram of the input in effect: 4,096
// bytes of bins, bin n holding (n + 1 + 0x40 x selection) & 0xFF, then a 16-byte trailer whose
// first byte is the selection.
//
// Settings of the simulation: a new selection shows from the first read of 0x00 on; a test makes
// it show later, and makes it never show by sticking the register (Board::stickBits).
//
// Threads: any thread may call.

#include "hardware_simulation/RegisterBlock.h"
#include "hardware_simulation/blocks/PushedBlock.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Simulation {

class HistogramGeneratorBlock : public StoredRegisterBlock
{
public:
    static constexpr unsigned Bar = 0;
    static constexpr uint64_t Offset = 0x4E000;
    static constexpr uint64_t Bytes = 0x2000;

    void setSelectionReads(int reads)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_selectionReads = reads;
    }
    // The selection in effect.
    uint32_t measuredInput() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_effective;
    }

    uint32_t read(uint64_t offset) override
    {
        if (offset != 0)
            return StoredRegisterBlock::read(offset);
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_readsLeft > 0 && --m_readsLeft == 0)
            m_effective = m_requested;
        return m_effective;
    }
    void write(uint64_t offset, uint32_t value) override
    {
        if (offset != 0) {
            StoredRegisterBlock::write(offset, value);
            return;
        }
        std::lock_guard<std::mutex> lock(m_lock);
        m_requested = value;
        m_readsLeft = m_selectionReads;
        if (m_readsLeft <= 0)
            m_effective = value;
    }

private:
    mutable std::mutex m_lock;
    int m_selectionReads = 1;
    int m_readsLeft = 0;
    uint32_t m_requested = 0;
    uint32_t m_effective = 0;
};

class HistogramArmBlock : public StoredRegisterBlock, public PushedBlock
{
public:
    static constexpr unsigned Bar = 0;
    static constexpr uint64_t Offset = 0x700A0;
    static constexpr uint64_t Bytes = 8;
    static constexpr unsigned Slot = 1;
    static constexpr size_t HistogramBytes = 4112;

    explicit HistogramArmBlock(std::shared_ptr<HistogramGeneratorBlock> generator) : m_generator(std::move(generator))
    { }

    void write(uint64_t offset, uint32_t value) override
    {
        StoredRegisterBlock::write(offset, value);
        if (offset != 0 || value != 0)
            return;
        const uint32_t selection = m_generator->measuredInput();
        std::vector<uint8_t> data(HistogramBytes, 0);
        for (size_t n = 0; n < 4096; ++n)
            data[n] = uint8_t(n + 1 + 0x40 * selection);
        data[4096] = uint8_t(selection);
        send(data);
    }

private:
    std::shared_ptr<HistogramGeneratorBlock> m_generator;
};

} // namespace Simulation
