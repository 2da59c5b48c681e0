/*
 * Builds MBR, boot, FAT and root directory sectors in memory and writes them to a block device one
 * 512-byte sector at a time. The partition table has to be written before a partition is
 * formatted, because formatting takes the partition's start and length from the MBR it reads back,
 * not from its caller. Every transfer seeks first, so the calls depend on the descriptor but not
 * on where the previous call left its offset. Writing stops at the first failure, and sectors
 * already written stay changed.
 */
#include "os/drives/Drive.h"

#include "os/drives/FatFormat.h"
#include "vortan_core/Log.h"
#include "vortan_core/ProgressReporter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Byte offsets within the MBR. Four entries of 16 bytes fill 446 to 509, so the boot signature at
// 510 follows them directly.
constexpr uint32_t mbrSignatureOffset = 440;
constexpr uint32_t partitionTableOffset = 446;
constexpr uint32_t partitionEntryBytes = 16;
constexpr uint32_t bootSignatureOffset = 510;

// Stores the low 16 bits little-endian whatever the host's byte order: 0x1234 becomes 34 12.
// Higher bits are dropped, which put32 relies on when it passes its whole value.
void put16(uint8_t *at, uint32_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void put32(uint8_t *at, uint32_t value)
{
    put16(at, value);
    put16(at + 2, value >> 16);
}

uint32_t get32(const uint8_t *at)
{
    // Each byte is widened to unsigned before the shift; as a promoted int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void putBootSignature(DriveSector &sector)
{
    sector[bootSignatureOffset] = 0x55;
    sector[bootSignatureOffset + 1] = 0xAA;
}

// Shown when a machine tries to boot from the formatted drive.
const uint8_t bootCode[] = {0x0E, 0x1F, 0xBE, 0x5B, 0x7C, 0xAC, 0x22, 0xC0, 0x74, 0x0B, 0x56, 0xB4, 0x0E, 0xBB, 0x07,
                            0x00, 0xCD, 0x10, 0x5E, 0xEB, 0xF0, 0x32, 0xE4, 0xCD, 0x16, 0xCD, 0x19, 0xEB, 0xFE};
const char bootMessage[] = "This is not a bootable disk.  Please insert a bootable floppy and\r\n"
                           "press any key to try again ... \r\n";
constexpr uint32_t bootTemplateBytes = 372;

constexpr size_t labelBytes = 11;

// A label of nothing but spaces is no label.
bool hasLabel(const std::string &label)
{
    // Only the 11 bytes that would be stored count, so eleven spaces followed by text is still no
    // label.
    return label.substr(0, labelBytes).find_first_not_of(' ') != std::string::npos;
}

// Label bytes as stored: at most 11, padded with spaces as FAT requires; "NO NAME" in the boot
// sector of a drive without a label.
void putLabel(uint8_t *at, const std::string &label)
{
    const std::string text = hasLabel(label) ? label : std::string("NO NAME");
    std::memset(at, ' ', labelBytes);
    std::memcpy(at, text.data(), std::min(text.size(), labelBytes));
}

// Both FAT types share the fields up to byte 35. From there the FAT16 fields go on at 36, while
// FAT32 first inserts its own and resumes at 64; extended holds that difference, so the label,
// type name and boot code are placed by the same code.
DriveSector bootSector(const FatFormat &format, uint32_t sectors, uint8_t heads, uint8_t sectorsPerTrack,
                       const std::string &label)
{
    DriveSector sector{};
    const bool fat32 = format.type == 32;
    // The jump distance counts from the end of the two-byte jump and must land on the boot code: 2
    // + 0x3C = 62 = 36 + 26 for FAT16, and 2 + 0x58 = 90 = 64 + 26 for FAT32. Moving the code
    // means changing both.
    const uint8_t jump[] = {0xEB, uint8_t(fat32 ? 0x58 : 0x3C), 0x90};
    std::memcpy(&sector[0], jump, sizeof jump);
    std::memcpy(&sector[3], "MSWIN4.1", 8);
    put16(&sector[11], driveSectorBytes);
    sector[13] = uint8_t(format.sectorsPerCluster);
    put16(&sector[14], format.reservedSectors);
    // Two FAT copies, as formatFatPartition writes them.
    sector[16] = 2;
    // 512 entries of 32 bytes take 32 sectors, which must agree with rootDirectorySectors. FAT32
    // stores 0 because its root directory is an ordinary cluster chain.
    put16(&sector[17], fat32 ? 0 : 512);
    // The sector count goes in one of two fields and the other stays 0: 65535 is stored here,
    // 65536 in the 32-bit field at 32.
    put16(&sector[19], sectors <= 0xFFFF ? sectors : 0);
    sector[21] = 0xF8;
    // A 0 here sends drivers to the 32-bit FAT size at 36.
    put16(&sector[22], fat32 ? 0 : format.fatSectors);
    put16(&sector[24], sectorsPerTrack);
    put16(&sector[26], heads);
    put32(&sector[28], 0);
    put32(&sector[32], sectors > 0xFFFF ? sectors : 0);
    uint32_t extended = 36;
    if (fat32) {
        put32(&sector[36], format.fatSectors);
        put32(&sector[44], 2); // root directory cluster
        put16(&sector[48], 1); // FS information sector
        put16(&sector[50], 6); // backup boot sector
        extended = 64;
    }
    // Marks the label and type name fields after it as present.
    sector[extended + 2] = 0x29;
    putLabel(&sector[extended + 7], label);
    std::memcpy(&sector[extended + 18], fat32 ? "FAT32   " : "FAT16   ", 8);
    uint8_t *code = &sector[extended + 26];
    std::memcpy(code, bootCode, sizeof bootCode);
    // The text's terminating zero is left out of the copy; the sector starts zeroed, so a zero
    // follows the text anyway.
    std::memcpy(code + sizeof bootCode, bootMessage, sizeof bootMessage - 1);
    static_assert(sizeof bootCode + sizeof bootMessage - 1 <= bootTemplateBytes, "boot template too long");
    putBootSignature(sector);
    return sector;
}

DriveSector fsInfoSector(const FatFormat &format)
{
    DriveSector sector{};
    std::memcpy(&sector[0], "RRaA", 4);
    std::memcpy(&sector[484], "rrAa", 4);
    // Every cluster but the root directory's is free; the next free one follows it.
    put32(&sector[488], format.clusterCount - 1);
    // Cluster numbers start at 2, which the root directory takes, so 3 is the first free one.
    put32(&sector[492], 3);
    putBootSignature(sector);
    return sector;
}

// The first two FAT entries stand for no cluster. The low byte of entry 0 repeats the media byte
// 0xF8 from the boot sector, so the two must change together.
DriveSector firstFatSector(const FatFormat &format)
{
    DriveSector sector{};
    if (format.type == 32) {
        put32(&sector[0], 0x0FFFFFF8);
        put32(&sector[4], 0x0FFFFFFF);
        put32(&sector[8], 0x0FFFFFFF); // end of the root directory's chain
    } else {
        // One 32-bit store fills both reserved 16-bit entries, 0xFFF8 and 0xFFFF.
        put32(&sector[0], 0xFFFFFFF8);
    }
    return sector;
}

// Without a label the sector stays all zero, which reads as an empty directory.
DriveSector firstRootSector(const std::string &label)
{
    DriveSector sector{};
    if (hasLabel(label)) {
        putLabel(&sector[0], label);
        sector[11] = 0x08; // volume label
    }
    return sector;
}

// Writes sectors in order and reports each to the progress, stopping at the first failure.
class SectorWriter
{
public:
    SectorWriter(int descriptor, ProgressReporter *progress) : m_descriptor(descriptor), m_progress(progress) { }

    bool write(uint32_t lba, const DriveSector &sector)
    {
        if (!writeDriveSector(m_descriptor, lba, sector.data()))
            return false;
        ++m_written;
        // Reports one more than the sectors written, matching the extra 1 in the stage size that
        // formatFatPartition passes.
        if (m_progress)
            m_progress->setPosition(m_written + 1);
        return true;
    }

private:
    int m_descriptor;
    ProgressReporter *m_progress;
    uint64_t m_written = 0;
};

bool seekSector(int descriptor, uint32_t lba)
{
    // The LBA is widened before multiplying; in 32 bits the byte offset would wrap to 0 at sector
    // 8388608.
    if (lseek(descriptor, off_t(lba) * driveSectorBytes, SEEK_SET) == off_t(-1)) {
        debugPrintf("lseek error %s\n", strerror(errno));
        return false;
    }
    return true;
}

} // namespace

bool openDrive(const std::string &path, int &descriptor, uint32_t &sectorCount, uint8_t &heads,
               uint8_t &sectorsPerTrack, const DriveGeometrySource &geometry)
{
    descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) {
        debugPrintf("openDrive error %s\n", strerror(errno));
        return false;
    }
    uint64_t bytes = 0;
    if (!geometry.sizeBytes(descriptor, bytes) ||
        !geometry.headsAndSectorsPerTrack(descriptor, heads, sectorsPerTrack)) {
        // The message comes before the close, which may change errno.
        debugPrintf("openDrive error %s\n", strerror(errno));
        ::close(descriptor);
        descriptor = -1;
        return false;
    }
    // A trailing part of a sector is not counted.
    const uint64_t sectors = bytes / driveSectorBytes;
    sectorCount = sectors > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(sectors);
    return true;
}

