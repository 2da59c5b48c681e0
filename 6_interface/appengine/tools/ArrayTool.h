#pragma once
// What the fixture painter needs of the canvas's array tool (the grid, circle or radial tool of
// the array being drawn): its shape and wiring order, how many cells it shows and how many of them
// are wired to the port, the maximum the painter allows, the association flag, the incoming link
// that joins its first cell to the existing chain and the link-out point of its last cell, the
// mouse presses it takes and the preview it paints over the canvas. The canvas implements it;
// tests script it. A QObject of the main thread.

#include "commands/ArrayTopology.h"

#include <QObject>
#include <QPointF>

class QGraphicsSceneMouseEvent;
class QPainter;

class ArrayTool : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // 0 grid, 1 circle, 2 radial.
    virtual int shape() const = 0;
    virtual ArrayTopology topology() const = 0;
    virtual quint32 cellCount() const = 0;
    virtual quint32 wiredCount() const = 0;
    // 0xFFFFFFFF: no limit.
    virtual void setMaximumCount(quint32 count) = 0;
    virtual quint32 maximumCount() const = 0;
    virtual void setAssociation(bool associating) = 0;
    virtual void setIncomingLink(const QPointF &start, bool enabled) = 0;
    // The scene position of the last cell's link-out point.
    virtual QPointF chainEndPoint() const = 0;
    // A mouse press on the canvas; the tool accepts the event when it takes the press (a handle of
    // the array). By default it takes none.
    virtual void mousePress(QGraphicsSceneMouseEvent *) { }
    // Paints the preview over the canvas items, in scene coordinates; the canvas calls it from its
    // foreground while the tool exists. By default nothing.
    virtual void paint(QPainter &) { }

signals:
    void countChanged(uint count);
    void topologyChanged();
};
