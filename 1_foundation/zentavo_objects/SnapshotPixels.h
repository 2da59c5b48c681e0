#pragma once
// Conversion in place between the FPGA's 30-bit snapshot pixel layout and Qt's RGB30 layout
// (QImage::Format_RGB30: red in bits 20-29, green in 10-19, blue in 0-9; bits 30-31 zero).
//
// The FPGA keeps the high 8 bits of each component in bits 16-23 (red), 8-15 (green) and 0-7
// (blue), and the low 2 bits in bits 28-29 (red), 26-27 (green) and 24-25 (blue). Bits outside the
// six fields are dropped. Any thread may call these on pixels it owns.

#include <cstddef>
#include <cstdint>

// The video engine runs it on a captured snapshot before wrapping the pixels in a QImage.
void fpgaPixelToRgb30(uint32_t *pixels, size_t count);
// The inverse; the panel processor runs it before it sends an RGB30 image to the FPGA.
void rgb30ToFpgaPixel(uint32_t *pixels, size_t count);
