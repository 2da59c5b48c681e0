/*
 * Keeps the links drawn on the canvas, keyed by source and link point, with at most one link into
 * each target, and paints them by their confirmed state.
 */
#include "appengine/tools/AssociationCanvas.h"

#include <QPainter>
#include <QPen>

void CanvasLinkSet::insert(const Link &link)
{
    // Clears the target's earlier link, which may have another key: after 1 to 5, inserting 2 to 5
    // leaves only the second.
    removeInto(link.target);
    m_links[{link.source, link.linkPoint}] = link;
}

void CanvasLinkSet::setConfirmed(int source, quint8 linkPoint, bool confirmed)
{
    const auto found = m_links.find({source, linkPoint});
    if (found != m_links.end())
        found->second.confirmed = confirmed;
}

void CanvasLinkSet::removeInto(int target)
{
    for (auto link = m_links.begin(); link != m_links.end(); ++link) {
        if (link->second.target == target) {
            m_links.erase(link);
            // Erasing invalidates the iterator, so the loop must end here; insert leaves no second
            // link to find.
            return;
        }
    }
}

void CanvasLinkSet::removeFrom(int source, quint8 linkPoint)
{
    m_links.erase({source, linkPoint});
}

const CanvasLinkSet::Link *CanvasLinkSet::linkInto(int target) const
{
    for (const auto &[key, link] : m_links) {
        if (link.target == target)
            return &link;
    }
    return nullptr;
}

void CanvasLinkSet::paint(QPainter &painter, const QRectF &exposed) const
{
    painter.save();
    for (const auto &[key, link] : m_links) {
        // The margin gives horizontal and vertical lines an area, as an empty rectangle intersects
        // nothing; normalizing handles lines running left or up.
        const QRectF bounds = QRectF(link.linkLine.p1(), link.linkLine.p2()).normalized().adjusted(-1, -1, 1, 1);
        // A null exposed rectangle means paint every link.
        if (!exposed.isNull() && !exposed.intersects(bounds))
            continue;
        QPen pen(link.confirmed ? QColor(Qt::green) : QColor(Qt::yellow));
        // A cosmetic pen stays two pixels wide at any zoom.
        pen.setCosmetic(true);
        pen.setWidth(2);
        pen.setStyle(link.confirmed ? Qt::SolidLine : Qt::DashLine);
        painter.setPen(pen);
        painter.drawLine(link.linkLine);
    }
    painter.restore();
}
