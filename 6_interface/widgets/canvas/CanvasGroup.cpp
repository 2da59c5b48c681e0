/*
 * Draws one group on the canvas as an outline with an optional name label, and keeps its anchor in
 * place. updateFromGroup has to run first: it sets the id by which refreshGeometry finds the
 * polygon in the geometry cache and updateBounds finds the group object. Painting works from the
 * stored polygon, bounds, pen and name, so moved geometry shows only after the next refresh.
 * Selecting the item shows the anchor and lets it answer the context menu.
 */
#include "widgets/canvas/CanvasGroup.h"

#include "widgets/canvas/CanvasContextMenu.h"
#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasGroupAnchor.h"

#include "zentavo_objects/Group.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QFontMetricsF>
#include <QGraphicsSceneContextMenuEvent>
#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <cmath>

CanvasGroup::CanvasGroup(QGraphicsItem *parent) : QGraphicsItem(parent), m_anchor(new CanvasGroupAnchor(this))
{
    setZValue(GroupZValue);
    setFlags(ItemIsSelectable);
    m_anchor->hide();
}

CanvasGroup::~CanvasGroup() = default;

QRectF CanvasGroup::boundsOfMembers(const Group &group) const
{
    // False leaves out the group's own rotation and offset, so these bounds are not those of the
    // turned polygon; paintLabel uses them to limit the label's size.
    return CanvasGeometryCache::instance().fixturesBoundingRect(group.fixtureBitset(), false);
}

void CanvasGroup::updateFromGroup(const Group &group)
{
    m_groupId = int(group.id());
    refreshGeometry();
    m_memberBounds = boundsOfMembers(group);
    m_name = group.name;
    QColor colour = group.colour;
    colour.setAlpha(128);
    m_outlinePen = QPen(QBrush(colour), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // A cosmetic pen stays 3 pixels wide at any zoom.
    m_outlinePen.setCosmetic(true);
    m_labelBrush = QBrush(colour);
    m_anchor->updateFromGroup(group);
    update();
}

void CanvasGroup::refreshGeometry()
{
    // Has to come before the polygon changes, because boundingRect is derived from it and the
    // scene would otherwise keep a stale index entry.
    prepareGeometryChange();
    if (m_groupId < 0 || quint32(m_groupId) >= CanvasGeometryCache::GroupSlots) {
        m_polygon.clear();
        return;
    }
    const CanvasGeometryCache &geometry = CanvasGeometryCache::instance();
    m_polygon = geometry.groupPolygon(quint32(m_groupId));
    m_anchor->setPos(geometry.groupAnchorPosition(quint32(m_groupId)));
}

void CanvasGroup::updateBounds()
{
    prepareGeometryChange();
    if (m_groupId < 0)
        return;
    if (const auto *group = Archive::getObject(GROUP_ARRAY_ID, quint32(m_groupId)).as<Group>())
        m_memberBounds = boundsOfMembers(*group);
}

void CanvasGroup::setShowName(bool showName)
{
    m_showName = showName;
    update();
}

QRectF CanvasGroup::boundingRect() const
{
    return m_polygon.boundingRect();
}

QPainterPath CanvasGroup::shape() const
{
    // Hit tests take the path as an area, so a click inside the outline counts too.
    QPainterPath path;
    path.addPolygon(m_polygon);
    return path;
}

void CanvasGroup::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    painter->setPen(m_outlinePen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(shape());
    painter->setPen(pen);
    painter->setBrush(brush);
    if (m_showName)
        paintLabel(painter);
}

void CanvasGroup::paintLabel(QPainter *painter) const
{
    // The label lies along the first edge; an outline without one has no label.
    if (m_polygon.size() < 2)
        return;
    const QString text = m_name.isEmpty() ? groupDisplayName(quint32(m_groupId)) : m_name;
    QFont font;
    font.setPointSizeF(10.5);
    const QFontMetricsF metrics(font);
    const double h = metrics.height() + 4;
    double w = metrics.horizontalAdvance(text) + 4;

    const QPointF p0 = m_polygon.at(0);
    const double angle = QLineF(p0, m_polygon.at(1)).angle();
    const QTransform t = painter->transform();
    if (t.m11() == 0 || t.m22() == 0)
        return;
    // Factors that cancel the view's zoom. At zoom 2, sx is 0.5, so members 100 units wide allow a
    // label of 100 / 0.5 = 200 pixels.
    const double sx = 1 / t.m11();
    const double sy = 1 / t.m22();
    w = std::min(m_memberBounds.width() / sx, w);
    if (!(w > 0))
        return;
    const QString elided = metrics.elidedText(text, Qt::ElideMiddle, std::trunc(w));
    if (elided.isEmpty() || h > m_memberBounds.height() / sy)
        return;

    QTransform label = t;
    label.translate(p0.x(), p0.y());
    label.scale(sx, sy);
    // QLineF counts angles counter-clockwise while rotate turns clockwise on a y-down canvas,
    // hence the minus sign.
    label.rotate(-angle);
    if (std::abs(angle) > 90 && std::abs(angle) < 270) {
        // Never upside down.
        label.rotate(180);
        label.translate(-w, -h);
    }
    painter->save();
    painter->setTransform(label);
    const QRectF box(0, 0, w, h);
    painter->fillRect(box, m_labelBrush);
    const QColor colour = m_labelBrush.color();
    // The weights add up to 1000, so the result lies in 0 to 255: pure red gives 76 and white
    // text, pure green 149 and black text.
    const int luminance = int((299 * colour.red() + 587 * colour.green() + 114 * colour.blue()) * 0.001);
    painter->setPen(luminance < 128 ? Qt::white : Qt::black);
    painter->setFont(font);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawText(box, Qt::AlignCenter, elided);
    painter->restore();
}

void CanvasGroup::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    if (!isSelected()) {
        event->ignore();
        return;
    }
    openCanvasContextMenu(GROUP_ARRAY_ID, Archive::ObjectId(m_groupId), event);
}

QVariant CanvasGroup::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemSelectedHasChanged)
        m_anchor->setVisible(value.toBool());
    return QGraphicsItem::itemChange(change, value);
}