// The buffer must hold 512 bytes. A short read, such as one at the end of the device, is a failure
// too, and errno is consulted only when read itself returned an error.
bool readDriveSector(int descriptor, uint32_t lba, uint8_t *buffer)
{
    if (!seekSector(descriptor, lba))
        return false;
    const ssize_t count = ::read(descriptor, buffer, driveSectorBytes);
    if (count != ssize_t(driveSectorBytes)) {
        debugPrintf("fread error %s\n", count < 0 ? strerror(errno) : "short read");
        return false;
    }
    return true;
}

// True means that the system took the whole sector, not that it has reached the disk; closeDrive
// asks for that with fsync.
bool writeDriveSector(int descriptor, uint32_t lba, const uint8_t *buffer)
{
    if (!seekSector(descriptor, lba))
        return false;
    const ssize_t count = ::write(descriptor, buffer, driveSectorBytes);
    if (count != ssize_t(driveSectorBytes)) {
        debugPrintf("fwrite error %s\n", count < 0 ? strerror(errno) : "short write");
        return false;
    }
    return true;
}

bool closeDrive(int descriptor)
{
    fsync(descriptor);
    ::close(descriptor);
    sync();
    return true;
}

// With 255 heads and 63 sectors per track a cylinder has 16065 sectors, so LBA 256 is cylinder 0,
// head 4, sector 5 and gives {4, 5, 0}. Cylinder 300 (0x12C) stores 0x2C in the last byte and its
// bit 8 as 0x40 in the sector byte. Missing geometry gives zeros instead of a division by zero.
std::array<uint8_t, 3> lbaToChs(uint32_t lba, uint8_t heads, uint8_t sectorsPerTrack)
{
    const uint32_t cylinderSectors = uint32_t(heads) * sectorsPerTrack;
    if (cylinderSectors == 0)
        return {0, 0, 0};
    const uint32_t cylinder = lba / cylinderSectors;
    const uint32_t inCylinder = lba % cylinderSectors;
    const uint32_t head = inCylinder / sectorsPerTrack;
    // Sectors count from 1, heads and cylinders from 0.
    const uint32_t sector = inCylinder % sectorsPerTrack + 1;
    return {uint8_t(head), uint8_t(sector | ((cylinder >> 2) & 0xC0)), uint8_t(cylinder)};
}

