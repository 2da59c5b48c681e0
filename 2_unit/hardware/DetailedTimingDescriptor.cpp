#include "hardware/DetailedTimingDescriptor.h"
#include "hardware/CeaVicTimings.h"
#include "hardware/CvtTiming.h"
#include "hardware/EdidBuilder.h"

#include <cmath>

namespace {

struct DescriptorFields
{
    uint32_t pixelClock; // 10 kHz
    uint32_t hActive, hBlank, hFrontPorch, hSync;
    uint32_t vActive, vBlank, vFrontPorch, vSync;
};

// Nothing when a value is wider than its field (a width of 4096 or more, a clock of 655.36 MHz or
// more): the descriptor would keep only the low bits and describe another timing.
std::optional<DetailedTimingDescriptor> encode(const DescriptorFields &f)
{
    if (f.pixelClock > 0xFFFF || f.hActive > 0xFFF || f.hBlank > 0xFFF || f.vActive > 0xFFF || f.vBlank > 0xFFF ||
        f.hFrontPorch > 0x3FF || f.hSync > 0x3FF || f.vFrontPorch > 0x3F || f.vSync > 0x3F)
        return std::nullopt;
    DetailedTimingDescriptor d{};
    d[0] = uint8_t(f.pixelClock & 0xFF);
    d[1] = uint8_t(f.pixelClock >> 8);
    d[2] = uint8_t(f.hActive & 0xFF);
    d[3] = uint8_t(f.hBlank & 0xFF);
    d[4] = uint8_t(((f.hActive >> 8) & 0x0F) << 4 | ((f.hBlank >> 8) & 0x0F));
    d[5] = uint8_t(f.vActive & 0xFF);
    d[6] = uint8_t(f.vBlank & 0xFF);
    d[7] = uint8_t(((f.vActive >> 8) & 0x0F) << 4 | ((f.vBlank >> 8) & 0x0F));
    d[8] = uint8_t(f.hFrontPorch & 0xFF);
    d[9] = uint8_t(f.hSync & 0xFF);
    d[10] = uint8_t((f.vFrontPorch & 0x0F) << 4 | (f.vSync & 0x0F));
    d[11] = uint8_t(((f.hFrontPorch >> 8) & 0x03) << 6 | ((f.hSync >> 8) & 0x03) << 4 |
                    ((f.vFrontPorch >> 4) & 0x03) << 2 | ((f.vSync >> 4) & 0x03));
    return d;
}

// The clocks are whole multiples of 10 kHz (plus 5 kHz after a fit), but a float just below
// 138.65 times 100 truncates to 13864: allow for that error before truncating.
uint32_t wholeUnits(float value)
{
    return uint32_t(std::floor(double(value) + 1e-3));
}

uint32_t tenKilohertz(float mhz)
{
    return uint32_t(std::floor(double(mhz) * 100.0 + 0.01));
}

// CVT of the timing, with reduced blanking above 120 MHz.
CvtTiming blankedCvt(const EdidTiming &timing, uint32_t height)
{
    CvtTiming c =
        cvtTiming(int32_t(timing.width), int32_t(height), false, false, false, edidCvtCellGranularity, timing.rate);
    if (c.pixelClockMHz > edidReducedBlankingAboveMHz)
        c = cvtTiming(int32_t(timing.width), int32_t(height), false, true, false, edidCvtCellGranularity, timing.rate);
    return c;
}

} // namespace

std::optional<DetailedTimingDescriptor> detailedTimingDescriptor(const EdidTiming &timing, uint32_t flags)
{
    const std::optional<uint8_t> vic = vicForTiming(timing);
    if (vic && !(flags & EdidBuilder::DetailedOnly)) {
        const VicTiming t = vicTiming(*vic);
        return encode(
            {t.pixelClock, t.hActive, t.hBlank, t.hFrontPorch, t.hSync, t.vActive, t.vBlank, t.vFrontPorch, t.vSync});
    }

    const bool doubleHeight = flags & EdidBuilder::DoubleHeight;
    CvtTiming c = blankedCvt(timing, doubleHeight ? timing.height * 2 : timing.height);
    if (c.pixelClockMHz <= 0.0f)
        return std::nullopt;
    if (c.pixelClockMHz > edidFitAboveMHz && !doubleHeight && !fitPixelClock(edidFitTargetMHz, timing, c))
        return std::nullopt;
    const uint32_t pixelClock = tenKilohertz(c.pixelClockMHz);
    return encode({pixelClock, uint32_t(c.hActive), uint32_t(c.hTotal - c.hActive), uint32_t(c.hSyncStart - c.hActive),
                   uint32_t(c.hSyncEnd - c.hSyncStart), uint32_t(c.vActive), uint32_t(c.vTotal - c.vActive),
                   uint32_t(c.vSyncStart - c.vActive), uint32_t(c.vSyncEnd - c.vSyncStart)});
}

uint32_t pixelClockMHz(const EdidTiming &timing, bool doubled)
{
    if (const std::optional<uint8_t> vic = vicForTiming(timing))
        return vicTiming(*vic).pixelClock / (doubled ? 50u : 100u);

    CvtTiming c = blankedCvt(timing, timing.height);
    if (c.pixelClockMHz <= 0.0f)
        return 0;
    float clock = c.pixelClockMHz;
    if (clock > edidFitAboveMHz && !doubled) {
        if (!fitPixelClock(edidFitTargetMHz, timing, c))
            return 0;
        clock = c.pixelClockMHz;
    } else if (doubled) {
        clock *= 2.0f;
    }
    return wholeUnits(clock);
}
