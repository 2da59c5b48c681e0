#pragma once
// The state checksum of an array: crc32Update (polynomial 0x04C11DB7, most significant bit first,
// no reflection, no inversion) from 0 over the number of objects as four big-endian bytes, then
// for every slot in id order its index, sequence and stamp, four big-endian bytes each.
//
// The CRC of each block of 64 slotList is kept and only the blocks changed since the last request
// are hashed again; the blocks are joined by shifting the running value over a block's length,
// which the CRC's linearity allows. A request therefore costs the changed blocks plus a few table
// look-ups per block, not the whole array. Not thread-safe: the array serialises.

#include "archive/ObjectHandle.h"

#include <cstdint>
#include <vector>

namespace Archive {

class ArrayChecksum
{
public:
    static constexpr size_t SlotsPerBlock = 64;
    static constexpr size_t BytesPerSlot = 12;

    // The slot at this index changed (or appeared or went).
    void markChanged(size_t index);
    // The slotList [first, last) changed.
    void markRangeChanged(size_t first, size_t last);
    void markAllChanged();
    uint32_t compute(uint32_t objectCount, const std::vector<ConstObjectPtr> &slotList);

    // The checksum hashed slot by slot, for comparison.
    static uint32_t computeDirectly(uint32_t objectCount, const std::vector<ConstObjectPtr> &slotList);

private:
    std::vector<uint32_t> m_blockCrc;
    std::vector<bool> m_blockStale;
    bool m_allStale = true;
};

} // namespace Archive
