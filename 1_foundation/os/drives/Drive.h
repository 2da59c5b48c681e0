#pragma once
// Raw sectors of a block device, a new MBR partition table, and FAT16 / FAT32 formatting of one of
// its partitions. Sector numbers are LBAs of 512-byte sectors (devices up to 2^32 sectors).
// Failures print one line on standard error and return false; nothing throws. Any thread may
// call, one operation per descriptor at a time.

#include "os/drives/DriveGeometrySource.h"
#include "os/drives/PartitionLayout.h"

#include <array>
#include <cstdint>
#include <string>

class ProgressReporter;

constexpr uint32_t driveSectorBytes = 512;
using DriveSector = std::array<uint8_t, driveSectorBytes>;

// Opens the device read-write and close-on-exec and asks for its size (in sectors, at most
// 2^32 - 1: an MBR addresses no more) and geometry. On failure nothing stays open.
bool openDrive(const std::string &path, int &descriptor, uint32_t &sectorCount, uint8_t &heads,
               uint8_t &sectorsPerTrack, const DriveGeometrySource &geometry = DriveGeometrySource::kernel());
bool readDriveSector(int descriptor, uint32_t lba, uint8_t *buffer);
bool writeDriveSector(int descriptor, uint32_t lba, const uint8_t *buffer);
// fsync, close, then sync; true.
bool closeDrive(int descriptor);

// The CHS address of an LBA as stored in a partition entry: head, sector with the cylinder's
// bits 8 and 9, the cylinder's low 8 bits.
std::array<uint8_t, 3> lbaToChs(uint32_t lba, uint8_t heads, uint8_t sectorsPerTrack);

// Writes a new MBR (random disk signature, no boot code) with the layout's partitions, each
// ending on a cylinder boundary, and zeroes the rest of track 0. False when a partition would
// be empty or a write fails.
bool writePartitionTable(int descriptor, uint32_t totalSectors, uint8_t heads, uint8_t sectorsPerTrack,
                         const PartitionLayout &layout);

// Formats MBR partition partitionIndex (0-3) as FAT: fatType 0 (automatic), 16 or 32;
// clusterBytes 0 (automatic) or the cluster size; label up to 11 bytes (empty for none). Sets
// the partition's type in the MBR. progress may be null. totalSectors is not used.
bool formatFatPartition(int descriptor, uint32_t totalSectors, uint8_t heads, uint8_t sectorsPerTrack,
                        int partitionIndex, int fatType, uint32_t clusterBytes, const std::string &label,
                        ProgressReporter *progress);
