#pragma once
// The tone curves of a colour preset: a master curve and one per channel, each a list of control
// points (input level x, output level y, both on the scale 0.0 to 1.0) that the curve corrector
// runs through a natural cubic spline. Points are kept exactly as given: no sorting, no clamping.
// A plain value; its holder frames it in a block of its code (204).

#include "vortan_core/SplinePoint.h"

#include <array>
#include <cstdint>
#include <vector>

class InStream;
class OutStream;

using CurveControlPoint = SplinePoint;

struct ColourCurves
{
    static constexpr uint32_t staticTypeId() { return 204; }
    uint32_t typeId() const { return staticTypeId(); }

    enum class Curve { Master = 0, Red = 1, Green = 2, Blue = 3 };
    static constexpr int CurveCount = 4;

    ColourCurves() { reset(); }

    // Every curve exactly (0, 0), (1, 1); the stage off.
    void reset();

    // The points of the curve; any value other than the four curves gives an empty list.
    const std::vector<CurveControlPoint> &controlPoints(Curve curve) const;
    // Replaces the curve's points; any value other than the four curves changes nothing.
    void setControlPoints(Curve curve, const std::vector<CurveControlPoint> &points);

    // The flags and every point compared exactly (a NaN never compares equal).
    bool operator==(const ColourCurves &other) const { return enabled == other.enabled && curves == other.curves; }
    bool operator!=(const ColourCurves &other) const { return !(*this == other); }

    bool enabled = false;
    std::array<std::vector<CurveControlPoint>, CurveCount> curves;
};

// bool enabled; per curve in order a vector block (tag 6) of a uint32 count and double x, y pairs.
InStream &operator>>(InStream &in, ColourCurves &curves);
OutStream &operator<<(OutStream &out, const ColourCurves &curves);
