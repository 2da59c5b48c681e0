/*
 * Edits and reads a CTA-861 extension block in place, with byte 2 as the boundary between the data
 * blocks from byte 4 and the 18-byte descriptors behind them. No counts of blocks or descriptors
 * are kept: the readers walk the length headers up to byte 2 and the pixel clocks from there on.
 * Inserting or removing a data block therefore has to shift the descriptors and byte 2 together.
 * The adding methods leave the checksum byte as it is.
 */
#include "hardware/CeaExtensionBlock.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t videoDataBlockTag = 0x40;
constexpr size_t collectionStart = 4;
constexpr size_t checksumByte = 127;
// A descriptor starting above this byte would not end before the checksum.
constexpr size_t lastDescriptorStart = 107;
// Where the descriptors may end at most after a data block was inserted in front of them.
constexpr size_t dataBlockLimit = 123;

} // namespace

void CeaExtensionBlock::reset()
{
    m_bytes.fill(0);
    m_bytes[0] = 0x02;
    m_bytes[1] = 0x03;
    m_bytes[2] = collectionStart;
    m_bytes[3] = 0x00;
}

// A byte 2 of 0 stands for no collection and no descriptors; without this step an add would take
// offset 0 and write over the header.
void CeaExtensionBlock::startCollection()
{
    if (m_bytes[2] == 0) {
        m_bytes[2] = collectionStart;
        m_bytes[3] = 0x00;
    }
}

bool CeaExtensionBlock::addShortVideoDescriptor(uint8_t vic)
{
    if (m_bytes[2] == 0)
        m_bytes[2] = collectionStart;
    if (detailedTimingCount() != 0)
        return false;
    const size_t end = m_bytes[2];
    const bool hasVideoBlock = end > collectionStart && dataBlockTag(&m_bytes[collectionStart]) == videoDataBlockTag;
    const uint8_t length = hasVideoBlock ? dataBlockLength(&m_bytes[collectionStart]) : 0;
    // The descriptor goes to the end of the collection, which must be the end of the video block.
    if (hasVideoBlock ? end != collectionStart + 1 + length || length == 0x1F : end != collectionStart)
        return false;
    // On an empty block the first call moves byte 2 from 4 to 6 and writes 0x41 and the VIC at
    // bytes 4 and 5; the second makes the header 0x42 and puts its VIC at byte 6.
    if (!hasVideoBlock)
        ++m_bytes[2];
    m_bytes[collectionStart] = uint8_t(videoDataBlockTag | (length + 1));
    m_bytes[m_bytes[2]] = vic;
    ++m_bytes[2];
    return true;
}

size_t CeaExtensionBlock::detailedTimingCount() const
{
    if (m_bytes[2] == 0)
        return 0;
    size_t count = 0;
    for (size_t start = m_bytes[2]; start + DescriptorSize <= checksumByte; start += DescriptorSize) {
        // A descriptor is there while its pixel clock is not 0.
        if (m_bytes[start] == 0 && m_bytes[start + 1] == 0)
            break;
        ++count;
    }
    return count;
}

const uint8_t *CeaExtensionBlock::detailedTiming(size_t index) const
{
    if (m_bytes[2] < 2)
        return nullptr;
    const size_t start = m_bytes[2] + DescriptorSize * index;
    // The index test refuses huge indexes whose product may have wrapped. The pixel clock is not
    // looked at, so an empty slot also gives a pointer.
    if (index >= Size || start + DescriptorSize > checksumByte)
        return nullptr;
    return &m_bytes[start];
}

bool CeaExtensionBlock::addDetailedTiming(const uint8_t *descriptor, bool native)
{
    startCollection();
    const size_t start = m_bytes[2] + DescriptorSize * detailedTimingCount();
    if (start > lastDescriptorStart)
        return false;
    memcpy(&m_bytes[start], descriptor, DescriptorSize);
    if (native)
        ++m_bytes[3];
    return true;
}

size_t CeaExtensionBlock::dataBlockCount() const
{
    const size_t end = std::min<size_t>(m_bytes[2], checksumByte);
    size_t count = 0;
    // A block without payload still advances by its header byte, so the walk ends.
    for (size_t position = collectionStart; position < end; position += 1 + dataBlockLength(&m_bytes[position]))
        ++count;
    return count;
}

const uint8_t *CeaExtensionBlock::dataBlock(size_t index) const
{
    const size_t end = std::min<size_t>(m_bytes[2], checksumByte);
    size_t position = collectionStart;
    for (size_t i = 0; position < end; ++i) {
        if (i == index)
            return &m_bytes[position];
        position += 1 + dataBlockLength(&m_bytes[position]);
    }
    return nullptr;
}

// The block must lie outside this object's bytes, which may be shifted before it is read.
bool CeaExtensionBlock::addDataBlock(const uint8_t *block)
{
    startCollection();
    const size_t end = std::min<size_t>(m_bytes[2], checksumByte);
    for (size_t position = collectionStart; position < end; position += 1 + dataBlockLength(&m_bytes[position])) {
        if (dataBlockTag(&m_bytes[position]) != dataBlockTag(block))
            continue;
        const size_t size = std::min<size_t>(1 + dataBlockLength(&m_bytes[position]), checksumByte - position);
        // Closing the gap moves the descriptors down too; the zeros behind them keep stale bytes
        // from counting as another one.
        std::copy(m_bytes.begin() + position + size, m_bytes.begin() + checksumByte, m_bytes.begin() + position);
        std::fill(m_bytes.begin() + checksumByte - size, m_bytes.begin() + checksumByte, 0);
        m_bytes[2] = uint8_t(m_bytes[2] - size);
        break;
    }

    const size_t descriptors = detailedTimingCount();
    const size_t offset = m_bytes[2];
    const size_t length = dataBlockLength(block);
    // With six descriptors behind offset 4, a payload of 12 bytes just fits: 108 + 4 + 12 - 1 =
    // 123.
    if (DescriptorSize * descriptors + offset + length - 1 > dataBlockLimit)
        return false;
    memmove(&m_bytes[offset + length + 1], &m_bytes[offset], DescriptorSize * descriptors);
    memcpy(&m_bytes[offset], block, length + 1);
    m_bytes[2] = uint8_t(offset + length + 1);
    return true;
}
