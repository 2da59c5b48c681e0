/*
 * Assembles integers from single bytes with shifts, so the host's byte order does not matter and
 * the pointer needs no alignment. The wider routines build on the 16-bit ones. The caller provides
 * as many bytes as the width; no length is checked.
 */
#pragma once
// Reading and writing fixed-order fields of wire and file formats: big-endian (network order) and
// little-endian.

#include <cstdint>

inline uint16_t readBigEndian16(const uint8_t *p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

inline uint32_t readBigEndian32(const uint8_t *p)
{
    // Widened before the shift, since a uint16_t promotes to signed int and a first byte of 0x80
    // or more would overflow it.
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

inline uint16_t readLittleEndian16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

inline uint32_t readLittleEndian32(const uint8_t *p)
{
    return uint32_t(readLittleEndian16(p)) | uint32_t(readLittleEndian16(p + 2)) << 16;
}

inline uint64_t readLittleEndian64(const uint8_t *p)
{
    // Widened first: shifting a 32-bit value by 32 is undefined.
    return uint64_t(readLittleEndian32(p)) | uint64_t(readLittleEndian32(p + 4)) << 32;
}

inline void writeLittleEndian16(uint8_t *p, uint16_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

inline void writeLittleEndian32(uint8_t *p, uint32_t value)
{
    writeLittleEndian16(p, uint16_t(value));
    writeLittleEndian16(p + 2, uint16_t(value >> 16));
}

inline void writeLittleEndian64(uint8_t *p, uint64_t value)
{
    writeLittleEndian32(p, uint32_t(value));
    writeLittleEndian32(p + 4, uint32_t(value >> 32));
}
