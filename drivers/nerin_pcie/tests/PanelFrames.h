#pragma once
// Frames of the panel network as the tests of the panel-network device write them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace panel_frames {

using Bytes = std::vector<uint8_t>;

// A tagged panel frame of total bytes whose header carries headerLength, to destination first
// byte dest, with tag control 0x01 0x23.
inline Bytes taggedPanelFrame(size_t total, uint16_t headerLength, uint8_t dest = 0x05)
{
    Bytes f(total, 0xA5);
    const uint8_t head[] = {
        dest,
        0x11,
        0x22,
        0x33,
        0x44,
        0x55, // destination
        0x02,
        0x00,
        0x00,
        0x00,
        0x00,
        0x01, // source
        0x81,
        0x00, // VLAN tag
        0x01,
        0x23, // tag control
        0x89,
        0x44, // inner type: panel protocol
        0x00,
        0x00, // panel header, first word
        uint8_t(headerLength >> 8),
        uint8_t(headerLength), // panel header length word
    };
    for (size_t i = 0; i < sizeof(head) && i < total; ++i)
        f[i] = head[i];
    return f;
}

inline Bytes withType(Bytes f, size_t at, uint16_t type)
{
    f[at] = uint8_t(type >> 8);
    f[at + 1] = uint8_t(type);
    return f;
}

// An untagged frame of total bytes with the type (or 802.3 length) at bytes 12-13.
inline Bytes untagged(uint16_t type, size_t total)
{
    Bytes f(total, 0x5A);
    f[12] = uint8_t(type >> 8);
    f[13] = uint8_t(type);
    return f;
}

} // namespace panel_frames
