/*
 * Plain arithmetic on rectangles, points, lines and polygons, with no state kept between calls.
 * The two scale functions share one sizing template but centre differently, because QRect edges
 * are inclusive and QRectF edges are not. The line helpers meet in clipPolygon: isOnOrRightOf
 * sorts points by side, lineIntersection cuts the crossing edges and nearlyEqual merges
 * neighbours.
 */
#include "vortan_core/Geometry.h"

#include <algorithm>
#include <cmath>

// Position and size are rounded separately, so the result need not cover the source: x 0.5 with
// width 1 gives x 1 and width 1.
QRect ceilRect(const QRectF &rect)
{
    return QRect(int(std::ceil(rect.x())), int(std::ceil(rect.y())), int(std::ceil(rect.width())),
                 int(std::ceil(rect.height())));
}

QRect floorRect(const QRectF &rect)
{
    return QRect(int(std::floor(rect.x())), int(std::floor(rect.y())), int(std::floor(rect.width())),
                 int(std::floor(rect.height())));
}

QPoint ceilPoint(const QPointF &point)
{
    return QPoint(int(std::ceil(point.x())), int(std::ceil(point.y())));
}

QPoint floorPoint(const QPointF &point)
{
    return QPoint(int(std::floor(point.x())), int(std::floor(point.y())));
}

// Rounds the edges, not the size: x 0.5 and width 3 give left 1 and right floor(3.5) - 1 = 2. A
// source too small to hold a whole unit gives an invalid QRect: x 0.2 and width 0.5 give left 1
// and right -1.
QRect innerRect(const QRectF &rect)
{
    return QRect(QPoint(int(std::ceil(rect.x())), int(std::ceil(rect.y()))),
                 QPoint(int(std::floor(rect.x() + rect.width())) - 1, int(std::floor(rect.y() + rect.height())) - 1));
}

namespace {

template<typename Size> Size scaledSize(const Size &size, const Size &bounds, Vortan::ScaleMode mode)
{
    switch (mode) {
    case Vortan::ScaleMode::FitInside:
        return size.scaled(bounds, Qt::KeepAspectRatio);
    case Vortan::ScaleMode::Fill:
        return size.scaled(bounds, Qt::KeepAspectRatioByExpanding);
    case Vortan::ScaleMode::Stretch:
        return bounds;
    case Vortan::ScaleMode::None:
        break;
    }
    return size;
}

} // namespace

void applyScaleMode(const QRectF &bounds, Vortan::ScaleMode mode, QRectF &rect)
{
    const QSizeF size = scaledSize(rect.size(), bounds.size(), mode);
    rect = QRectF(bounds.x() + bounds.width() * 0.5 - size.width() * 0.5,
                  bounds.y() + bounds.height() * 0.5 - size.height() * 0.5, size.width(), size.height());
}

void applyScaleModeInt(const QRect &bounds, Vortan::ScaleMode mode, QRect &rect)
{
    const QSize size = scaledSize(rect.size(), bounds.size(), mode);
    // Each half is truncated on its own: bounds 0 to 9 and width 4 give 9 / 2 - 3 / 2 = 4 - 1 = 3,
    // so the result spans 3 to 6.
    const int left = (bounds.left() + bounds.right()) / 2 - (size.width() - 1) / 2;
    const int top = (bounds.top() + bounds.bottom()) / 2 - (size.height() - 1) / 2;
    rect = QRect(left, top, size.width(), size.height());
}

QRect alignRect(Qt::Alignment alignment, const QSize &size, const QRect &bounds)
{
    // The + 1 terms make up for the inclusive right edge: bounds 0 to 9 and width 4 give 6 for
    // right and (9 - 0 - 4 + 1) / 2 = 3 for centre. Nothing shrinks an oversized rectangle; it
    // overhangs.
    int left = bounds.left();
    if (alignment & Qt::AlignRight)
        left = bounds.right() - size.width() + 1;
    else if (alignment & Qt::AlignHCenter)
        left = bounds.left() + (bounds.right() - bounds.left() - size.width() + 1) / 2;
    int top = bounds.top();
    if (alignment & Qt::AlignVCenter)
        top = bounds.top() + (bounds.bottom() - bounds.top() - size.height() + 1) / 2;
    else if (alignment & Qt::AlignBottom)
        top = bounds.bottom() - size.height() + 1;
    return QRect(QPoint(left, top), size);
}

QRectF alignRectF(Qt::Alignment alignment, const QSizeF &size, const QRectF &bounds)
{
    double x = bounds.x();
    if (alignment & Qt::AlignRight)
        x = bounds.x() + bounds.width() - size.width();
    else if (alignment & Qt::AlignHCenter)
        x = bounds.x() + (bounds.width() - size.width()) * 0.5;
    double y = bounds.y();
    if (alignment & Qt::AlignVCenter)
        y = bounds.y() + (bounds.height() - size.height()) * 0.5;
    else if (alignment & Qt::AlignBottom)
        y = bounds.y() + bounds.height() - size.height();
    return QRectF(QPointF(x, y), size);
}

Qt::Alignment cornerAlignment(Qt::Corner corner)
{
    switch (corner) {
    case Qt::TopLeftCorner:
        return Qt::AlignLeft | Qt::AlignTop;
    case Qt::TopRightCorner:
        return Qt::AlignRight | Qt::AlignTop;
    case Qt::BottomLeftCorner:
        return Qt::AlignLeft | Qt::AlignBottom;
    default:
        return Qt::AlignRight | Qt::AlignBottom;
    }
}

