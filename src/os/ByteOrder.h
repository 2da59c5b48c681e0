/*
 * Converts between integers and big-endian bytes one byte at a time, so the pointer needs no
 * alignment and the host's byte order does not matter.
 */
#pragma once
// Reading and writing big-endian (network order) fields of wire formats.

#include <cstdint>

inline uint16_t readBigEndian16(const uint8_t *p)
{
    // The bytes 12 34 give 0x1234.
    return uint16_t(p[0] << 8 | p[1]);
}

inline uint32_t readBigEndian32(const uint8_t *p)
{
    return uint32_t(readBigEndian16(p)) << 16 | readBigEndian16(p + 2);
}

inline void writeBigEndian16(uint8_t *p, uint16_t value)
{
    p[0] = uint8_t(value >> 8);
    p[1] = uint8_t(value);
}

inline void writeBigEndian32(uint8_t *p, uint32_t value)
{
    writeBigEndian16(p, uint16_t(value >> 16));
    writeBigEndian16(p + 2, uint16_t(value));
}
