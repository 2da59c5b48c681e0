#pragma once
// One 128-byte block of an EDID: the base block or an extension. A block is consistent when its
// bytes sum to 0 modulo 256; byte 127 is its checksum. A plain value.

#include <array>
#include <cstddef>
#include <cstdint>

// The sum of a block's 128 bytes modulo 256.
uint8_t edidBlockSum(const uint8_t *block);

class EdidBlock
{
public:
    static constexpr size_t Size = 128;

    // Byte 127 makes the 128 bytes sum to 0 modulo 256.
    void updateChecksum();

    uint8_t &operator[](size_t index) { return m_bytes[index]; }
    uint8_t operator[](size_t index) const { return m_bytes[index]; }
    uint8_t *data() { return m_bytes.data(); }
    const uint8_t *data() const { return m_bytes.data(); }
    const std::array<uint8_t, Size> &bytes() const { return m_bytes; }

protected:
    std::array<uint8_t, Size> m_bytes{};
};
