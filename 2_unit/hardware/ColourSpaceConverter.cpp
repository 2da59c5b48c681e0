/*
 * Computes a fixed-point matrix that turns YCbCr or RGB input into full-range 12-bit RGB, and
 * loads it into the converter. The words are computed completely before the first register write,
 * so an unsupported input leaves the hardware untouched.
 */
#include "hardware/ColourSpaceConverter.h"

#include <cmath>

namespace Nerin {

namespace {

constexpr unsigned cscFirstCoefficientRegister = 4;

} // namespace

std::optional<std::array<uint32_t, 12>> colourSpaceWords(int colorimetry, bool twelveBitScale, bool rgb, bool fullRange,
                                                         int bits)
{
    double kr;
    double kb;
    if (colorimetry == 2 || colorimetry == 3) {
        kr = 0.299;
        kb = 0.114;
    } else if (colorimetry == 4) {
        kr = 0.2126;
        kb = 0.0722;
    } else if (colorimetry == 5) {
        kr = 0.2627;
        kb = 0.0593;
    } else {
        return std::nullopt;
    }
    // Beyond 16 bits the words overflow; at 1 bit full range has no chroma range (Cmid = Cmin).
    if (bits < 2 || bits > 16)
        return std::nullopt;
    const double kg = 1 - kr - kb;
    const double scale = twelveBitScale ? std::ldexp(1.0, 12 - bits) : 1;
    // A 10-bit input scaled to 12 bits has a step of 16, so limited-range black is 256 and white
    // 3760.
    const double unit = std::ldexp(1.0, bits - 8) * scale; // one 8-bit code step
    const double yLow = fullRange ? 0 : 16 * unit;
    const double yHigh = fullRange ? (std::ldexp(1.0, bits) - 1) * scale : 235 * unit;
    const double cMin = fullRange ? scale : 16 * unit;
    const double cMid = 128 * unit;
    // Stretches the luma or RGB range to 0 to 4095; for 256 to 3760 the gain is about 1.1687.
    const double g = 4095 / (yHigh - yLow);
    const double h = cMid - cMin;

    std::array<double, 9> m{};
    std::array<double, 3> summands{};
    if (rgb) {
        m = {g, 0, 0, 0, g, 0, 0, 0, g};
        summands.fill(-yLow * g);
    } else {
        m = {(1 - kb) * 4095 / h, 0, g, -kb * (1 - kb) * 4095 / (kg * h), -kr * (1 - kr) * 4095 / (kg * h), g, 0,
             (1 - kr) * 4095 / h, g};
        // Each summand cancels what its row yields for black with neutral chroma, so black comes
        // out as 0.
        for (int row = 0; row < 3; ++row)
            summands[row] = -(m[3 * row] * cMid + m[3 * row + 1] * cMid + m[3 * row + 2] * yLow);
    }

    const double wordScale = (twelveBitScale ? 1 : 0.25) * 65536;
    std::array<uint32_t, 12> words{};
    for (int i = 0; i < 9; ++i)
        words[i] = uint32_t(int32_t(std::floor(m[i] * wordScale)));
    for (int i = 0; i < 3; ++i)
        words[9 + i] = uint32_t(int32_t(std::floor(summands[i] * wordScale)));
    return words;
}

bool ColourSpaceConverter::configure(int colorimetry, bool twelveBitScale, bool rgb, bool fullRange, int bits) const
{
    const auto words = colourSpaceWords(colorimetry, twelveBitScale, rgb, fullRange, bits);
    if (!words)
        return false;
    for (unsigned i = 0; i < words->size(); ++i)
        writeRegister(cscFirstCoefficientRegister + i, (*words)[i]);
    // The commit comes last, so the converter takes a complete set.
    writeRegister(CommitRegister, 1);
    return true;
}

} // namespace Nerin
