#pragma once
// The layout of a FAT16 or FAT32 file system on a partition: its type, cluster size, reserved
// sectors, FAT size and root directory, chosen by fixed rules from the partition's size.

#include <cstdint>

struct FatFormat
{
    int type = 0; // 16 or 32
    uint32_t sectorsPerCluster = 0;
    uint32_t reservedSectors = 0;
    uint32_t fatSectors = 0; // one copy; there are two
    uint32_t rootDirectorySectors = 0; // FAT16: 512 entries; FAT32: one cluster
    uint32_t clusterCount = 0; // data clusters

    // Cluster counts by which every FAT driver tells the types apart: fewer than fat16MinClusters
    // is FAT12, fewer than fat32MinClusters FAT16, the rest FAT32.
    static constexpr uint32_t fat16MinClusters = 4085;
    static constexpr uint32_t fat32MinClusters = 65525;
    static constexpr uint32_t fat32MaxClusters = 0x0FFFFFF5;

    // fatType 0 (automatic), 16 or 32; clusterBytes 0 (automatic) or a power of two from 512 to
    // 65536. False, with a message on standard error, when no layout of the requested kind fits
    // the partition's sectors.
    static bool choose(uint32_t partitionSectors, int fatType, uint32_t clusterBytes, FatFormat &format);
};