bool writePartitionTable(int descriptor, uint32_t totalSectors, uint8_t heads, uint8_t sectorsPerTrack,
                         const PartitionLayout &layout)
{
    const uint64_t cylinderSectors = uint64_t(heads) * sectorsPerTrack;
    if (cylinderSectors == 0) {
        debugPrintf("writePartitionTable: no drive geometry\n");
        return false;
    }
    // The whole table is worked out in memory first, so a layout that does not fit is refused with
    // the drive unchanged.
    DriveSector mbr{};
    std::srand(unsigned(std::time(nullptr)));
    const uint32_t high = uint32_t(std::rand());
    const uint32_t low = uint32_t(std::rand());
    put32(&mbr[mbrSignatureOffset], high << 16 | low);
    putBootSignature(mbr);

    // The first partition starts at sector 256, past track 0 (which has at most 255 sectors).
    const uint64_t firstStart = 256;
    if (totalSectors <= firstStart) {
        debugPrintf("writePartitionTable: no room for partition 1\n");
        return false;
    }
    // A partition ends on the nearest cylinder boundary unless that is a third of a cylinder or
    // more away.
    const uint64_t roundUpSectors = 2 * cylinderSectors / 3;
    uint64_t start = firstStart;
    for (int index = 0; index < 4 && layout.sizes[index] != 0; ++index) {
        const uint32_t size = layout.sizes[index];
        // The 32-bit shift pushes the flag out and turns KiB into sectors: 0x80000400, 1024 KiB,
        // gives 2048. A percentage is taken of the same total for each partition, not of what
        // earlier ones left, and is multiplied in 64 bits to avoid overflow.
        const uint64_t sizeSectors = (size & PartitionLayout::kibFlag)
            ? uint32_t(size << 1)
            : (uint64_t(totalSectors) - firstStart) * size / 100;
        const uint64_t wanted = start + sizeSectors;
        uint64_t cylinders = wanted / cylinderSectors;
        // With 16065 sectors per cylinder roundUpSectors is 10710, so an end 5355 or more sectors
        // into a cylinder moves up to the next boundary and one at 5354 drops back.
        if ((wanted + roundUpSectors) / cylinderSectors > cylinders)
            ++cylinders;
        uint64_t end = cylinders * cylinderSectors;
        // Rounding up can pass the end of the drive. On 1010000 sectors a 100 percent partition
        // rounds up to 1012095 and comes back to 996030. The second condition keeps the
        // subtraction from wrapping.
        while (end > totalSectors && end >= cylinderSectors)
            end -= cylinderSectors;
        if (end <= start) {
            debugPrintf("writePartitionTable: no room for partition %d\n", index + 1);
            return false;
        }
        // Byte 0 of the entry stays zero, so no partition is marked active.
        uint8_t *entry = &mbr[partitionTableOffset + partitionEntryBytes * index];
        const std::array<uint8_t, 3> first = lbaToChs(uint32_t(start), heads, sectorsPerTrack);
        // The entry stores the last sector itself, while end is the one after it.
        const std::array<uint8_t, 3> last = lbaToChs(uint32_t(end - 1), heads, sectorsPerTrack);
        std::memcpy(entry + 1, first.data(), 3);
        entry[4] = uint8_t(layout.types[index]);
        std::memcpy(entry + 5, last.data(), 3);
        put32(entry + 8, uint32_t(start));
        put32(entry + 12, uint32_t(end - start));
        // Partitions follow each other without gaps, and all but the first start on a cylinder
        // boundary.
        start = end;
    }

    if (!writeDriveSector(descriptor, 0, mbr.data()))
        return false;
    const DriveSector zero{};
    // Starts at 1 to keep the new MBR. A track has at most 255 sectors, so this stays below the
    // first partition at 256.
    for (uint32_t lba = 1; lba < sectorsPerTrack; ++lba) {
        if (!writeDriveSector(descriptor, lba, zero.data()))
            return false;
    }
    return true;
}

