/*
 * Computes 32-bit CRCs a byte at a time from lookup tables, with the highest or the lowest bit
 * first. The update functions all run through crc32Compute and differ in the bit order and in
 * whether they invert the start and the result; each check function compares such a result with an
 * expected value.
 */
#include "os/util/Crc32.h"

#include <array>

namespace {

using Table = std::array<uint32_t, 256>;

// Entry i: the CRC of byte i shifted into the top byte. Built once, on first use.
const Table &msbFirstTable()
{
    static const Table table = [] {
        Table t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t crc = i << 24;
            // Each step shifts out one bit and applies the polynomial if it was set. Entry 1
            // reaches the top bit after seven shifts, so the eighth makes it 0x04C11DB7.
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
            t[i] = crc;
        }
        return t;
    }();
    return table;
}

// The same for the lowest bit first, with the polynomial's bits mirrored: entry 128 becomes
// 0xEDB88320.
const Table &reflectedTable()
{
    static const Table table = [] {
        Table t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t crc = i;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
            t[i] = crc;
        }
        return t;
    }();
    return table;
}

} // namespace

// Takes start as the raw register and inverts nothing. A length of 0 returns start, and passing
// one block's result as the next start continues the CRC.
uint32_t crc32Compute(Crc32Variant variant, const void *bytes, uint32_t length, uint32_t start)
{
    const auto *p = static_cast<const uint8_t *>(bytes);
    uint32_t crc = start;
    if (variant == Crc32Variant::MsbFirst) {
        const Table &table = msbFirstTable();
        for (uint32_t i = 0; i < length; ++i)
            crc = (crc << 8) ^ table[(p[i] ^ (crc >> 24)) & 0xFFu];
    } else {
        const Table &table = reflectedTable();
        for (uint32_t i = 0; i < length; ++i)
            crc = (crc >> 8) ^ table[(crc ^ p[i]) & 0xFFu];
    }
    return crc;
}

uint32_t crc32Update(const void *bytes, uint32_t length, uint32_t start)
{
    return crc32Compute(Crc32Variant::MsbFirst, bytes, length, start);
}

bool crc32Check(const void *bytes, uint32_t length, uint32_t expected, uint32_t start)
{
    return crc32Update(bytes, length, start) == expected;
}

// Inverting at both ends still allows chaining, as the two inversions cancel between blocks. A
// start of 0 sets the register to 0xFFFFFFFF.
uint32_t crc32UpdateInverted(const void *bytes, uint32_t length, uint32_t start)
{
    return ~crc32Compute(Crc32Variant::MsbFirst, bytes, length, ~start);
}

bool crc32CheckInverted(const void *bytes, uint32_t length, uint32_t expected, uint32_t start)
{
    return crc32UpdateInverted(bytes, length, start) == expected;
}

// With a start of 0 this is the CRC-32 of zlib: "123456789" gives 0xCBF43926.
uint32_t crc32UpdateReflected(const void *bytes, uint32_t length, uint32_t start)
{
    return ~crc32Compute(Crc32Variant::Reflected, bytes, length, ~start);
}

bool crc32CheckReflected(const void *bytes, uint32_t length, uint32_t expected, uint32_t start)
{
    return crc32UpdateReflected(bytes, length, start) == expected;
}
