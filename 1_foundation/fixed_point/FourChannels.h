#pragma once
// The four-channel vectors of the spectral-light mixing: red, green and blue (channels 0 to 2) and
// the fourth emitter (channel 3, shown to users as "Fourth"), and the comparisons its stages use.

#include "fixed_point/FixedPoint.h"

#include <array>

using FourChannels = std::array<FixedPoint, 4>;

// The larger of two numbers by value; the later one on equal values.
inline const FixedPoint &largerOf(const FixedPoint &earlier, const FixedPoint &later)
{
    return earlier.value > later.value ? earlier : later;
}

// The smaller of two numbers by value; the later one on equal values.
inline const FixedPoint &smallerOf(const FixedPoint &earlier, const FixedPoint &later)
{
    return earlier.value < later.value ? earlier : later;
}
