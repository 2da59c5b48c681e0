#pragma once
// The 18-byte VESA detailed timing descriptor of one timing, and the pixel clock a timing needs,
// from the CTA-861 table for timings with a VIC and from CVT for the others. Pure functions
// (the CTA-861 table is built at the first call); any thread may call.

#include "hardware/EdidTiming.h"

#include <array>
#include <cstdint>
#include <optional>

using DetailedTimingDescriptor = std::array<uint8_t, 18>;

// Above this CVT clock the reduced blanking is used, and above the second one a timing without
// a VIC is fitted to 594 MHz.
constexpr float edidReducedBlankingAboveMHz = 120.0f;
constexpr float edidFitAboveMHz = 600.0f;
constexpr uint32_t edidFitTargetMHz = 594;

// flags: EdidBuilder's; DetailedOnly computes even a VIC timing by CVT, DoubleHeight gives CVT
// twice the height and skips the 594 MHz fit. Bytes 12-17 are 0 (no image size, no border, sync
// flags left to the caller). Nothing when the timing cannot be described: its CVT clock is 0, the
// 594 MHz fit cannot reach its rate, or a value is wider than its field (every width of 4096 and
// more, so the CTA-861 timings of VICs 98-102 and 115).
std::optional<DetailedTimingDescriptor> detailedTimingDescriptor(const EdidTiming &timing, uint32_t flags);

// The whole MHz the timing needs, twice as much when doubled; 0 when the timing cannot be
// described (see above).
uint32_t pixelClockMHz(const EdidTiming &timing, bool doubled);
