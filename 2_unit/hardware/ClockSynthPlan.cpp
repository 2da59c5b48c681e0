/*
 * Searches for divider settings that make a clock synthesiser reproduce its input frequency, then
 * packs them into register entries. clockSynthPlan first collects output dividers that put the
 * oscillator between 4.85 and 5.67 GHz, then looks for a feedback and input divider pair for them,
 * and finally picks a loop bandwidth. clockSynthProgram expects such a successful plan, because it
 * subtracts fixed offsets from the dividers without checking them.
 */
#include "hardware/ClockSynthPlan.h"

#include <cmath>
#include <vector>

namespace Hardware {

namespace {

// One candidate for the output side, with n = n1 x nc and the oscillator frequency that it leads
// to.
struct OutputDivider
{
    uint32_t n;
    uint32_t n1;
    uint32_t nc;
    double vcoHz;
};

// The order is a preference: the searches take the first fit, so larger high-speed dividers win.
constexpr uint32_t highSpeedDividers[] = {11, 10, 9, 8, 7, 6, 5, 4};

} // namespace

double clockSynthBandwidth(double vcoHz, uint32_t n2, uint32_t select)
{
    // Each step of the select doubles u, which roughly halves the bandwidth.
    const double u = std::pow(2.0, double(select));
    const double phaseDetectorHz = vcoHz / n2;
    return phaseDetectorHz / (16.84 * u) / std::sqrt(1.0 - 1.0 / (3.35 * u)) / std::sqrt(1.0 - 4276.0 / (n2 * u)) *
        13.778 * std::pow(vcoHz / 1e9, -1.5);
}

std::optional<ClockSynthPlan> clockSynthPlan(float frequencyMHz)
{
    // Written as a negated comparison so that NaN is refused as well.
    if (!(frequencyMHz > 0.0f) || frequencyMHz > 710.0f)
        return std::nullopt;
    const double hz = double(frequencyMHz) * 1000000.0;

    std::vector<OutputDivider> outputs;
    // At 148.5 MHz the quotients 32.7 and 38.2 allow n from 33 to 38. The first n that splits into
    // permitted dividers is 36 = 9 x 4, giving an oscillator at 5346 MHz.
    const auto firstN = uint32_t(std::ceil(4.85e9 / hz));
    const auto lastN = uint32_t(std::floor(5.67e9 / hz));
    for (uint32_t n = firstN; n <= lastN && outputs.size() < 8; ++n) {
        for (uint32_t n1 : highSpeedDividers) {
            if (n % n1 != 0)
                continue;
            const uint32_t nc = n / n1;
            // The low-speed divider must be even, or 1 together with a high-speed divider of 8 or
            // 10.
            if ((nc == 1 && n1 != 8 && n1 != 10) || (nc % 2 == 0 && nc <= 0x100000)) {
                outputs.push_back({n, n1, nc, double(n1) * nc * hz});
                if (outputs.size() == 8)
                    break;
            }
        }
    }

    for (const OutputDivider &output : outputs) {
        // These bounds keep hz / n31, the phase detector frequency, between 2 kHz and 2 MHz. At
        // 148.5 MHz the search starts at 75.
        const auto firstN31 = uint32_t(std::ceil(hz / 2000000.0));
        const auto lastN31 = uint32_t(std::floor(hz / 2000.0));
        for (uint32_t n31 = firstN31; n31 <= lastN31 && n31 <= 0x80000; ++n31) {
            // Feeding n back into N2 makes the output equal the input. With n = 36 and n31 = 75,
            // N2 is 2700, which splits into 10 x 270.
            const uint64_t n2 = uint64_t(output.n) * n31;
            for (uint32_t n2hs : highSpeedDividers) {
                if (n2 % n2hs != 0)
                    continue;
                const uint64_t n2ls = n2 / n2hs;
                if (n2ls > 0x100000 || n2ls % 2 != 0)
                    continue;

                // The first divider set found decides; only its bandwidth selects are tried.
                uint32_t first = 4;
                // Selects 4 to 10 are for an N2 of up to 5000; larger values shift the range down.
                uint32_t last = 10;
                if (n2 > 1280000)
                    first = 1, last = 1;
                else if (n2 > 640000)
                    first = 1, last = 2;
                else if (n2 > 320000)
                    first = 1, last = 3;
                else if (n2 > 160000)
                    first = 1, last = 4;
                else if (n2 > 80000)
                    first = 1, last = 5;
                else if (n2 > 40000)
                    first = 1, last = 6;
                else if (n2 > 20000)
                    first = 1, last = 7;
                else if (n2 > 10000)
                    first = 2, last = 8;
                else if (n2 > 5000)
                    first = 3, last = 9;
                ClockSynthPlan plan;
                for (uint32_t select = first; select <= last; ++select) {
                    const double bandwidth = clockSynthBandwidth(output.vcoHz, uint32_t(n2), select);
                    // NaN from a negative root fails both comparisons.
                    if (bandwidth >= 60.0 && bandwidth <= 8400.0) {
                        // Later matches overwrite earlier ones, so the highest select in range
                        // wins, and with it the narrowest bandwidth. For N2 = 2700 at 5346 MHz
                        // that is select 10, with about 128.
                        plan.bandwidthSelect = select;
                        plan.bandwidth = bandwidth;
                    }
                }
                // The tried selects start at 1 or above, so 0 still means that none was in range.
                if (plan.bandwidthSelect == 0)
                    return std::nullopt;
                plan.n = output.n;
                plan.n1 = output.n1;
                plan.nc = output.nc;
                plan.n2hs = n2hs;
                plan.n2ls = uint32_t(n2ls);
                plan.n31 = n31;
                plan.vcoHz = output.vcoHz;
                return plan;
            }
        }
    }
    return std::nullopt;
}

std::array<ClockSynthEntry, ClockSynthEntries> clockSynthProgram(const ClockSynthPlan &plan)
{
    // The registers hold these dividers minus 1 and the high-speed ones minus 4, in the top three
    // bits. An n2ls of 270 is sent as 0x10D across 0x28 to 0x2A, and an n1 of 9 as 0xA0.
    const uint32_t nc = plan.nc - 1;
    const uint32_t n2ls = plan.n2ls - 1;
    const uint32_t n31 = plan.n31 - 1;
    const auto byte = [](uint32_t value) { return uint8_t(value & 0xFF); };
    return {{
        {0x00, 0x00, 0x62},
        {0x01, 0x04, 0x0F},
        {0x02, byte(plan.bandwidthSelect << 4), 0xF0},
        {0x03, 0x10, 0xF0},
        {0x04, 0x12, 0xDF},
        {0x05, 0xC0, 0xC0},
        {0x06, 0x3F, 0x7F},
        {0x07, 0x02, 0x07},
        {0x08, 0x00, 0xF0},
        {0x09, 0xC0, 0xF8},
        {0x0A, 0x00, 0x0C},
        {0x0B, 0x02, 0x03},
        {0x10, 0x00, 0xFF},
        {0x11, 0x80, 0xFF},
        {0x12, 0x00, 0xFF},
        {0x13, 0x2C, 0xFF},
        {0x14, 0x05, 0x0F},
        {0x15, 0x00, 0x83},
        {0x16, 0x0F, 0x0F},
        {0x17, 0x02, 0x07},
        {0x18, 0x06, 0x07},
        {0x19, byte((plan.n1 - 4) << 5), 0xE0},
        {0x1F, byte((nc >> 16) & 0x0F), 0x0F},
        {0x20, byte(nc >> 8), 0xFF},
        {0x21, byte(nc), 0xFF},
        {0x22, byte((nc >> 16) & 0x0F), 0x0F},
        {0x23, byte(nc >> 8), 0xFF},
        {0x24, byte(nc), 0xFF},
        {0x28, byte((plan.n2hs - 4) << 5 | (n2ls >> 16)), 0xEF},
        {0x29, byte(n2ls >> 8), 0xFF},
        {0x2A, byte(n2ls), 0xFF},
        {0x2B, byte((n31 >> 16) & 0x07), 0x07},
        {0x2C, byte(n31 >> 8), 0xFF},
        {0x2D, byte(n31), 0xFF},
        {0x2E, 0x00, 0x07},
        {0x2F, 0x00, 0xFF},
        {0x30, 0x00, 0xFF},
        {0x37, 0x00, 0x3F},
        {0x8A, 0x01, 0x03},
        {0x8B, 0x10, 0x33},
        {0x8E, 0x00, 0xFF},
        {0x8F, 0x00, 0xFF},
        {0x88, 0x40, 0xC0},
    }};
}

} // namespace Hardware
