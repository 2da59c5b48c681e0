/*
 * Stores the links of a canvas, keeps both ends unique and paints the links in a single walk.
 * Setting a link computes its line and arrow head once, and painting merely places a ready arrow
 * shape at the stored point and angle. Owners then change visibility, error flag and state in
 * place, which needs no re-indexing because those members are not keys. Nothing here asks for a
 * repaint, so a caller that changes a link has to request one itself.
 */
#include "appengine/tools/CanvasLinkTable.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QStyleOptionGraphicsItem>

#include <array>
#include <cmath>
#include <limits>

namespace {

// Infinity compares equal to itself, unlike NaN, so hasArrow can test for it with a plain
// comparison.
constexpr double NoArrowX = std::numeric_limits<double>::infinity();

// A cosmetic pen keeps its width in device pixels at any zoom; a non-cosmetic one scales with the
// scene.
QPen linkPen(const QColor &colour, int alpha, double width, Qt::PenStyle style, bool cosmetic)
{
    QColor c = colour;
    c.setAlpha(alpha);
    QPen pen(QBrush(c), width, style, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(cosmetic);
    return pen;
}

// Built once, shared by every table for the life of the process.
const std::array<QPen, 5> &linkPens()
{
    static const std::array<QPen, 5> pens = [] {
        // The application style's error red.
        const QColor red(0xe1, 0x1d, 0x25);
        return std::array<QPen, 5>{
            linkPen(red, 128, 3, Qt::DotLine, true),         linkPen(red, 128, 3, Qt::SolidLine, true),
            linkPen(Qt::black, 128, 1, Qt::SolidLine, true), linkPen(red, 255, 3, Qt::SolidLine, true),
            linkPen(red, 255, 0, Qt::DashLine, false),
        };
    }();
    return pens;
}

// QLineF::angle counts counter-clockwise while QTransform::rotate turns clockwise on a y-down
// canvas, hence the subtraction. A line straight up has angle 90 and gives 270, which turns the
// right-pointing arrow upwards. Fractions of a degree are cut off.
qint32 arrowAngleOf(const QLineF &line)
{
    return 360 - qint32(std::trunc(line.angle()));
}

} // namespace

bool CanvasLink::hasArrow() const
{
    return arrowPosition.x() != NoArrowX;
}

void CanvasLink::place(const QLineF &newLine, const QLineF &newCentreLine)
{
    line = newLine;
    centreLine = newCentreLine;
    if (line.length() != 0) {
        arrowPosition = line.center();
        arrowAngle = arrowAngleOf(line);
    } else if (centreLine.length() != 0) {
        arrowPosition = line.p1();
        arrowAngle = arrowAngleOf(centreLine);
    } else {
        arrowPosition = QPointF(NoArrowX, NoArrowX);
        arrowAngle = 360;
    }
}

// Both old links must go before the push_back, because the two unique views would refuse a
// duplicate and the new link would be lost. With 1 feeding 2 and 3 feeding 4, setting 1 to 4
// removes both. NoItem as the target counts as a key like the others, so one link at most ends at
// no item.
QRectF CanvasLinkTable::setLink(quint32 from, quint8 linkPoint, quint32 to, const QPointF &start, const QPointF &end,
                                const QPointF &centreFrom, const QPointF &centreTo)
{
    CanvasLink link;
    link.from = from;
    link.linkPoint = linkPoint;
    link.to = to;
    link.place(QLineF(start, end), QLineF(centreFrom, centreTo));
    removeLink(from, linkPoint);
    removeLinkTo(to);
    m_links.push_back(link);
    return QRectF(start, end).normalized();
}

void CanvasLinkTable::removeLink(quint32 from, quint8 linkPoint)
{
    auto &byKey = m_links.get<CanvasLinkViews::ByKey>();
    const auto found = byKey.find(boost::make_tuple(from, linkPoint));
    if (found != byKey.end())
        byKey.erase(found);
}

void CanvasLinkTable::removeLinkTo(quint32 to)
{
    auto &byTo = m_links.get<CanvasLinkViews::ByTo>();
    const auto found = byTo.find(to);
    if (found != byTo.end())
        byTo.erase(found);
}

// The lookup returns a pointer to const; the write works because state is mutable and is not a key
// of a view.
void CanvasLinkTable::setLinkState(quint32 from, quint8 linkPoint, qint32 state)
{
    if (const CanvasLink *found = link(from, linkPoint))
        found->state = state;
}

const CanvasLink *CanvasLinkTable::link(quint32 from, quint8 linkPoint) const
{
    const auto &byKey = m_links.get<CanvasLinkViews::ByKey>();
    const auto found = byKey.find(boost::make_tuple(from, linkPoint));
    return found == byKey.end() ? nullptr : &*found;
}

const CanvasLink *CanvasLinkTable::linkTo(quint32 to) const
{
    const auto &byTo = m_links.get<CanvasLinkViews::ByTo>();
    const auto found = byTo.find(to);
    return found == byTo.end() ? nullptr : &*found;
}

void CanvasLinkTable::paint(QPainter &painter, const QRectF &exposed) const
{
    const double lod = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter.worldTransform());
    // The negated test also rejects NaN. A scale of zero would make the divisions below infinite.
    if (!(lod > 0))
        return;
    // Sizes are divided by the zoom so that they stay constant on screen: at a scale of 2 the
    // 12-pixel arrow is 6 scene units long.
    const double length = 12 / lod;
    const double back = -4 / lod;
    const double halfWidth = 5 / lod;
    // The shape points along positive x with its origin 4 pixels ahead of the base, so that point
    // lands on arrowPosition and becomes the pivot of the rotation.
    const QPolygonF arrow({QPointF(back, halfWidth), QPointF(length + back, 0), QPointF(back, -halfWidth)});
    const QRectF cull = exposed.adjusted(-length / 2, -length / 2, length / 2, length / 2);
    const QBrush grey(QColor(92, 92, 92));
    const QBrush red(QColor(255, 0, 0));
    const auto &pens = linkPens();

