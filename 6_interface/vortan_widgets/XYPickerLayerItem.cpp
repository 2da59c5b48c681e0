/*
 * Gives chart layers a common rectangle and stacking height, and declines presses so that a layer
 * does not become the mouse grabber.
 */
#include "vortan_widgets/XYPickerLayerItem.h"

#include <QGraphicsSceneMouseEvent>

XYPickerLayerItem::XYPickerLayerItem(QGraphicsItem *parent) : QGraphicsItem(parent), m_bounds(0, 0, 0.8, 0.9)
{
    setZValue(4);
}

QRectF XYPickerLayerItem::boundingRect() const
{
    return m_bounds;
}

void XYPickerLayerItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    event->ignore();
}