QPoint cornerPoint(Qt::Corner corner, const QRect &rect)
{
    switch (corner) {
    case Qt::TopLeftCorner:
        return QPoint(rect.left(), rect.top());
    case Qt::TopRightCorner:
        return QPoint(rect.right() + 1, rect.top());
    case Qt::BottomLeftCorner:
        return QPoint(rect.left(), rect.bottom() + 1);
    default:
        return QPoint(rect.right() + 1, rect.bottom() + 1);
    }
}

QPointF cornerPointF(Qt::Corner corner, const QRectF &rect)
{
    switch (corner) {
    case Qt::TopLeftCorner:
        return QPointF(rect.x(), rect.y());
    case Qt::TopRightCorner:
        return QPointF(rect.x() + rect.width(), rect.y());
    case Qt::BottomLeftCorner:
        return QPointF(rect.x(), rect.y() + rect.height());
    default:
        return QPointF(rect.x() + rect.width(), rect.y() + rect.height());
    }
}

bool isOnOrRightOf(const QPointF &point, const QLineF &line)
{
    const QPointF &p1 = line.p1();
    const QPointF &p2 = line.p2();
    // For p1 (0, 0) and p2 (1, 0), the point (0, -1) gives -1 and counts as right. A zero-length
    // edge gives 0 for any finite point, so a repeated clip vertex cuts nothing away.
    return (p2.x() - p1.x()) * (point.y() - p1.y()) - (p2.y() - p1.y()) * (point.x() - p1.x()) <= 0.0;
}

QPointF lineIntersection(const QLineF &line1, const QLineF &line2)
{
    const double x1 = line1.x1(), y1 = line1.y1(), x2 = line1.x2(), y2 = line1.y2();
    const double x3 = line2.x1(), y3 = line2.y1(), x4 = line2.x2(), y4 = line2.y2();
    const double d = (x1 - x2) * (y3 - y4) - (x3 - x4) * (y1 - y2);
    if (d == 0.0)
        return QPointF(0.0, 0.0);
    const double a = x1 * y2 - y1 * x2;
    const double b = x3 * y4 - y3 * x4;
    return QPointF((a * (x3 - x4) - (x1 - x2) * b) / d, (a * (y3 - y4) - (y1 - y2) * b) / d);
}

double polygonArea(const std::vector<QPointF> &polygon)
{
    if (polygon.size() < 2)
        return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const QPointF &p = polygon[i];
        const QPointF &q = polygon[(i + 1) % polygon.size()];
        sum += p.x() * q.y() - q.x() * p.y();
    }
    // The sum is twice the signed area and its sign follows the winding, so both directions give
    // the same result.
    return std::abs(sum) * 0.5;
}

bool nearlyEqual(double x, double y)
{
    // With a zero operand the relative bound would be 0 and demand exact equality, hence the fixed
    // tolerance.
    if (x == 0.0 || y == 0.0)
        return std::abs(x - y) <= 1e-12;
    return std::abs(x - y) * 1e12 <= std::min(std::abs(x), std::abs(y));
}

std::vector<QPointF> clipPolygon(const std::vector<QPointF> &subject, const std::vector<QPointF> &clip)
{
    if (subject.size() <= 2 || clip.size() <= 2)
        return subject;

    std::vector<QPointF> output = subject;
    std::vector<QPointF> input;
    // Each pass cuts the previous result by one more edge; stopping once it is empty keeps
    // input.back() valid.
    for (size_t i = 0; i < clip.size() && !output.empty(); ++i) {
        const QLineF edge(clip[i], clip[(i + 1) % clip.size()]);
        input.swap(output);
        output.clear();
        // Starting from the last point makes the closing edge the first one tested.
        QPointF s = input.back();
        for (const QPointF &e : input) {
            const bool eInside = isOnOrRightOf(e, edge);
            const bool sInside = isOnOrRightOf(s, edge);
            if (eInside) {
                // On the way in, the crossing point must precede e to keep the outline in order;
                // on the way out only the crossing point is added.
                if (!sInside)
                    output.push_back(lineIntersection(QLineF(s, e), edge));
                output.push_back(e);
            } else if (sInside) {
                output.push_back(lineIntersection(QLineF(s, e), edge));
            }
            s = e;
        }
    }

    auto samePoint = [](const QPointF &p, const QPointF &q) {
        return nearlyEqual(p.x(), q.x()) && nearlyEqual(p.y(), q.y());
    };
    // Only neighbours are compared, so equal first and last points both stay.
    output.erase(std::unique(output.begin(), output.end(), samePoint), output.end());
    return output;
}

SegmentPoint closestPointOnSegment(const QPointF &point, const QPointF &start, const QPointF &end)
{
    const QPointF d = end - start;
    double t = QPointF::dotProduct(point - start, d) / QPointF::dotProduct(d, d);
    // A zero-length segment divides 0 by 0. This must precede the clamp, which would let NaN
    // through.
    if (std::isnan(t))
        t = 0.0;
    // Start (0, 0), end (4, 0) and point (7, 4) give t = 28 / 16 = 1.75, clamped to 1: the closest
    // point is (4, 0), at distance 5.
    t = std::clamp(t, 0.0, 1.0);
    SegmentPoint result;
    result.t = t;
    result.point = start + t * d;
    const QPointF away = point - result.point;
    result.distance = std::sqrt(QPointF::dotProduct(away, away));
    return result;
}
