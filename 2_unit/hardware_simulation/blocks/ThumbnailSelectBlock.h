#pragma once
// The thumbnail selector (BAR 0 at 0x70040, 8 bytes) and what it sends into push slot 0: a write
// to 0x00 selects the thumbnailer that feeds the stream (0 the HDMI one at 0x4C180, 1 the SDI one
// at 0x4C1C0) and sends its thumbnail, of the size in the thumbnailer's registers 3 and 4, every
// byte 0x10 + the selection. The thumbnailers keep what is written (the BAR's store).
//
// Threads: any thread may call.

#include "hardware_simulation/RegisterBlock.h"
#include "hardware_simulation/RegisterStore.h"
#include "hardware_simulation/blocks/PushedBlock.h"

#include <vector>

namespace Simulation {

class ThumbnailSelectBlock : public StoredRegisterBlock, public PushedBlock
{
public:
    static constexpr unsigned Bar = 0;
    static constexpr uint64_t Offset = 0x70040;
    static constexpr uint64_t Bytes = 8;
    static constexpr unsigned Slot = 0;
    static constexpr uint64_t HdmiThumbnailer = 0x4C180;
    static constexpr uint64_t SdiThumbnailer = 0x4C1C0;

    // bar0 is the store of BAR 0, where the thumbnailers' registers live.
    explicit ThumbnailSelectBlock(RegisterStore &bar0) : m_bar0(bar0) { }

    void write(uint64_t offset, uint32_t value) override
    {
        StoredRegisterBlock::write(offset, value);
        if (offset != 0 || value > 1)
            return;
        const uint64_t base = value == 0 ? HdmiThumbnailer : SdiThumbnailer;
        const uint32_t width = m_bar0.get(base + 3 * 4) & 0xFFFF;
        const uint32_t height = m_bar0.get(base + 4 * 4) & 0xFFFF;
        send(std::vector<uint8_t>(size_t(width) * height * 4, uint8_t(0x10 + value)));
    }

private:
    RegisterStore &m_bar0;
};

} // namespace Simulation
