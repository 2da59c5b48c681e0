#pragma once
// The test pattern generator (region 0, 0x4A300, 0x40 bytes): register 0 bits 0-3 the mode,
// 1 width << 16 | height, 2 the steps dx << 16 | dy, 3 and 9 colour B, 4 and 10 colour A (red << 12
// | green, then blue; 12 bits each), 5 and 6 the band or ramp parameters, 7 enable (3 on, 0 off so
// that video passes), 8 the orientation (bits 0-2). Sizes are 16-bit.
//
// The band and ramp parameters divide by the sizes; a size they cannot use is refused and the
// generator left as it was. Threads: the engine thread.

#include "hardware/VideoComponent.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace Nerin {

// Registers 5 and 6 of bands across a width (vertical: down a height) of at least 1.
std::optional<std::pair<uint32_t, uint32_t>> bandRegisters(bool vertical, uint16_t width, uint16_t height);
// Registers 5 and 6 of the ramp of a width of at least 2 and a height of at least 1.
std::optional<std::pair<uint32_t, uint32_t>> rampRegisters(uint16_t width, uint16_t height);
// The register pair of an 8-bit ARGB colour, each component widened to 12 bits; alpha ignored.
std::pair<uint32_t, uint32_t> testPatternColour(uint32_t argb);

class TestPattern : public VideoComponent
{
public:
    static constexpr uint64_t Offset = 0x4A300;
    static constexpr uint32_t Bytes = 0x40;

    void setMode(uint32_t mode) const;
    // Steps above 1 are refused with a warning.
    bool setSteps(uint32_t dx, uint32_t dy) const;
    void setColourA(uint32_t argb) const;
    void setColourB(uint32_t argb) const;
    void setColourA12(uint16_t red, uint16_t green, uint16_t blue) const;
    void setColourB12(uint16_t red, uint16_t green, uint16_t blue) const;
    bool setRamp(uint16_t width, uint16_t height) const;
    bool setBands(bool vertical, uint16_t width, uint16_t height) const;
    void setOrientation(uint32_t selector) const { writeRegister(8, selector & 7); }
    void enable(uint16_t width, uint16_t height) const;
    void disable() const { writeRegister(7, 0); }

private:
    void writeColour(unsigned first, unsigned second, std::pair<uint32_t, uint32_t> words) const;
};

} // namespace Nerin
