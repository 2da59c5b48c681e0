#pragma once
// A video frame rate: a nominal rate in frames per second and whether the real rate is the
// fractional one (nominal × 1000 / 1001, as 59.94 for 60). Known to the Qt meta-type system as
// "FrameRate". On a stream it is its two fields (double rate, bool fractional) with no block of
// its own.
//
// standardFrameRates is the constant table of the 32 rates the unit offers, in ascending real rate
// (a fractional rate directly before the integer rate of the same nominal value).

#include <QMetaType>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class InStream;
class OutStream;

struct FrameRate
{
    // The fractional factor as this literal, not a division by 1.001: the two differ in the last
    // digit for some rates (60 Hz fractional), and every budget and text is computed with this one.
    static constexpr double FractionalFactor = 0.999000999000999;

    FrameRate() = default;
    constexpr FrameRate(double rate, bool fractional) : rate(rate), fractional(fractional) { }

    double rate = 60.0;
    bool fractional = false;

    // Exact comparison: a rate that is not in the table matches no entry of it.
    bool operator==(const FrameRate &other) const { return rate == other.rate && fractional == other.fractional; }
    bool operator!=(const FrameRate &other) const { return !(*this == other); }
    // Orders by the real rate.
    bool operator<(const FrameRate &other) const { return actualRate() < other.actualRate(); }

    // The real rate in Hz.
    constexpr double actualRate() const { return fractional ? rate * FractionalFactor : rate; }

    // The untranslated text of the real rate: 6 significant digits from 100 Hz up, 5 below, in the
    // shortest form, then "Hz" ("23.976Hz", "100Hz", "143.856Hz").
    QString toString() const;

    // How many canvas pixels the processing pipeline carries at this rate: 9,000,000 at 60 Hz and
    // below, falling in inverse proportion above 60 Hz; ultra low latency halves it.
    int64_t pixelCapacity(bool ultraLowLatency) const;
};

Q_DECLARE_METATYPE(FrameRate)

constexpr int StandardFrameRateCount = 32;

inline constexpr std::array<FrameRate, StandardFrameRateCount> standardFrameRates{{
    {24, true},   {24, false},  {25, false},  {30, true},   {30, false},  {48, true},  {48, false},  {50, false},
    {60, true},   {60, false},  {72, true},   {72, false},  {75, false},  {90, false}, {96, true},   {96, false},
    {100, false}, {120, true},  {120, false}, {144, true},  {144, false}, {150, true}, {150, false}, {175, false},
    {180, true},  {180, false}, {192, true},  {192, false}, {200, false}, {240, true}, {240, false}, {250, false},
}};

// The leading entries of standardFrameRates whose real rate is at most limitHz, in table order.
std::vector<FrameRate> standardFrameRatesUpTo(double limitHz);

InStream &operator>>(InStream &in, FrameRate &frameRate);
OutStream &operator<<(OutStream &out, const FrameRate &frameRate);
