#include "zentavo_objects/FrameRate.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <cmath>

namespace {

constexpr double MaximumPixels = 9000000.0;
constexpr double FullRate = 60.0;
// 1000 / 1001 as the pipeline's budget has always computed it; dividing by 1.001 instead gives a
// different last digit for some rates (144 Hz fractional).
constexpr double FractionalFactor = 0.999000999000999;

} // namespace

int64_t FrameRate::pixelCapacity(bool ultraLowLatency) const
{
    const double realRate = fractional ? rate * FractionalFactor : rate;
    double share = FullRate / realRate;
    if (ultraLowLatency)
        share *= 0.5;
    // Also catches a rate of 0 (share is infinite) and NaN rates (the comparison fails, floor of NaN
    // would be undefined as an integer).
    if (!(share <= 1.0))
        return int64_t(MaximumPixels);
    return int64_t(std::floor(share * MaximumPixels));
}

InStream &operator>>(InStream &in, FrameRate &frameRate)
{
    return in >> frameRate.rate >> frameRate.fractional;
}

OutStream &operator<<(OutStream &out, const FrameRate &frameRate)
{
    return out << frameRate.rate << frameRate.fractional;
}
