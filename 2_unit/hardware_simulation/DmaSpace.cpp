/*
 * Stores the bytes of a sparse address space and passes transfers on to the decoders attached to
 * parts of it. Both directions walk the pages through forEachPage and look up the decoders
 * concerned through overlaps. One lock guards pages and regions, but write and read release it
 * before they call a decoder, so a decoder may itself use this space. The copied Region holds a
 * shared pointer, which keeps the decoder alive during that call.
 */
#include "hardware_simulation/DmaSpace.h"

#include <algorithm>
#include <cstring>

namespace Simulation {

template<typename Part> void DmaSpace::forEachPage(uint64_t address, size_t length, Part part)
{
    size_t done = 0;
    while (done < length) {
        // A range is cut at page borders: 10 bytes at address 4090 become 6 bytes at offset 4090
        // of page 0, then 4 bytes at offset 0 of page 1.
        const uint64_t within = address % PageBytes;
        const size_t bytes = std::min<uint64_t>(length - done, PageBytes - within);
        part(address / PageBytes, within, done, bytes);
        address += bytes;
        done += bytes;
    }
}

void DmaSpace::store(uint64_t address, const uint8_t *data, size_t length)
{
    forEachPage(address, length, [&](uint64_t number, uint64_t within, size_t done, size_t bytes) {
        // Indexing creates an empty entry for a new page, which is then filled with zeros, so the
        // bytes around a partial write still read 0.
        std::unique_ptr<uint8_t[]> &page = m_pages[number];
        if (!page)
            page.reset(new uint8_t[PageBytes]());
        std::memcpy(page.get() + within, data + done, bytes);
    });
}

void DmaSpace::load(uint64_t address, uint8_t *data, size_t length) const
{
    forEachPage(address, length, [&](uint64_t number, uint64_t within, size_t done, size_t bytes) {
        // Looked up with find, not by index, so that reading an unwritten page leaves no entry
        // behind and pageCount does not grow.
        auto page = m_pages.find(number);
        if (page == m_pages.end())
            std::memset(data + done, 0, bytes);
        else
            std::memcpy(data + done, page->second.get() + within, bytes);
    });
}

std::vector<std::pair<DmaSpace::Region, std::pair<uint64_t, size_t>>> DmaSpace::overlaps(uint64_t address,
                                                                                         size_t length) const
{
    std::vector<std::pair<Region, std::pair<uint64_t, size_t>>> parts;
    if (length == 0)
        return parts;
    // Ends are inclusive because the end of a range that reaches the top of the address space
    // would not fit in 64 bits.
    const uint64_t last = address + (length - 1); // wraps with the address space
    for (const Region &region : m_regions) {
        const uint64_t regionLast = region.base + (region.size - 1);
        // Without wrapping on either side, the ranges meet when each starts before the other ends.
        if (last < address || regionLast < region.base)
            continue;
        // For 16 bytes at 0x0FF8 and a region of 0x100 bytes at 0x1000, from is 0x1000 and to is
        // 0x1007, so 8 bytes belong to the region. Disjoint ranges give from > to.
        const uint64_t from = std::max(address, region.base);
        const uint64_t to = std::min(last, regionLast);
        if (from <= to)
            parts.push_back({region, {from, size_t(to - from + 1)}});
    }
    return parts;
}

void DmaSpace::write(uint64_t address, const uint8_t *data, size_t length)
{
    std::vector<std::pair<Region, std::pair<uint64_t, size_t>>> parts;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        store(address, data, length);
        parts = overlaps(address, length);
    }
    for (const auto &part : parts) {
        const uint64_t from = part.second.first;
        part.first.decoder->written(from - part.first.base, data + (from - address), part.second.second);
    }
}

void DmaSpace::read(uint64_t address, uint8_t *data, size_t length)
{
    std::vector<std::pair<Region, std::pair<uint64_t, size_t>>> parts;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Loaded before the decoders are asked, so the stored bytes stay in place outside the
        // regions and wherever a decoder returns false.
        load(address, data, length);
        parts = overlaps(address, length);
    }
    for (const auto &part : parts) {
        const uint64_t from = part.second.first;
        part.first.decoder->read(from - part.first.base, data + (from - address), part.second.second);
    }
}

std::vector<uint8_t> DmaSpace::bytes(uint64_t address, size_t length) const
{
    std::vector<uint8_t> data(length);
    std::lock_guard<std::mutex> lock(m_lock);
    load(address, data.data(), length);
    return data;
}

bool DmaSpace::attach(uint64_t base, uint64_t size, std::shared_ptr<DmaDecoder> decoder)
{
    // The sum refuses a region that would run past the top of the address space; one that ends
    // exactly there is accepted.
    if (size == 0 || !decoder || base + (size - 1) < base)
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    // Checked under the same lock as the insertion, so two threads cannot both attach overlapping
    // regions.
    if (!overlaps(base, size).empty())
        return false;
    m_regions.push_back(Region{base, size, std::move(decoder)});
    return true;
}

std::shared_ptr<DmaDecoder> DmaSpace::decoderAt(uint64_t base) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const Region &region : m_regions)
        if (region.base == base)
            return region.decoder;
    return nullptr;
}

size_t DmaSpace::pageCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pages.size();
}

} // namespace Simulation
