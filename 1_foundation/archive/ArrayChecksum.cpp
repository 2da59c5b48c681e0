/*
 * Hashes an array's slots block by block and keeps each full block's CRC between calls. The mark
 * functions only set flags; compute does the hashing, folding the block CRCs in slot order into
 * the CRC of the object count and then hashing the slots after the last full block afresh.
 * computeDirectly feeds the same bytes through in one pass, so both must give the same value.
 */
#include "archive/ArrayChecksum.h"

#include "os/util/Crc32.h"

#include <algorithm>
#include <array>

namespace Archive {

namespace {

constexpr size_t BlockBytes = ArrayChecksum::SlotsPerBlock * ArrayChecksum::BytesPerSlot;

void putBigEndian(uint8_t *out, uint32_t value)
{
    out[0] = uint8_t(value >> 24);
    out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8);
    out[3] = uint8_t(value);
}

// Continues a running CRC over the slotList [first, last).
uint32_t crcOfSlots(const std::vector<ConstObjectPtr> &slotList, size_t first, size_t last, uint32_t crc)
{
    // Holds 64 * 12 = 768 bytes, a whole number of slots, so used meets the size exactly and no
    // slot is split between two updates.
    std::array<uint8_t, BlockBytes> bytes;
    size_t used = 0;
    for (size_t index = first; index < last; ++index) {
        putBigEndian(&bytes[used], uint32_t(index));
        putBigEndian(&bytes[used + 4], slotList[index].sequence());
        putBigEndian(&bytes[used + 8], slotList[index].stamp());
        used += ArrayChecksum::BytesPerSlot;
        if (used == bytes.size()) {
            crc = crc32Update(bytes.data(), uint32_t(used), crc);
            used = 0;
        }
    }
    return used ? crc32Update(bytes.data(), uint32_t(used), crc) : crc;
}

uint32_t crcOfCount(uint32_t objectCount)
{
    uint8_t bytes[4];
    putBigEndian(bytes, objectCount);
    return crc32Update(bytes, 4, 0);
}

// Shifting a running CRC over a whole block of data is linear in the running value: the CRC of
// that many zero bytes started from it. Tabled per byte of the value.
class BlockShift
{
public:
    BlockShift()
    {
        const std::array<uint8_t, BlockBytes> zeros{};
        for (int byte = 0; byte < 4; ++byte) {
            // Each byte value is placed where it sits in the CRC (byte 0 shifted by 24, byte 3 by
            // 0), so XORing four entries gives the shift of the whole value.
            for (uint32_t value = 0; value < 256; ++value)
                m_table[byte][value] = crc32Update(zeros.data(), uint32_t(zeros.size()), value << (24 - 8 * byte));
        }
    }
    uint32_t operator()(uint32_t crc) const
    {
        return m_table[0][crc >> 24] ^ m_table[1][(crc >> 16) & 0xFF] ^ m_table[2][(crc >> 8) & 0xFF] ^
            m_table[3][crc & 0xFF];
    }

private:
    std::array<std::array<uint32_t, 256>, 4> m_table;
};

const BlockShift &blockShift()
{
    static const BlockShift shift;
    return shift;
}

} // namespace

void ArrayChecksum::markChanged(size_t index)
{
    const size_t block = index / SlotsPerBlock;
    // Slots after the last full block have no flag; compute hashes them on every call.
    if (block < m_blockStale.size())
        m_blockStale[block] = true;
}

void ArrayChecksum::markRangeChanged(size_t first, size_t last)
{
    if (first >= last)
        return;
    // Rounds up to the block after the last one touched: slots [60, 128) mark blocks 0 and 1, not
    // 2. The early return keeps last - 1 from wrapping at 0.
    const size_t end = std::min(m_blockStale.size(), (last - 1) / SlotsPerBlock + 1);
    for (size_t block = first / SlotsPerBlock; block < end; ++block)
        m_blockStale[block] = true;
}

void ArrayChecksum::markAllChanged()
{
    m_allStale = true;
}

uint32_t ArrayChecksum::compute(uint32_t objectCount, const std::vector<ConstObjectPtr> &slotList)
{
    const size_t fullBlocks = slotList.size() / SlotsPerBlock;
    if (m_allStale || m_blockCrc.size() != fullBlocks) {
        // Growing from 130 to 200 slots raises the full blocks from 2 to 3, and only block 2 is
        // marked stale.
        const size_t kept = m_allStale ? 0 : std::min(m_blockCrc.size(), fullBlocks);
        m_blockCrc.resize(fullBlocks);
        m_blockStale.resize(fullBlocks);
        for (size_t block = kept; block < fullBlocks; ++block)
            m_blockStale[block] = true;
        m_allStale = false;
    }
    const BlockShift &shift = blockShift();
    uint32_t crc = crcOfCount(objectCount);
    for (size_t block = 0; block < fullBlocks; ++block) {
        if (m_blockStale[block]) {
            // Starting from 0 makes the block's CRC independent of whatever precedes it, so it
            // stays valid when earlier blocks change.
            m_blockCrc[block] = crcOfSlots(slotList, block * SlotsPerBlock, (block + 1) * SlotsPerBlock, 0);
            m_blockStale[block] = false;
        }
        crc = shift(crc) ^ m_blockCrc[block];
    }
    return crcOfSlots(slotList, fullBlocks * SlotsPerBlock, slotList.size(), crc);
}

uint32_t ArrayChecksum::computeDirectly(uint32_t objectCount, const std::vector<ConstObjectPtr> &slotList)
{
    return crcOfSlots(slotList, 0, slotList.size(), crcOfCount(objectCount));
}

} // namespace Archive
