#pragma once
// The VESA CVT timing generator (version 1.1 constants) as the EDID builder uses it, and the
// fit of a generated timing to a target pixel clock. Pure functions; any thread may call.

#include <cstdint>

struct EdidTiming;

struct CvtTiming
{
    // Pixels and lines.
    int32_t hActive = 0;
    int32_t hSyncStart = 0;
    int32_t hSyncEnd = 0;
    int32_t hTotal = 0;
    int32_t vActive = 0;
    int32_t vSyncStart = 0;
    int32_t vSyncEnd = 0;
    int32_t vTotal = 0;
    float pixelClockMHz = 0.0f;
    float hFreqKHz = 0.0f;
    float requestedRate = 0.0f; // Hz
    float actualRate = 0.0f; // Hz
    int32_t reducedBlanking = 0;
    int32_t interlaced = 0;
};

// The cell granularity the builder passes (0 would mean 8 pixels).
constexpr int32_t edidCvtCellGranularity = 2;

// CVT in single precision, with two departures from VESA that the unit's EDIDs have always had:
// the pixel clock is rounded down to 0.01 MHz (not 0.25 MHz), and the normal blanking keeps at
// least 3 lines of vertical back porch. A size of 0 or a rate that is not above 0 gives an
// all-zero result.
CvtTiming cvtTiming(int32_t width, int32_t height, bool interlaced, bool reducedBlanking, bool margins,
                    int32_t cellGranularity, float rate);

// Changes the totals of c, generated for the timing, so that its pixel rate becomes targetMHz;
// sync positions and porches stay. c.pixelClockMHz becomes the rate rounded to 10 kHz plus 5 kHz,
// so that truncating it to 10 kHz gives the rounded value. False, with c unchanged, when the rate
// cannot be reached at the target: the new totals would leave no back porch behind the sync
// (7680x2160 at 60 Hz fitted to 594 MHz would need a negative blanking).
bool fitPixelClock(uint32_t targetMHz, const EdidTiming &timing, CvtTiming &c);
// Its vertical step: the vertical blanking that reaches the target with c's horizontal total,
// taken when it is above 20 lines.
void fitVerticalBlank(uint32_t targetMHz, const EdidTiming &timing, CvtTiming &c);
