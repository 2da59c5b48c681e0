#pragma once
// The 128-byte CTA-861 extension block (revision 3) as the unit writes it:
//   0 tag 0x02, 1 revision 0x03, 2 offset of the first detailed timing descriptor (the end of the
//   data block collection; 4 while it is empty), 3 support flags and native descriptor count,
//   4 up to byte 2's offset the data blocks, then 18-byte detailed timing descriptors, zeros up
//   to 126, 127 checksum.
// A data block starts with a header byte: tag code in bits 7-5, payload length in bits 4-0.
// A plain value; any thread may use its own block.

#include "hardware/EdidBlock.h"

#include <cstddef>
#include <cstdint>

class CeaExtensionBlock : public EdidBlock
{
public:
    static constexpr size_t DescriptorSize = 18;

    CeaExtensionBlock() { reset(); }

    // All bytes 0, then 02 03 04 00.
    void reset();

    // Appends one short video descriptor to the video data block, which is always the first data
    // block: false, with nothing changed, when another data block or a detailed timing
    // descriptor is already in the block or the video data block holds 31 descriptors.
    bool addShortVideoDescriptor(uint8_t vic);
    // Appends an 18-byte descriptor behind the present ones; false when it would start above
    // byte 107. A native one is counted in byte 3.
    bool addDetailedTiming(const uint8_t *descriptor, bool native);
    // Replaces the first data block of the same tag code (header & 0xE0), then inserts the block
    // (header and its payload) at the end of the collection, moving the descriptors behind it.
    // False, with the old block of that tag already removed, when the descriptors would reach
    // past byte 123.
    bool addDataBlock(const uint8_t *block);

    size_t dataBlockCount() const;
    // The i-th data block's header, or null.
    const uint8_t *dataBlock(size_t index) const;
    // Descriptors from byte 2's offset while their pixel clock (first two bytes) is not 0.
    size_t detailedTimingCount() const;
    // The i-th descriptor, or null while byte 2 is below 2 or when it would not end inside the
    // block.
    const uint8_t *detailedTiming(size_t index) const;

private:
    void startCollection();
};

// Accessors of a data block through its header byte. dataBlockByte(block, p) is the byte at
// p + 1 of the block (payload position p).
inline uint8_t dataBlockTag(const uint8_t *block)
{
    return block[0] & 0xE0;
}
inline void setDataBlockTag(uint8_t *block, uint8_t tag)
{
    block[0] = uint8_t((block[0] & 0x1F) | (tag & 0xE0));
}
inline uint8_t dataBlockLength(const uint8_t *block)
{
    return block[0] & 0x1F;
}
inline void setDataBlockLength(uint8_t *block, uint8_t length)
{
    block[0] = uint8_t((block[0] & 0xE0) | (length & 0x1F));
}
inline uint8_t dataBlockByte(const uint8_t *block, size_t position)
{
    return block[position + 1];
}
inline void setDataBlockByte(uint8_t *block, size_t position, uint8_t value)
{
    block[position + 1] = value;
}
