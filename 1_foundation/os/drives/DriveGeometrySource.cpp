/*
 * Asks the kernel for a drive's size and geometry through ioctl calls on an open descriptor; a
 * failed call returns false and leaves errno for openDrive to print.
 */
#include "os/drives/DriveGeometrySource.h"

#include <linux/fs.h>
#include <linux/hdreg.h>
#include <sys/ioctl.h>

bool DriveGeometrySource::sizeBytes(int descriptor, uint64_t &bytes) const
{
    return ioctl(descriptor, BLKGETSIZE64, &bytes) == 0;
}

bool DriveGeometrySource::headsAndSectorsPerTrack(int descriptor, uint8_t &heads, uint8_t &sectorsPerTrack) const
{
    // Filled locally, so the outputs keep their values on failure.
    hd_geometry geometry{};
    if (ioctl(descriptor, HDIO_GETGEO, &geometry) != 0)
        return false;
    heads = geometry.heads;
    sectorsPerTrack = geometry.sectors;
    return true;
}

const DriveGeometrySource &DriveGeometrySource::kernel()
{
    static const DriveGeometrySource source;
    return source;
}
