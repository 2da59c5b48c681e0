#pragma once
// The frequency plan of the HDMI transmitter's clock synthesiser (output frequency = input
// frequency = the measured receiver clock) and the 43-entry register programme that carries it.
// Pure functions.

#include <array>
#include <cstdint>
#include <optional>

namespace Hardware {

struct ClockSynthPlan
{
    uint32_t n = 0; // N1 x NC
    uint32_t n1 = 0; // high-speed output divider, 4 to 11
    uint32_t nc = 0; // low-speed output divider
    uint32_t n2hs = 0;
    uint32_t n2ls = 0;
    uint32_t n31 = 0; // input divider
    uint32_t bandwidthSelect = 0;
    double vcoHz = 0;
    double bandwidth = 0; // of the chosen select
};

struct ClockSynthEntry
{
    uint8_t reg;
    uint8_t value;
    uint8_t mask; // 0 skip, 0xFF write, other: read-modify-write of the mask's bits
};

constexpr int ClockSynthEntries = 43;

// None for a frequency of 0 or less, above 710 MHz, or one without dividers or a loop bandwidth
// in range.
std::optional<ClockSynthPlan> clockSynthPlan(float frequencyMHz);
// The loop bandwidth of a select for the plan's N2 and VCO (a negative root gives NaN).
double clockSynthBandwidth(double vcoHz, uint32_t n2, uint32_t select);
// The programme in the order it is written; register 0x88 (the calibration start) last.
std::array<ClockSynthEntry, ClockSynthEntries> clockSynthProgram(const ClockSynthPlan &plan);

} // namespace Hardware
