#pragma once
// The 3D look-up table of the output in the FPGA's DMA space (at 0x4000000000000000, 40,960
// bytes): 17 x 17 x 17 entries of 8 bytes, entry (r, g, b) at index r x 289 + g x 17 + b, each a
// little-endian u64 of three 12-bit values, red in bits 48-59, green 32-43, blue 16-27. Bits
// outside the three fields must be 0; an entry that sets one counts as malformed.
//
// Threads: any thread may call.

#include "hardware_simulation/DmaDecoder.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace Simulation {

class Lut3dDecoder : public DmaDecoder
{
public:
    static constexpr uint64_t Base = 0x4000000000000000ull;
    static constexpr uint64_t Bytes = 40960;
    static constexpr int Points = 17;
    static constexpr int Entries = Points * Points * Points;

    struct Colour
    {
        uint16_t red = 0;
        uint16_t green = 0;
        uint16_t blue = 0;
        bool operator==(const Colour &other) const
        {
            return red == other.red && green == other.green && blue == other.blue;
        }
    };

    void written(uint64_t offset, const uint8_t *data, size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_transfers;
        m_lastTransferBytes = length;
        for (size_t n = 0; n < length; ++n)
            if (offset + n < m_bytes.size())
                m_bytes[offset + n] = data[n];
    }

    Colour entry(int r, int g, int b) const
    {
        const uint64_t word = rawEntry(r, g, b);
        return {uint16_t(word >> 48 & 0xFFF), uint16_t(word >> 32 & 0xFFF), uint16_t(word >> 16 & 0xFFF)};
    }
    uint64_t rawEntry(int r, int g, int b) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        uint64_t word = 0;
        std::memcpy(&word, m_bytes.data() + size_t(r * 289 + g * 17 + b) * 8, 8);
        return word;
    }
    int malformedEntries() const
    {
        int malformed = 0;
        for (int r = 0; r < Points; ++r)
            for (int g = 0; g < Points; ++g)
                for (int b = 0; b < Points; ++b)
                    malformed += (rawEntry(r, g, b) & 0xF000F000F000FFFFull) != 0;
        return malformed;
    }
    int transfers() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_transfers;
    }
    size_t lastTransferBytes() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lastTransferBytes;
    }

private:
    mutable std::mutex m_lock;
    std::array<uint8_t, Bytes> m_bytes{};
    int m_transfers = 0;
    size_t m_lastTransferBytes = 0;
};

} // namespace Simulation