    painter.save();
    for (const CanvasLink &link : m_links) {
        if (!link.visible || !segmentMeetsRect(link.line, cull))
            continue;
        switch (link.state) {
        case CanvasLink::Added:
            painter.setPen(pens[1]);
            break;
        case CanvasLink::Highlighted:
            painter.setPen(pens[3]);
            break;
        case CanvasLink::Pending:
            painter.setPen(pens[0]);
            break;
        default:
            painter.setPen(link.hasError ? pens[4] : pens[2]);
            break;
        }
        // A link of zero length gets no line, since the square cap would still leave a dot; its
        // arrow can still be drawn.
        if (link.line.length() != 0)
            painter.drawLine(link.line);
        if (link.hasArrow()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(link.hasError && link.state == CanvasLink::Normal ? red : grey);
            // QTransform applies the last call first: the arrow turns about its own origin and is
            // then moved to its place.
            QTransform placement;
            placement.translate(link.arrowPosition.x(), link.arrowPosition.y());
            placement.rotate(link.arrowAngle);
            painter.drawPolygon(placement.map(arrow), Qt::OddEvenFill);
        }
    }
    painter.restore();
}

// Each pair limits the part of the segment inside one edge. For (0,0)-(10,0) and a rectangle from
// x 4 to 6 around y 0, the left edge gives t0 = 0.4 and the right one t1 = 0.6, so they meet. A
// segment without length has p = 0 throughout and becomes a point-in-rectangle test.
bool segmentMeetsRect(const QLineF &segment, const QRectF &rect)
{
    const double x1 = segment.x1();
    const double y1 = segment.y1();
    const double dx = segment.x2() - x1;
    const double dy = segment.y2() - y1;
    const std::array<std::pair<double, double>, 4> pairs{{
        {-dx, x1 - rect.left()},
        {dx, rect.right() - x1},
        {-dy, y1 - rect.top()},
        {dy, rect.bottom() - y1},
    }};
    // t1 starts unbounded, not at 1; the segment's end is checked by t0 <= 1 in the result. A
    // rectangle starting at x 14 gives t0 = 1.4 for the segment above and is missed.
    double t0 = 0;
    double t1 = std::numeric_limits<double>::max();
    for (const auto &[p, q] : pairs) {
        if (p == 0) {
            if (q < 0)
                return false;
        } else if (p < 0) {
            t0 = std::max(t0, q / p);
        } else {
            t1 = std::min(t1, q / p);
        }
    }
    return t0 <= t1 && t0 <= 1;
}
