#include "hardware/CvtTiming.h"
#include "hardware/EdidTiming.h"

#include <cmath>

namespace {

// The vertical sync width CVT gives each aspect ratio: the first ratio whose width, derived from
// the height and rounded down to 8 pixels, equals the active width.
int32_t verticalSyncWidth(int32_t hActive, int32_t vActive)
{
    struct Aspect
    {
        double ratio;
        int32_t syncLines;
    };
    static constexpr Aspect aspects[] = {
        {4.0 / 3.0, 4}, {16.0 / 9.0, 5}, {16.0 / 10.0, 6}, {5.0 / 4.0, 7}, {15.0 / 9.0, 7},
    };
    for (const Aspect &aspect : aspects) {
        if (hActive == int32_t(std::floor(vActive * aspect.ratio / 8.0)) * 8)
            return aspect.syncLines;
    }
    return 10;
}

int64_t nearest(double value)
{
    return int64_t(std::llround(value));
}

} // namespace

CvtTiming cvtTiming(int32_t width, int32_t height, bool interlaced, bool reducedBlanking, bool margins,
                    int32_t cellGranularity, float rate)
{
    CvtTiming c;
    if (width <= 0 || height <= 0 || !(rate > 0.0f) || !std::isfinite(rate))
        return c;
    const int32_t g = cellGranularity == 0 ? 8 : cellGranularity;
    const int32_t h = width / g * g;
    const int32_t s = verticalSyncWidth(h, height);
    const int32_t activeTotal = margins ? h + 2 * int32_t(std::floor(h * 1.8f / 100.0f / 8.0f)) * 8 : h;
    const int32_t vr = interlaced ? height / 2 : height;
    const float i = interlaced ? 0.5f : 0.0f;
    int32_t m = 0;
    if (margins)
        m = int32_t(std::floor((interlaced ? vr : height) * 0.018f));

    float lines = 0.0f; // vertical total of one field
    int32_t hTotal = 0;
    int32_t hSync = 0;
    int32_t hFrontPorch = 0;
    float clock = 0.0f;
    if (!reducedBlanking) {
        const float linePeriodUs = (1.0f / rate - 0.00055f) / (2 * m + vr + 3 + i) * 1000000.0f;
        int32_t syncAndBackPorch = int32_t(std::floor(550.0f / linePeriodUs)) + 1;
        if (syncAndBackPorch < s + 3)
            syncAndBackPorch = s + 3;
        const float dutyCycle = 30.0f - linePeriodUs * 300.0f / 1000.0f;
        lines = syncAndBackPorch + vr + 2 * m + i + 3;
        int32_t blanking;
        if (dutyCycle < 20.0f)
            blanking = int32_t(std::floor(activeTotal * 20.0f / 80.0f / 16.0f)) * 16;
        else
            blanking = int32_t(std::floor(activeTotal * dutyCycle / (100.0f - dutyCycle) / 16.0f)) * 16;
        hTotal = activeTotal + blanking;
        clock = std::floor(hTotal / linePeriodUs / 0.01f) * 0.01f;
        hSync = int32_t(std::floor(hTotal * 0.08f / 8.0f)) * 8;
        hFrontPorch = blanking - blanking / 2 - hSync;
    } else {
        hTotal = activeTotal + 160;
        const double linePeriodUs = (1000000.0 / rate - 460.0) / (vr + 2 * m);
        int32_t blankingLines = int32_t(std::floor(460.0 / linePeriodUs)) + 1;
        if (blankingLines < s + 9)
            blankingLines = s + 9;
        lines = blankingLines + vr + 2 * m + i;
        clock = std::floor(rate * lines * hTotal / 1000000.0f / 0.01f) * 0.01f;
        hSync = 32;
        hFrontPorch = 48;
    }

    c.hActive = h;
    c.hSyncStart = h + hFrontPorch;
    c.hSyncEnd = c.hSyncStart + hSync;
    c.hTotal = hTotal;
    c.vActive = height;
    c.vSyncStart = height + 3;
    c.vSyncEnd = height + 3 + s;
    c.vTotal = int32_t(height + lines - vr);
    c.pixelClockMHz = clock;
    c.hFreqKHz = clock * 1000.0f / hTotal;
    c.requestedRate = rate;
    c.actualRate = c.hFreqKHz * 1000.0f / lines;
    c.reducedBlanking = reducedBlanking;
    c.interlaced = interlaced;
    return c;
}

namespace {

void fitVertical(double targetHz, const EdidTiming &timing, CvtTiming &c)
{
    const int64_t blanking =
        nearest(targetHz / (double(timing.width + c.hTotal - c.hActive) * timing.rate)) - int64_t(timing.height);
    if (blanking > 20)
        c.vTotal = int32_t(c.vActive + blanking);
}

void fitHorizontal(double targetHz, const EdidTiming &timing, CvtTiming &c)
{
    const int64_t blanking = nearest(targetHz / (double(timing.rate) * c.vTotal)) - int64_t(timing.width);
    c.hTotal = int32_t(c.hActive + blanking);
}

} // namespace

void fitVerticalBlank(uint32_t targetMHz, const EdidTiming &timing, CvtTiming &c)
{
    fitVertical(targetMHz * 1e6, timing, c);
}

bool fitPixelClock(uint32_t targetMHz, const EdidTiming &timing, CvtTiming &c)
{
    if (!(timing.rate > 0.0f) || c.vTotal <= 0)
        return false;
    const double targetHz = targetMHz * 1e6;
    CvtTiming fitted = c;
    if (timing.width > timing.height) {
        fitVertical(targetHz, timing, fitted);
        fitHorizontal(targetHz, timing, fitted);
    } else {
        fitHorizontal(targetHz, timing, fitted);
        fitVertical(targetHz, timing, fitted);
    }
    // Sync and front porch stay where they were: the totals must still leave a back porch.
    if (fitted.hTotal <= fitted.hSyncEnd || fitted.vTotal <= fitted.vSyncEnd)
        return false;
    const int64_t tenKHz =
        nearest(double(fitted.hTotal + int64_t(timing.width) - fitted.hActive) * timing.rate * fitted.vTotal / 10000.0);
    fitted.pixelClockMHz = float((tenKHz * 10000 + 5000) / 1e6);
    c = fitted;
    return true;
}
