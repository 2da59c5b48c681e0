#include "hardware/TestPattern.h"

#include "vortan_core/Log.h"

namespace Nerin {

namespace {

constexpr unsigned patternModeRegister = 0;
constexpr unsigned patternSizeRegister = 1;
constexpr unsigned patternStepsRegister = 2;
constexpr unsigned patternParameterRegister = 5; // and 6
constexpr unsigned patternEnableRegister = 7;
constexpr uint32_t patternEnabled = 3;

uint32_t patternPair12(uint16_t first, uint16_t second)
{
    return uint32_t(first & 0xFFF) << 12 | (second & 0xFFF);
}

uint16_t patternWiden(uint32_t component)
{
    component &= 0xFF;
    return uint16_t(component << 4 | component >> 4);
}

} // namespace

std::optional<std::pair<uint32_t, uint32_t>> bandRegisters(bool vertical, uint16_t width, uint16_t height)
{
    const uint32_t size = vertical ? height : width;
    if (size == 0)
        return std::nullopt;
    return std::make_pair(uint32_t(vertical), (0x10000u / size) << 16);
}

std::optional<std::pair<uint32_t, uint32_t>> rampRegisters(uint16_t width, uint16_t height)
{
    // Below 2 pixels the ramp's second segment, (7 w >> 3) - d, is empty.
    if (width < 2 || height == 0)
        return std::nullopt;
    const uint32_t w = width;
    const uint32_t first = (0x1C0000u / w) << 16 | ((0x60000u / height) & 0xFFFF);
    const uint32_t d = w * 3 / 28 + w / 8;
    return std::make_pair(first, d + ((0x10000u / ((7 * w >> 3) - d)) << 16));
}

std::pair<uint32_t, uint32_t> testPatternColour(uint32_t argb)
{
    return {patternPair12(patternWiden(argb >> 16), patternWiden(argb >> 8)), patternWiden(argb)};
}

void TestPattern::setMode(uint32_t mode) const
{
    writeRegister(patternModeRegister, mode | (readRegister(patternModeRegister) & ~0xFu));
}

bool TestPattern::setSteps(uint32_t dx, uint32_t dy) const
{
    if (dx > 1 || dy > 1) {
        logMessage(LogPriorities::Warning, "Test pattern dx (%d) and/or dy (%d) value(s) invalid\n", int(dx), int(dy));
        return false;
    }
    return writeRegister(patternStepsRegister, dx << 16 | dy);
}

void TestPattern::writeColour(unsigned first, unsigned second, std::pair<uint32_t, uint32_t> words) const
{
    writeRegister(first, words.first);
    writeRegister(second, words.second);
}

void TestPattern::setColourA(uint32_t argb) const
{
    writeColour(4, 10, testPatternColour(argb));
}

void TestPattern::setColourB(uint32_t argb) const
{
    writeColour(3, 9, testPatternColour(argb));
}

void TestPattern::setColourA12(uint16_t red, uint16_t green, uint16_t blue) const
{
    writeColour(4, 10, {patternPair12(red, green), blue & 0xFFFu});
}

void TestPattern::setColourB12(uint16_t red, uint16_t green, uint16_t blue) const
{
    writeColour(3, 9, {patternPair12(red, green), blue & 0xFFFu});
}

bool TestPattern::setRamp(uint16_t width, uint16_t height) const
{
    const auto words = rampRegisters(width, height);
    if (!words) {
        debugPrintf("Test pattern: ramp of %ux%u refused\n", unsigned(width), unsigned(height));
        return false;
    }
    writeRegister(patternParameterRegister, words->first);
    writeRegister(patternParameterRegister + 1, words->second);
    return true;
}

bool TestPattern::setBands(bool vertical, uint16_t width, uint16_t height) const
{
    const auto words = bandRegisters(vertical, width, height);
    if (!words) {
        debugPrintf("Test pattern: bands of %ux%u refused\n", unsigned(width), unsigned(height));
        return false;
    }
    // The band width first, then the direction that uses it.
    writeRegister(patternParameterRegister + 1, words->second);
    writeRegister(patternParameterRegister, words->first);
    return true;
}

void TestPattern::enable(uint16_t width, uint16_t height) const
{
    writeRegister(patternSizeRegister, uint32_t(width) << 16 | height);
    writeRegister(patternEnableRegister, patternEnabled);
}

} // namespace Nerin
