#pragma once
// A colour of three single-precision channels, red, green and blue, nominally 0.0 to 1.0. It has
// no block of its own: wherever it is streamed it is three floats in that order.

struct Rgbf
{
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;

    bool operator==(const Rgbf &other) const { return red == other.red && green == other.green && blue == other.blue; }
    bool operator!=(const Rgbf &other) const { return !(*this == other); }
};
