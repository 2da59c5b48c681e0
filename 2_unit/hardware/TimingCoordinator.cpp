/*
 * Spreads the output frames evenly over one source period and loads the resulting start ticks into
 * the block. timingPhases is pure arithmetic and touches no register, so programPhases can finish
 * the calculation before it raises the updating register, then write both tables and the two
 * single values and lower it again.
 */
#include "hardware/TimingCoordinator.h"

#include "vortan_core/Log.h"

#include <cmath>

namespace Nerin {

namespace {

constexpr unsigned timingTableARegister = 36;
constexpr unsigned timingHalfPeriodRegister = 46;
constexpr unsigned timingTableBRegister = 47;
constexpr unsigned timingMultiplierRegister = 57;
constexpr unsigned timingUpdatingRegister = 58;

// Wraps into 0 to 1, also for negative input: -0.25 gives 0.75.
double timingFraction(double value)
{
    return value - std::floor(value);
}

// A phase as timingTicks of the period; a whole period is phase 0.
uint32_t timingTicks(uint32_t period, double phase)
{
    // Rounding can reach the period itself: 1000 ticks at phase 0.9996 round to 1000, which
    // becomes 0.
    const double value = std::round(double(period) * phase);
    return value >= double(period) ? 0 : uint32_t(value);
}

} // namespace

TimingPhases timingPhases(uint32_t period, uint32_t multiplier, bool split, double phase)
{
    TimingPhases phases;
    // Guards the division and the modulo below; the result is then all zeros.
    if (multiplier == 0)
        return phases;
    const double step = 1.0 / multiplier;
    const double offset = split ? 0.5 : 0;
    for (unsigned i = 0; i < TimingPhases::Entries; ++i) {
        // Entries past the multiplier repeat the earlier ones. With period 1000, multiplier 2, no
        // split and phase 0, table a reads 0, 500, 0, 500 and so on. A multiplier above 10 never
        // gets here, and only its first ten phases are kept.
        if (i >= multiplier) {
            phases.a[i] = phases.a[i % multiplier];
            phases.b[i] = phases.b[i % multiplier];
            continue;
        }
        const double p = timingFraction(i * step + phase + offset);
        phases.a[i] = timingTicks(period, p);
        // Half a frame away from a. Period 1000, multiplier 1, split and phase 0 give a = 500 and
        // b = 0.
        phases.b[i] = split ? timingTicks(period, timingFraction(p + 0.5)) : 0;
    }
    phases.halfPeriod = split ? period >> 1 : 0;
    phases.multiplierLess1 = multiplier - 1;
    return phases;
}

bool TimingCoordinator::programPhases(uint32_t period, uint32_t multiplier, bool split, double phase) const
{
    if (multiplier == 0) {
        debugPrintf("Timing coordinator: frame multiplier 0 refused\n");
        return false;
    }
    const TimingPhases phases = timingPhases(period, multiplier, split, phase);
    writeRegister(timingUpdatingRegister, 1);
    for (unsigned i = 0; i < TimingPhases::Entries; ++i) {
        writeRegister(timingTableARegister + i, phases.a[i]);
        writeRegister(timingTableBRegister + i, phases.b[i]);
    }
    writeRegister(timingHalfPeriodRegister, phases.halfPeriod);
    writeRegister(timingMultiplierRegister, phases.multiplierLess1);
    writeRegister(timingUpdatingRegister, 0);
    return true;
}

} // namespace Nerin
