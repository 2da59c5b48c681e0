#pragma once
// The CTA-861 timings of the 63 progressive formats the EDID builder can describe (VICs 1-4,
// 16-19, 31-34, 60-69, 72-83, 86-90 and 93-116), and the names of VICs 1-127 and 193-219.
// The timing table is built at its first use, from whichever thread comes first, and is
// read-only afterwards; the names are constant. Any thread may call.

#include <QString>

#include <cstdint>
#include <map>

struct VicTiming
{
    uint16_t hActive = 0;
    uint16_t hBlank = 0; // total - active
    uint16_t hFrontPorch = 0; // sync offset
    uint16_t hSync = 0;
    uint16_t vActive = 0;
    uint16_t vBlank = 0;
    uint16_t vFrontPorch = 0;
    uint16_t vSync = 0;
    uint16_t pixelClock = 0; // 10 kHz, truncated (25.175 MHz is 2517)

    bool operator==(const VicTiming &other) const;
};

const std::map<uint8_t, VicTiming> &ceaVicTimings();
// The VIC's entry; all zero for a VIC that is not in the table.
VicTiming vicTiming(uint8_t vic);

// The VIC's name (VideoTimingNames.h); "????" for a VIC without one.
QString vicName(uint8_t vic);