bool formatFatPartition(int descriptor, uint32_t, uint8_t heads, uint8_t sectorsPerTrack, int partitionIndex,
                        int fatType, uint32_t clusterBytes, const std::string &label, ProgressReporter *progress)
{
    DriveSector mbr{};
    if (!readDriveSector(descriptor, 0, mbr.data()))
        return false;
    if (partitionIndex < 0 || partitionIndex > 3) {
        debugPrintf("formatFatPartition: no partition %d\n", partitionIndex);
        return false;
    }
    uint8_t *entry = &mbr[partitionTableOffset + partitionEntryBytes * uint32_t(partitionIndex)];
    const uint32_t first = get32(entry + 8);
    const uint32_t sectors = get32(entry + 12);
    // An unused entry would have the file system written over the partition table.
    if (first == 0 || sectors == 0) {
        debugPrintf("formatFatPartition: partition %d is not in use\n", partitionIndex);
        return false;
    }

    // The layout is settled before anything is written, so a refused type or cluster size leaves
    // the drive as it was.
    FatFormat format;
    if (!FatFormat::choose(sectors, fatType, clusterBytes, format))
        return false;

    // entry points into mbr, so this changes one byte and the rest of the sector goes back as
    // read.
    entry[4] = format.type == 32 ? PartitionLayout::fat32Type : PartitionLayout::fat16Type;
    if (!writeDriveSector(descriptor, 0, mbr.data()))
        return false;

    // SectorWriter reports one ahead of its count, so the last write reports exactly this total.
    ProgressReporter::ScopedStage stage(
        progress, uint64_t(format.reservedSectors) + 2ull * format.fatSectors + format.rootDirectorySectors + 1);
    SectorWriter writer(descriptor, progress);
    const DriveSector zero{};
    const DriveSector boot = bootSector(format, sectors, heads, sectorsPerTrack, label);
    const DriveSector fsInfo = fsInfoSector(format);
    for (uint32_t index = 0; index < format.reservedSectors; ++index) {
        // FAT32 keeps its boot sector at 0 with a copy at 6, and the information sector at 1 with
        // a copy at 7, as the boot sector's fields announce. FAT16 has one reserved sector, the
        // boot sector.
        const bool isBoot = index == 0 || (format.type == 32 && index == 6);
        const bool isFsInfo = format.type == 32 && (index == 1 || index == 7);
        if (!writer.write(first + index, isBoot ? boot : isFsInfo ? fsInfo : zero))
            return false;
    }
    const DriveSector fat = firstFatSector(format);
    // lba runs on through both FATs into the root directory, which must follow them directly.
    uint32_t lba = first + format.reservedSectors;
    for (int copy = 0; copy < 2; ++copy) {
        for (uint32_t index = 0; index < format.fatSectors; ++index, ++lba) {
            // Each copy begins with the reserved entries; zero entries mark free clusters.
            if (!writer.write(lba, index == 0 ? fat : zero))
                return false;
        }
    }
    const DriveSector root = firstRootSector(label);
    // Clearing every root sector keeps old contents from showing up as files. For FAT32 these
    // sectors are cluster 2. The data clusters after them are not touched.
    for (uint32_t index = 0; index < format.rootDirectorySectors; ++index, ++lba) {
        if (!writer.write(lba, index == 0 ? root : zero))
            return false;
    }
    return true;
}
