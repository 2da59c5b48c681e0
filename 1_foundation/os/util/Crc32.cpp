#include "os/util/Crc32.h"

#include <zlib.h>

#include <array>

namespace {

// Slicing by sixteen for the most-significant-bit-first CRC: table k entry i is the CRC of byte i
// followed by k zero bytes, so sixteen bytes are folded in with sixteen independent lookups (16 KiB
// of tables, held in the first-level cache). Table 0 is the classic one-byte table. Built once,
// on first use.
constexpr size_t SliceBytes = 16;
using Tables = std::array<std::array<uint32_t, 256>, SliceBytes>;

const Tables &msbFirstTables()
{
    static const Tables tables = [] {
        Tables t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t crc = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
            t[0][i] = crc;
        }
        for (size_t k = 1; k < t.size(); ++k)
            for (uint32_t i = 0; i < 256; ++i)
                t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
        return t;
    }();
    return tables;
}

uint32_t msbFirst(const uint8_t *p, uint32_t length, uint32_t crc)
{
    const Tables &t = msbFirstTables();
    for (; length >= SliceBytes; p += SliceBytes, length -= SliceBytes) {
        crc ^= uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        crc = t[15][crc >> 24] ^ t[14][(crc >> 16) & 0xFFu] ^ t[13][(crc >> 8) & 0xFFu] ^ t[12][crc & 0xFFu] ^
            t[11][p[4]] ^ t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]] ^
            t[3][p[12]] ^ t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]];
    }
    for (; length > 0; ++p, --length)
        crc = (crc << 8) ^ t[0][(*p ^ (crc >> 24)) & 0xFFu];
    return crc;
}

} // namespace

// The reflected CRC is zlib's (same polynomial and inversions), which keeps its register inverted.
uint32_t crc32Compute(Crc32Variant variant, const void *bytes, uint32_t length, uint32_t start)
{
    const auto *p = static_cast<const uint8_t *>(bytes);
    if (variant == Crc32Variant::MsbFirst)
        return msbFirst(p, length, start);
    if (length == 0)
        return start;
    return ~uint32_t(crc32_z(~start, p, length));
}

uint32_t crc32Update(const void *bytes, uint32_t length, uint32_t start)
{
    return crc32Compute(Crc32Variant::MsbFirst, bytes, length, start);
}

bool crc32Check(const void *bytes, uint32_t length, uint32_t expected, uint32_t start)
{
    return crc32Update(bytes, length, start) == expected;
}

uint32_t crc32UpdateInverted(const void *bytes, uint32_t length, uint32_t start)
{
    return ~crc32Compute(Crc32Variant::MsbFirst, bytes, length, ~start);
}

bool crc32CheckInverted(const void *bytes, uint32_t length, uint32_t expected, uint32_t start)
{
    return crc32UpdateInverted(bytes, length, start) == expected;
}

uint32_t crc32UpdateReflected(const void *bytes, uint32_t length, uint32_t start)
{
    if (length == 0)
        return start;
    return uint32_t(crc32_z(start, static_cast<const Bytef *>(bytes), length));
}

bool crc32CheckReflected(const void *bytes, uint32_t length, uint32_t expected, uint32_t start)
{
    return crc32UpdateReflected(bytes, length, start) == expected;
}
