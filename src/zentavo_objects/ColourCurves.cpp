/*
 * Holds the control points of the colour curves with an enabled flag, and streams both. A Curve
 * value outside the range reads as an empty list and is ignored when set, so neither accessor
 * indexes past the array. The order and number of the points are not checked here.
 */
#include "zentavo_objects/ColourCurves.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

namespace {

// An x and a y of eight bytes each.
constexpr uint64_t PointBytes = 16;

bool isCurve(ColourCurves::Curve curve)
{
    const int index = int(curve);
    return index >= 0 && index < ColourCurves::CurveCount;
}

} // namespace

void ColourCurves::reset()
{
    enabled = false;
    // The straight line, which maps 0.25 to 0.25. ColourCurveCorrector recognises exactly these
    // two points as the identity.
    for (std::vector<CurveControlPoint> &points : curves)
        points = {{0.0, 0.0}, {1.0, 1.0}};
}

const std::vector<CurveControlPoint> &ColourCurves::controlPoints(Curve curve) const
{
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
    // The number of curves is not stored, so reader and writer must walk the same array in the
    // same order. A read that throws leaves the earlier curves already replaced.
    for (std::vector<CurveControlPoint> &points : curves.curves) {
        points.clear();
        in.beginType(Archive::TypeCode::Vector);
        quint32 count = 0;
        in >> count;
        in.checkCount(count, PointBytes);
        // Grown point by point, so that a count the stream cannot back fails on its missing data
        // instead of sizing the list up front.
        for (quint32 i = 0; i < count; ++i) {
            CurveControlPoint point;
            in >> point.x >> point.y;
            points.push_back(point);
        }
        in.endType(Archive::TypeCode::Vector);
    }
    return in;
}

OutStream &operator<<(OutStream &out, const ColourCurves &curves)
{
    out << curves.enabled;
    for (const std::vector<CurveControlPoint> &points : curves.curves) {
        out.beginType(Archive::TypeCode::Vector, true);
        out << quint32(points.size());
        for (const CurveControlPoint &point : points)
            out << point.x << point.y;
        out.endType(Archive::TypeCode::Vector);
    }
    return out;
}
