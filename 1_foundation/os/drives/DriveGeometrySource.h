#pragma once
// Where a drive's size and geometry come from. The default asks the kernel: BLKGETSIZE64 for the
// size and HDIO_GETGEO for the heads and sectors per track. Tests override either, since image
// files answer neither and loop devices only the size.

#include <cstdint>

class DriveGeometrySource
{
public:
    virtual ~DriveGeometrySource() = default;

    // Size of the open device in bytes; false when it cannot be asked.
    virtual bool sizeBytes(int descriptor, uint64_t &bytes) const;
    // Heads and sectors per track (one byte each); false when they cannot be asked.
    virtual bool headsAndSectorsPerTrack(int descriptor, uint8_t &heads, uint8_t &sectorsPerTrack) const;

    // The kernel's answers, for production code.
    static const DriveGeometrySource &kernel();
};
