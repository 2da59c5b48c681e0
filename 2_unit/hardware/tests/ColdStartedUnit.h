#pragma once
// What the bring-up tests of a cold-started simulated unit share: the unit's options, and drive
// geometry for the disk image files, which answer neither size nor geometry requests (the size
// from fstat, 255 heads of 63 sectors).

#include "hardware_simulation/Unit.h"
#include "os/drives/DriveGeometrySource.h"

#include <sys/stat.h>

namespace testing_support {

// A fresh boot: nothing mounted, the FPGA unconfigured, its driver not loaded.
inline Simulation::UnitOptions coldStart(const QString &root, unsigned productType)
{
    Simulation::UnitOptions options;
    options.productType = productType;
    options.root = root;
    options.coldStart = true;
    return options;
}

class ImageGeometry : public DriveGeometrySource
{
public:
    bool sizeBytes(int descriptor, uint64_t &bytes) const override
    {
        struct stat info;
        if (::fstat(descriptor, &info) != 0)
            return false;
        bytes = uint64_t(info.st_size);
        return true;
    }
    bool headsAndSectorsPerTrack(int, uint8_t &heads, uint8_t &sectorsPerTrack) const override
    {
        heads = 255;
        sectorsPerTrack = 63;
        return true;
    }
};

} // namespace testing_support
