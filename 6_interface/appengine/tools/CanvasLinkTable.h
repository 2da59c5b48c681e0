#pragma once
// The topology links drawn on a canvas: one arrow-headed line per link from an upstream item's
// output link point to the input point of the item it feeds, kept in a table with four views
// (insertion order, which painting walks; unique by (from, link point); by from; unique by to),
// so an output feeds at most one item and an item is fed by at most one link. The owner computes
// the scene points; the table derives the arrow head and paints every link in one pass from a
// scene's drawing hook, at a constant screen size. Keys are the owner's (fixture ids, or chain
// positions with 0xFFFFFFFF for the link that leaves the root node); to 0xFFFFFFFF is a link that
// ends at no item. GUI thread only.

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QtGlobal>

#include <boost/multi_index/composite_key.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>

class QPainter;

struct CanvasLink
{
    enum State : qint32 {
        Pending = 0, // a tentative link: red dotted
        Added = 1, // made in the current edit: red
        Normal = 2, // black hairline, or a red dashed one with a red arrow when it has an error
        Highlighted = 3, // a highlighted chain: opaque red
    };
    static constexpr quint32 NoItem = 0xFFFFFFFF;
    static constexpr quint8 DataOutput = 255;

    quint32 from = NoItem;
    quint8 linkPoint = DataOutput; // 255 the data output, n a root node's port n
    quint32 to = NoItem;
    QLineF line; // output point to input point, scene coordinates
    QPointF arrowPosition; // x +infinity: no arrow head
    qint32 arrowAngle = 360; // degrees, clockwise on screen
    // Not keys: owners change them in place.
    mutable bool visible = true;
    mutable bool hasError = false;
    mutable qint32 state = Normal;
    QLineF centreLine; // between the two items' centres; orients the arrow of a degenerate link

    bool hasArrow() const;
    // Sets both lines and derives the arrow head from them: at the middle of a line of non-zero
    // length, else at its start turned along the centre line, else none.
    void place(const QLineF &newLine, const QLineF &newCentreLine);
};

namespace CanvasLinkViews {
struct ByKey
{ };
struct ByFrom
{ };
struct ByTo
{ };
} // namespace CanvasLinkViews

class CanvasLinkTable
{
public:
    using Container = boost::multi_index_container<
        CanvasLink,
        boost::multi_index::indexed_by<
            boost::multi_index::sequenced<>,
            boost::multi_index::ordered_unique<
                boost::multi_index::tag<CanvasLinkViews::ByKey>,
                boost::multi_index::composite_key<
                    CanvasLink, boost::multi_index::member<CanvasLink, quint32, &CanvasLink::from>,
                    boost::multi_index::member<CanvasLink, quint8, &CanvasLink::linkPoint>>>,
            boost::multi_index::ordered_non_unique<boost::multi_index::tag<CanvasLinkViews::ByFrom>,
                                                   boost::multi_index::member<CanvasLink, quint32, &CanvasLink::from>>,
            boost::multi_index::ordered_unique<boost::multi_index::tag<CanvasLinkViews::ByTo>,
                                               boost::multi_index::member<CanvasLink, quint32, &CanvasLink::to>>>>;

    // Adds the link from start to end (scene points; centreFrom and centreTo are the centres of
    // the two items' bounding rectangles), replacing the link of the same (from, link point) and
    // the link into the same to; the new link is visible, Normal, without error, and painted last.
    // Returns the normalised rectangle spanned by start and end (without the arrow head).
    QRectF setLink(quint32 from, quint8 linkPoint, quint32 to, const QPointF &start, const QPointF &end,
                   const QPointF &centreFrom, const QPointF &centreTo);
    // Each does nothing when there is no such link; none requests a repaint.
    void removeLink(quint32 from, quint8 linkPoint);
    void removeLinkTo(quint32 to);
    void setLinkState(quint32 from, quint8 linkPoint, qint32 state);

    // Null when there is none.
    const CanvasLink *link(quint32 from, quint8 linkPoint) const;
    const CanvasLink *linkTo(quint32 to) const;

    // Every visible link that meets the exposed rectangle (grown by half an arrow), in insertion
    // order; the painter's pen, brush and hints are restored afterwards.
    void paint(QPainter &painter, const QRectF &exposed) const;

    size_t size() const { return m_links.size(); }
    bool empty() const { return m_links.empty(); }
    void clear() { m_links.clear(); }
    // For walking (insertion order, or the views) and erasing with the owner's repaint bookkeeping.
    Container &links() { return m_links; }
    const Container &links() const { return m_links; }

private:
    Container m_links;
};

// Whether the segment meets the rectangle, its border included (Liang-Barsky clipping).
bool segmentMeetsRect(const QLineF &segment, const QRectF &rect);
