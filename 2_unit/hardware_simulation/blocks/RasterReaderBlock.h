#pragma once
// The raster reader of the video-on-canvas picture (BAR 0 at 0x80000, 8 bytes) and what it sends
// into push slot 2: a write of 1 to 0x00 sends one picture, the header word width << 16 | height
// and then width x height pixels of 4 bytes (pixel n of picture k holds the bytes of k << 24 | n).
// Other writes are kept.
//
// Settings of the simulation: the picture is 64 x 36; a test sets another size, or a header word
// that does not match the pixels sent.
//
// Threads: any thread may call.

#include "hardware_simulation/RegisterBlock.h"
#include "hardware_simulation/blocks/PushedBlock.h"

#include <cstring>
#include <optional>

namespace Simulation {

class RasterReaderBlock : public StoredRegisterBlock, public PushedBlock
{
public:
    static constexpr unsigned Bar = 0;
    static constexpr uint64_t Offset = 0x80000;
    static constexpr uint64_t Bytes = 8;
    static constexpr unsigned Slot = 2;

    void setPicture(uint16_t width, uint16_t height, std::optional<uint32_t> header = std::nullopt)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_width = width;
        m_height = height;
        m_header = header;
    }
    int pictures() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_pictures;
    }

    void write(uint64_t offset, uint32_t value) override
    {
        StoredRegisterBlock::write(offset, value);
        if (offset != 0 || value != 1)
            return;
        std::vector<uint8_t> data;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            const uint32_t header = m_header ? *m_header : uint32_t(m_width) << 16 | m_height;
            const uint32_t pixels = uint32_t(m_width) * m_height;
            data.resize(4 + size_t(pixels) * 4);
            std::memcpy(data.data(), &header, 4);
            for (uint32_t n = 0; n < pixels; ++n) {
                const uint32_t pixel = uint32_t(m_pictures) << 24 | (n & 0xFFFFFF);
                std::memcpy(data.data() + 4 + size_t(n) * 4, &pixel, 4);
            }
            ++m_pictures;
        }
        send(data);
    }

private:
    mutable std::mutex m_lock;
    uint16_t m_width = 64;
    uint16_t m_height = 36;
    std::optional<uint32_t> m_header;
    int m_pictures = 0;
};

} // namespace Simulation
