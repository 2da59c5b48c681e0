#pragma once
// A colour space converter of an input path (region 0: HDMI 0x4A340, SDI 0x4A380, 0x40 bytes
// each): registers 4 to 12 the 3 x 3 coefficients, row-major for the output planes (B, G, R) over
// the input planes (Cb, Cr, Y) of a YCbCr input or (B, G, R) of an RGB one; 13 to 15 the rows'
// summands; register 3 = 1 takes them. The output is full-range RGB on a 12-bit scale.
// Threads: the engine thread.

#include "hardware/IntelVipSuiteComponent.h"

#include <array>
#include <optional>

namespace Nerin {

// The nine coefficients then the three summands, as register words (16 fractional bits, the
// values scaled by 0.25 unless twelveBitScale). colorimetry 2 or 3 Rec. 601, 4 Rec. 709, 5
// Rec. 2020; none for another colorimetry or a depth outside 2 to 16 bits per component.
// twelveBitScale: the input's components are scaled to 12 bits (the HDMI receiver's); otherwise
// they are in their own depth.
std::optional<std::array<uint32_t, 12>> colourSpaceWords(int colorimetry, bool twelveBitScale, bool rgb, bool fullRange,
                                                         int bits);

class ColourSpaceConverter : public IntelVipSuiteComponent
{
public:
    static constexpr uint64_t HdmiOffset = 0x4A340;
    static constexpr uint64_t SdiOffset = 0x4A380;
    static constexpr uint32_t Bytes = 0x40;

    // Writes the coefficients and summands and commits; writes nothing when colourSpaceWords
    // gives none.
    bool configure(int colorimetry, bool twelveBitScale, bool rgb, bool fullRange, int bits) const;
};

} // namespace Nerin
