/*
 * Moves six bit fields per pixel between two layouts. One table drives both directions, so a
 * changed row stays consistent for the way there and back.
 */
#include "zentavo_objects/SnapshotPixels.h"

namespace {

struct BitField
{
    int width;
    int rgb30Bit;
    int fpgaBit;
};

constexpr BitField fields[] = {
    {2, 20, 28}, // red, low 2 bits
    {8, 22, 16}, // red, high 8 bits
    {2, 10, 26}, // green, low 2 bits
    {8, 12, 8}, // green, high 8 bits
    {2, 0, 24}, // blue, low 2 bits
    {8, 2, 0}, // blue, high 8 bits
};

constexpr uint32_t mask(int width)
{
    return (uint32_t(1) << width) - 1;
}

constexpr uint32_t toRgb30(uint32_t fpga)
{
    uint32_t rgb30 = 0;
    // Red 513 arrives as its low bits 1 at bit 28 and its high bits 128 at bit 16, 0x10800000. The
    // first two rows place them at bits 20 and 22, giving 0x20100000, which is 513 << 20.
    for (const BitField &field : fields)
        rgb30 |= ((fpga >> field.fpgaBit) & mask(field.width)) << field.rgb30Bit;
    return rgb30;
}

constexpr uint32_t toFpga(uint32_t rgb30)
{
    uint32_t fpga = 0;
    for (const BitField &field : fields)
        fpga |= ((rgb30 >> field.rgb30Bit) & mask(field.width)) << field.fpgaBit;
    return fpga;
}

} // namespace

void fpgaPixelToRgb30(uint32_t *pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        pixels[i] = toRgb30(pixels[i]);
}

void rgb30ToFpgaPixel(uint32_t *pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        pixels[i] = toFpga(pixels[i]);
}
