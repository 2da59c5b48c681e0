/*
 * Supplies the stateless calculations behind the array tools: rotation, bounds, wiring choice,
 * fixture counts and repaint squares. The functions build on each other only lightly, with radians
 * under the rotations and the bounds. The counting functions clamp their results so that
 * degenerate sizes, NaN and large products still end in a usable quint32 range.
 */
#include "widgets/canvas/ArrayToolGeometry.h"

#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <QGraphicsSceneMouseEvent>
#include <QLineF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ArrayToolGeometry {

double radians(double degrees)
{
    return degrees * Pi / 180.0;
}

QPointF rotated(const QPointF &point, double degrees)
{
    const double angle = radians(degrees);
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    // With y pointing down this turns clockwise: (1, 0) by 90 degrees becomes about (0, 1).
    return QPointF(point.x() * c - point.y() * s, point.x() * s + point.y() * c);
}

QPointF rotatedAbout(const QPointF &point, const QPointF &centre, double degrees)
{
    return centre + rotated(point - centre, degrees);
}

QRectF gridBounds(const QSizeF &templateSize, double width, double height, double fixtureRotation)
{
    const double w = templateSize.width();
    const double h = templateSize.height();
    const double f = fixtureRotation;
    const double s = std::sin(radians(f));
    const double k = std::cos(radians(f));
    // The signs of sine and cosine decide which corner of a turned fixture lies furthest out,
    // hence one case per quadrant. Each size is the distance between the first and last cell
    // corners plus the turned fixture's own extent. For a 2 x 1 template in a 10 x 5 grid at 90
    // degrees, s is 1 and k is 0, giving about (-1, 0, 9, 6).
    if (f > 0 && f <= 90)
        return QRectF(-h * s, 0, width + h * s - (1 - k) * w, height + w * s - (1 - k) * h);
    if (f > 90 && f <= 180)
        return QRectF(w * k - h * s, h * k, width + h * s - (1 + k) * w, height + w * s - (1 + k) * h);
    if (f > -181 && f <= -90)
        return QRectF(w * k, h * k + w * s, width - h * s - (1 + k) * w, height - w * s - (1 + k) * h);
    return QRectF(0, w * s, width - h * s - (1 - k) * w, height - w * s - (1 - k) * h);
}

ArrayTopology firstDragTopology(const QPoint &previous, const QPoint &next, bool bothAboveOne, bool online,
                                ArrayTopology current)
{
    const int L = next.x();
    const int M = next.y();
    const int N = previous.x();
    const int O = previous.y();
    // Only single rows and columns depend on online; the two-dimensional results below are the
    // same either way.
    const auto pick = [online](int offline, int associating) { return ArrayTopology(online ? associating : offline); };
    if (L == 0 && M == 0)
        return ArrayTopology::NoTopology;
    if (M == 0)
        return L > 0 ? pick(1, 9) : pick(2, 10);
    if (L == 0)
        return M > 0 ? pick(5, 13) : pick(7, 15);
    // Once the grid had more than one row and column its order stays, so further dragging does not
    // rewire it.
    if (bothAboveOne)
        return current;
    // From (0, 2) to (1, 2) gives 13, while from (0, 2) to (1, -1) the vertical direction flips
    // and the current order is kept.
    if (N == 0 && O != 0) {
        // Growing sideways out of a column: the snake runs down (or up) the columns.
        if ((M > 0) != (O > 0))
            return current;
        if (M > 0)
            return ArrayTopology(L > 0 ? 13 : 14);
        return ArrayTopology(L > 0 ? 15 : 16);
    }
    if (O == 0 && N != 0) {
        // Growing downward (or upward) out of a row: the snake runs along the rows.
        if ((L > 0) != (N > 0))
            return current;
        if (L > 0)
            return ArrayTopology(M > 0 ? 9 : 11);
        return ArrayTopology(M > 0 ? 10 : 12);
    }
    // Reached when the previous offset was zero or diagonal, for instance a jump from (0, 0) to
    // (2, 2), which gives 9.
    if (M > 0)
        return ArrayTopology(L > 0 ? 9 : 10);
    return ArrayTopology(L > 0 ? 11 : 12);
}

double ringCount(const QSizeF &templateSize, double radius)
{
    const double inner = radius - templateSize.height() / 2;
    const double halfWidth = templateSize.width() / 2;
    // The negated tests also catch NaN. For a 2 x 2 template at radius 2, inner and halfWidth are
    // both 1, the angle is a quarter of pi and the count is about 4.
    if (!(inner > 0) || !(halfWidth > 0))
        return 1.0;
    const double angle = std::atan(halfWidth / inner);
    // The angle can shrink to zero on an enormous radius; returning the maximum avoids dividing by
    // it.
    if (!(angle > 0))
        return double(std::numeric_limits<quint32>::max());
    const double count = Pi / angle;
    if (!std::isfinite(count))
        return 1.0;
    return std::clamp(count, 1.0, double(std::numeric_limits<quint32>::max()));
}

quint32 cappedToProjectRoom(quint32 limit)
{
    try {
        if (Archive::currentDatabaseId() == Archive::INVALID_ID)
            return limit;
        quint32 present = 0;
        for (auto it = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); it.next();)
            ++present;
        // The comparison comes first because the unsigned subtraction would wrap if more fixtures
        // were present than slots. With 2190 present the room is 10, so a limit of 50 becomes 10.
        const quint32 room = present >= ProjectFixtureSlots ? 0 : ProjectFixtureSlots - present;
        return std::min(limit, room);
    } catch (const Archive::archive_exception &) {
        // When the archive cannot be read, the limit passes through without the project's cap.
        return limit;
    }
}

quint32 cappedProduct(quint32 first, quint32 second, quint32 limit)
{
    // 70000 x 70000 is 4900000000, beyond 32 bits, so the product is compared with the limit
    // before it is narrowed.
    return quint32(std::min<quint64>(quint64(first) * quint64(second), limit));
}

double sceneUnitsPerScreenPixel(const QGraphicsSceneMouseEvent &event)
{
    const QPointF screenStep = QPointF(event.screenPos() - event.lastScreenPos());
    const double screen = std::hypot(screenStep.x(), screenStep.y());
    if (screen == 0)
        return 0;
    // A step of 4 screen pixels that covers 2 scene units gives 0.5.
    return QLineF(event.lastScenePos(), event.scenePos()).length() / screen;
}

QRectF handleSquare(const QPointF &at, double offset, double side)
{
    const double left = std::trunc(at.x() - offset);
    const double top = std::trunc(at.y() - offset);
    const double length = std::ceil(side);
    // At x 10.7 with offset 4 and side 8.2, the left edge is 6 and the length 9.
    return QRectF(left, top, length, length);
}

quint32 clampedCount(double count, quint32 low)
{
    // Written as a negation so that NaN, which fails every comparison, ends here too.
    if (!(count >= double(low)))
        return low;
    // Tested before rounding, because converting a larger number to quint32 would not keep its
    // value.
    if (count >= double(std::numeric_limits<quint32>::max()))
        return std::numeric_limits<quint32>::max();
    return quint32(std::llround(count));
}

} // namespace ArrayToolGeometry
