#pragma once
// A video frame rate: a nominal rate in frames per second and whether the real rate is the
// fractional one (nominal × 1000 / 1001, as 59.94 for 60). On a stream it is its two fields
// (double rate, bool fractional) with no block of its own.

#include <cstdint>

class InStream;
class OutStream;

struct FrameRate
{
    FrameRate() = default;
    constexpr FrameRate(double rate, bool fractional) : rate(rate), fractional(fractional) { }

    double rate = 60.0;
    bool fractional = false;

    bool operator==(const FrameRate &other) const { return rate == other.rate && fractional == other.fractional; }
    bool operator!=(const FrameRate &other) const { return !(*this == other); }

    // How many canvas pixels the processing pipeline carries at this rate: 9,000,000 at 60 Hz and
    // below, falling in inverse proportion above 60 Hz; ultra low latency halves it.
    int64_t pixelCapacity(bool ultraLowLatency) const;
};

InStream &operator>>(InStream &in, FrameRate &frameRate);
OutStream &operator<<(OutStream &out, const FrameRate &frameRate);
