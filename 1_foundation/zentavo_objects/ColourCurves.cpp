/*
 * Resets, looks up and streams the four control point lists. Both stream operators put the flag
 * first and then walk the curves in array order, so a change to one needs the same change in the
 * other. Point values pass through unchecked.
 */
#include "zentavo_objects/ColourCurves.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

namespace {

constexpr uint64_t PointBytes = Archive::minimumBytes<double, double>();

bool isCurve(ColourCurves::Curve curve)
{
    const int index = int(curve);
    // An enum class can hold any int by a cast, so the index is tested before it reaches the
    // array: 3 passes, 4 and -1 do not.
    return index >= 0 && index < ColourCurves::CurveCount;
}

} // namespace

void ColourCurves::reset()
{
    enabled = false;
    for (std::vector<CurveControlPoint> &points : curves)
        points = {{0.0, 0.0}, {1.0, 1.0}};
}

const std::vector<CurveControlPoint> &ColourCurves::controlPoints(Curve curve) const
{
    // Static, so that the reference returned for an unknown curve outlives the call.
    static const std::vector<CurveControlPoint> none;
    return isCurve(curve) ? curves[size_t(curve)] : none;
}

void ColourCurves::setControlPoints(Curve curve, const std::vector<CurveControlPoint> &points)
{
    if (isCurve(curve))
        curves[size_t(curve)] = points;
}

InStream &operator>>(InStream &in, ColourCurves &curves)
{
    in >> curves.enabled;
    for (std::vector<CurveControlPoint> &points : curves.curves) {
        // Without this the points read would follow those already held, such as the constructor's
        // two.
        points.clear();
        // Grown point by point rather than sized up front on the stream's word.
        Archive::readCountedBlock(in, Archive::TypeCode::Vector, PointBytes, [&] {
            CurveControlPoint point;
            in >> point.x >> point.y;
            points.push_back(point);
        });
    }
    return in;
}

OutStream &operator<<(OutStream &out, const ColourCurves &curves)
{
    out << curves.enabled;
    for (const std::vector<CurveControlPoint> &points : curves.curves) {
        Archive::writeCountedBlock(out, Archive::TypeCode::Vector, points,
                                   [&](const CurveControlPoint &point) { out << point.x << point.y; });
    }
    return out;
}
