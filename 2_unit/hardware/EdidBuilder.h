#pragma once
// Builds the two blocks of the EDID an HDMI input presents: a base block (version 1.3) and one
// CTA-861 extension (revision 3), from a set of timings. Each timing goes where the EDID can
// announce it: an established-timing bit, a standard timing slot (eight in the base block, six
// more in descriptor 2), a short video descriptor (at most 31) or a detailed timing descriptor
// (the preferred one, one more in the base block when descriptor 2 is free, six in the
// extension). What finds no place is left out silently, and so is a timing above the
// pixel-clock limit or one whose rate cannot be reached at 594 MHz. A VIC is announced once (24
// and 23.976 Hz share one). Every EDID also announces 640x480 at 60 Hz, which CTA-861 asks of
// every sink, and says sRGB in its features when its chromaticity is sRGB's.
//
// The caller fills a request, runs it once and discards it; a build touches only the caller's
// blocks, so builds on different threads do not interfere.

#include "hardware/EdidTiming.h"

#include <QString>

#include <cstdint>
#include <set>

class CeaExtensionBlock;
class EdidBaseBlock;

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

    // The caller has reset both blocks and set the base block's defaults and colours. False, with
    // nothing written, when no timing of the set can be described as the preferred one (an empty
    // set, or only timings whose rate cannot be reached at 594 MHz). A preferred timing that
    // cannot be described is left out, and the largest timing that can takes its place. After
    // the build the caller sets the manufacturer and product, may OR bits into byte 20, and
    // updates both checksums.
    bool build(EdidBaseBlock &base, CeaExtensionBlock &extension) const;
};
