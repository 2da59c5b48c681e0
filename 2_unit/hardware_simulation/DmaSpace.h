#pragma once
// The address space of the FPGA's main DMA engine: 64-bit addresses whose upper bits select a
// target inside the FPGA. Held sparsely in 4 KiB pages: memory that was never written reads 0.
// Regions can carry a decoder (DmaDecoder). Addresses wrap at 2^64. Thread-safe.

#include "hardware_simulation/DmaDecoder.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Simulation {

class DmaSpace
{
public:
    static constexpr uint64_t PageBytes = 4096;

    void write(uint64_t address, const uint8_t *data, size_t length);
    void read(uint64_t address, uint8_t *data, size_t length);
    // The stored bytes, without asking decoders (for tests).
    std::vector<uint8_t> bytes(uint64_t address, size_t length) const;

    // A region [base, base + size) that no other region overlaps; false otherwise.
    bool attach(uint64_t base, uint64_t size, std::shared_ptr<DmaDecoder> decoder);
    // The decoder of the region that starts at base, or null.
    std::shared_ptr<DmaDecoder> decoderAt(uint64_t base) const;
    template<typename T> std::shared_ptr<T> decoderAt(uint64_t base) const
    {
        return std::dynamic_pointer_cast<T>(decoderAt(base));
    }
    size_t pageCount() const;

private:
    struct Region
    {
        uint64_t base = 0;
        uint64_t size = 0;
        std::shared_ptr<DmaDecoder> decoder;
    };

    // Calls part(page number, offset in the page, bytes done so far, bytes) for each page the
    // range touches.
    template<typename Part> static void forEachPage(uint64_t address, size_t length, Part part);
    void store(uint64_t address, const uint8_t *data, size_t length);
    void load(uint64_t address, uint8_t *data, size_t length) const;
    // The parts of [address, address + length) inside each region, with the decoder.
    std::vector<std::pair<Region, std::pair<uint64_t, size_t>>> overlaps(uint64_t address, size_t length) const;

    mutable std::mutex m_lock;
    std::unordered_map<uint64_t, std::unique_ptr<uint8_t[]>> m_pages; // by page number
    std::vector<Region> m_regions;
};

} // namespace Simulation
