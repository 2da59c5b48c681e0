#include "zentavo_objects/FrameRate.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <cmath>

namespace {

constexpr double MaximumPixels = 9000000.0;
constexpr double FullRate = 60.0;

} // namespace

QString FrameRate::toString() const
{
    const double real = actualRate();
    return QString::number(real, 'g', real >= 100.0 ? 6 : 5) + QStringLiteral("Hz");
}

int64_t FrameRate::pixelCapacity(bool ultraLowLatency) const
{
    double share = FullRate / actualRate();
    if (ultraLowLatency)
        share *= 0.5;
    // Also catches a rate of 0 (share is infinite) and NaN rates (the comparison fails, floor of NaN
    // would be undefined as an integer).
    if (!(share <= 1.0))
        return int64_t(MaximumPixels);
    return int64_t(std::floor(share * MaximumPixels));
}

std::vector<FrameRate> standardFrameRatesUpTo(double limitHz)
{
    // The table is sorted by real rate, so the walk stops at the first rate above the limit (a NaN
    // limit lets none through).
    std::vector<FrameRate> rates;
    for (const FrameRate &rate : standardFrameRates) {
        if (!(rate.actualRate() <= limitHz))
            break;
        rates.push_back(rate);
    }
    return rates;
}

InStream &operator>>(InStream &in, FrameRate &frameRate)
{
    return in >> frameRate.rate >> frameRate.fractional;
}

OutStream &operator<<(OutStream &out, const FrameRate &frameRate)
{
    return out << frameRate.rate << frameRate.fractional;
}
