#pragma once
// The timing coordinator (region 0, 0x4C000, 0x100 bytes): frame timing and genlock of the output
// against one of four sources (0 internal generator, 1 HDMI, 2 SDI, 3 reference input). Per
// source s: register 4s reads presence (bit 0) and lock state (bits 1-2, 2 = locked) and takes the
// expected period in ticks of the 150 MHz clock; 4s + 1 the frame rate x multiplier (16.16);
// 4s + 2 the frame period in ns / multiplier; 4s + 3 reads the measured period (0 none).
// Register 32 the selected source, 34 the measured output rate (16.16). The output's frame
// phases are two tables of ten entries (registers 36 to 45 and 47 to 56), rewritten as a whole
// while register 58 is 1 so that the block never uses a half-written table.
// Threads: the engine thread.

#include "hardware/VideoComponent.h"

#include <array>
#include <cstdint>

namespace Nerin {

struct TimingPhases
{
    static constexpr unsigned Entries = 10;
    std::array<uint32_t, Entries> a{};
    std::array<uint32_t, Entries> b{}; // the second half-frame in split-frame mode, else 0
    uint32_t halfPeriod = 0; // register 46
    uint32_t multiplierLess1 = 0; // register 57
    bool operator==(const TimingPhases &other) const
    {
        return a == other.a && b == other.b && halfPeriod == other.halfPeriod &&
            multiplierLess1 == other.multiplierLess1;
    }
};

// The phase tables of period ticks for multiplier output frames per source frame (at least 1),
// shifted by phase (in frames); split adds the half-frame offset and the B table.
TimingPhases timingPhases(uint32_t period, uint32_t multiplier, bool split, double phase);

class TimingCoordinator : public VideoComponent
{
public:
    static constexpr uint64_t Offset = 0x4C000;
    static constexpr uint32_t Bytes = 0x100;
    enum Source : unsigned { Internal = 0, Hdmi = 1, Sdi = 2, Reference = 3 };

    void writeSourcePeriod(unsigned source, uint32_t ticks) const { writeRegister(4 * source, ticks); }
    void writeSourceRate(unsigned source, uint32_t value) const { writeRegister(4 * source + 1, value); }
    void writeSourceNanoseconds(unsigned source, uint32_t value) const { writeRegister(4 * source + 2, value); }
    uint32_t measuredPeriod(unsigned source) const { return readRegister(4 * source + 3); }
    bool isSourceLocked(unsigned source) const { return ((readRegister(4 * source) >> 1) & 3) == 2; }
    bool isSourcePresent(unsigned source) const { return readRegister(4 * source) & 1; }
    void selectSource(unsigned source) const { writeRegister(32, source); }
    uint32_t selectedSource() const { return readRegister(32); }
    uint32_t measuredOutputRate() const { return readRegister(34); }

    // Rewrites both tables under register 58; a multiplier of 0 is refused and writes nothing.
    bool programPhases(uint32_t period, uint32_t multiplier, bool split, double phase) const;
};

} // namespace Nerin
