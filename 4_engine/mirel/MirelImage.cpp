/*
 * Writes the starting state of an image buffer: size bytes, black palette and zeroed pixels.
 */
#include "mirel/MirelImage.h"

#include <cstring>

void MirelImage::initialise(uchar *image)
{
    image[0] = uchar(Width & 0xFF);
    image[1] = uchar(Width >> 8);
    image[2] = uchar(Height & 0xFF);
    image[3] = uchar(Height >> 8);
    std::memset(image + PaletteOffset, 0, Bytes - PaletteOffset);
}
