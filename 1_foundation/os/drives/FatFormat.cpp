#include "os/drives/FatFormat.h"

#include "vortan_core/Log.h"

namespace {

constexpr uint32_t sectorBytes = 512;
constexpr uint32_t fat16MaxSectorsPerCluster = 128;
// Partitions of up to this many sectors become FAT16 when the type is automatic.
constexpr uint32_t automaticFat16MaxSectors = 524295;
constexpr uint32_t fat16SpcLimitClusters = 65536;

uint64_t divideRoundingUp(uint64_t value, uint64_t divisor)
{
    return (value + divisor - 1) / divisor;
}

// Fills the layout of a type and cluster size; false when the partition cannot even hold the
// reserved sectors, the FATs and the root directory.
bool lay(uint32_t sectors, int type, uint32_t sectorsPerCluster, FatFormat &format)
{
    format.type = type;
    format.sectorsPerCluster = sectorsPerCluster;
    format.reservedSectors = type == 16 ? 1 : 32;
    // FAT16 has a fixed root directory of 512 entries of 32 bytes; FAT32's is the first cluster.
    format.rootDirectorySectors = type == 16 ? 32 : sectorsPerCluster;
    const uint64_t fixedSectors = type == 16 ? format.reservedSectors + format.rootDirectorySectors : 64;
    if (sectors <= fixedSectors)
        return false;
    const uint64_t entryBytes = type == 16 ? 2 : 4;
    format.fatSectors = uint32_t(divideRoundingUp(entryBytes * (sectors - fixedSectors),
                                                  uint64_t(sectorBytes) * sectorsPerCluster + 2 * entryBytes));
    const uint64_t metadataSectors =
        format.reservedSectors + 2ull * format.fatSectors + (type == 16 ? format.rootDirectorySectors : 0);
    if (sectors <= metadataSectors)
        return false;
    format.clusterCount = uint32_t((sectors - metadataSectors) / sectorsPerCluster);
    // The estimate leaves out the two reserved entries at the start of the FAT and can come out a
    // sector short; a FAT must have an entry for every cluster.
    while (uint64_t(format.fatSectors) * sectorBytes / entryBytes < uint64_t(format.clusterCount) + 2) {
        ++format.fatSectors;
        const uint64_t used =
            format.reservedSectors + 2ull * format.fatSectors + (type == 16 ? format.rootDirectorySectors : 0);
        if (sectors <= used)
            return false;
        format.clusterCount = uint32_t((sectors - used) / sectorsPerCluster);
    }
    return true;
}

bool fitsType(const FatFormat &format)
{
    if (format.type == 16)
        return format.clusterCount >= FatFormat::fat16MinClusters && format.clusterCount < FatFormat::fat32MinClusters;
    return format.clusterCount >= FatFormat::fat32MinClusters && format.clusterCount <= FatFormat::fat32MaxClusters;
}

bool refuse(int type, uint32_t sectors, uint32_t sectorsPerCluster)
{
    debugPrintf("Unable to find suitable sectors per cluster for FAT%d, sectors: %d, sectorsPerCluster %d\n", type,
                int(sectors), int(sectorsPerCluster));
    return false;
}

} // namespace

bool FatFormat::choose(uint32_t sectors, int fatType, uint32_t clusterBytes, FatFormat &format)
{
    if (fatType != 0 && fatType != 16 && fatType != 32) {
        debugPrintf("Unable to find suitable dist format: %d\n", fatType);
        return false;
    }
    if (clusterBytes != 0) {
        const uint32_t spc = clusterBytes / sectorBytes;
        const bool powerOfTwo = spc != 0 && (spc & (spc - 1)) == 0 && spc * sectorBytes == clusterBytes;
        int type = fatType;
        if (type == 0)
            type = sectors / (spc ? spc : 1) <= fat16SpcLimitClusters ? 16 : 32;
        if (!powerOfTwo || (type == 16 && spc > fat16MaxSectorsPerCluster))
            return refuse(type, sectors, spc);
        if (type == 16 && sectors / spc > fat16SpcLimitClusters)
            return refuse(16, sectors, spc);
        if (lay(sectors, type, spc, format) && fitsType(format))
            return true;
        // An automatic type whose FAT16 would hold as many clusters as a FAT32: make it FAT32.
        if (fatType == 0 && type == 16 && lay(sectors, 32, spc, format) && fitsType(format))
            return true;
        return refuse(type, sectors, spc);
    }

    if (fatType == 16 || (fatType == 0 && sectors <= automaticFat16MaxSectors)) {
        uint32_t spc = 1;
        if (sectors >= fat16SpcLimitClusters + 1) {
            spc = 2;
            while (sectors / spc > fat16SpcLimitClusters && spc < fat16MaxSectorsPerCluster)
                spc *= 2;
        }
        // Other systems would take 65525 clusters or more for a FAT32: grow the clusters.
        while (lay(sectors, 16, spc, format) && format.clusterCount >= fat32MinClusters &&
               spc < fat16MaxSectorsPerCluster)
            spc *= 2;
        if (lay(sectors, 16, spc, format) && fitsType(format))
            return true;
        return refuse(16, sectors, spc);
    }

    uint32_t spc = 8;
    if (sectors >= 0x80000008u)
        spc = 16;
    else if (sectors < 0x80000u) {
        while (spc > 1 && sectors / spc < 65536)
            spc /= 2;
    }
    // Fewer than 65525 clusters would read as FAT16 elsewhere: shrink the clusters.
    while (lay(sectors, 32, spc, format) && format.clusterCount < fat32MinClusters && spc > 1)
        spc /= 2;
    if (lay(sectors, 32, spc, format) && fitsType(format))
        return true;
    return refuse(32, sectors, spc);
}
