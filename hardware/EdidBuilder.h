#pragma once
// The request of an EDID build: the timings to place, the preferred timing, the monitor name, the
// pixel-clock limit and the flags that choose how timings are described.

#include "hardware/EdidTiming.h"

#include <QString>

#include <cstdint>
#include <set>

struct EdidBuilder
{
    enum Flag : uint32_t {
        // Every timing becomes a detailed timing candidate, computed by CVT even with a VIC.
        DetailedOnly = 0x1,
        // Adds the HDR static metadata and colorimetry data blocks.
        HdrBlocks = 0x2,
        // CVT descriptors of twice the height without the 594 MHz fit, doubled clock estimates,
        // and no short video descriptor for a CEA timing equal to the preferred one.
        DoubleHeight = 0x4,
        // Adds the video capability data block.
        VideoCapabilityBlock = 0x8,
    };

    std::set<EdidTiming> timings;
    EdidTiming preferredTiming;
    // Without it the largest timing is the preferred one.
    bool hasPreferredTiming = false;
    QString monitorName;
    uint16_t maxPixelClockMHz = 0;
    bool hasMaxPixelClock = false;
    uint32_t flags = 0;
};
