#pragma once
// The partitions to lay out on a drive, as eight 32-bit words: four sizes, then the four MBR
// partition types in the same order. A size of 0 ends the list. A size with the top bit clear is
// a percentage of the sectors after the first partition's start; with the top bit set its low 31
// bits are a size in KiB.

#include <cstdint>

struct PartitionLayout
{
    static constexpr uint32_t kibFlag = 0x80000000u;
    static constexpr uint8_t fat16Type = 0x06;
    static constexpr uint8_t fat32Type = 0x0B;

    uint32_t sizes[4] = {};
    uint32_t types[4] = {};

    static constexpr uint32_t percent(uint32_t value) { return value; }
    static constexpr uint32_t kib(uint32_t value) { return kibFlag | value; }
};
