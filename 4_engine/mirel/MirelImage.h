#pragma once
// The byte layout of the 8-bit adjustment image that the FPGA shows on the panels in Mirel mode.
// One contiguous buffer, little-endian fields:
//   0   u16 width (4246)      2 u16 height (2260)     4 .. 31 reserved, never written
//   32  256 palette entries of 4 bytes: blue, green, red, 0 (0x00RRGGBB read as a u32)
//   1056 width x height pixels, one palette index each, rows top to bottom without padding
// 1056 + 4246 x 2260 = 9,597,016 bytes; the first four bytes are 96 10 D4 08. The panel processor
// allocates the buffer (a DMA buffer of the FPGA board) and writes the header.

#include <QtGlobal>

struct MirelImage
{
    static constexpr quint32 Width = 4246;
    static constexpr quint32 Height = 2260;
    static constexpr quint32 PaletteOffset = 32;
    static constexpr quint32 PaletteEntries = 256;
    static constexpr quint32 PixelOffset = 1056;
    static constexpr quint32 Bytes = PixelOffset + Width * Height;

    static quint32 width(const uchar *image) { return quint32(image[0]) | quint32(image[1]) << 8; }
    static quint32 height(const uchar *image) { return quint32(image[2]) | quint32(image[3]) << 8; }
    static uchar *pixels(uchar *image) { return image + PixelOffset; }
    static const uchar *pixels(const uchar *image) { return image + PixelOffset; }
    // Entry index as 0x00RRGGBB.
    static quint32 paletteEntry(const uchar *image, quint32 index)
    {
        const uchar *entry = image + PaletteOffset + 4 * index;
        return quint32(entry[2]) << 16 | quint32(entry[1]) << 8 | entry[0];
    }
    static void setPaletteEntry(uchar *image, quint32 index, quint8 red, quint8 green, quint8 blue)
    {
        uchar *entry = image + PaletteOffset + 4 * index;
        entry[0] = blue;
        entry[1] = green;
        entry[2] = red;
    }
    // What the panel processor writes at allocation: width and height, a black palette and
    // zero pixels; bytes 4 to 31 stay as they are.
    static void initialise(uchar *image);
};
