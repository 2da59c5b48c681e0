#pragma once
// One draggable target of a ColourTargetsLayerItem (its parent): a disc or square of 12
// device-independent pixels that keeps its size on screen at any zoom. Every position change
// passes the layer's model: while the layer updates its targets it is taken as it is, otherwise
// only when the model's moveTarget accepts it (without a model, never). A press and a release go
// to the model's setTargetPressed. The cursor is an arrow over a movable target and the forbidden
// sign over a fixed one. Interface thread.

#include <QAbstractGraphicsShapeItem>

class ColourTargetsLayerItem;

class ColourTargetItem : public QAbstractGraphicsShapeItem
{
public:
    enum Shape { Ellipse = 0, Rectangle = 1 };

    explicit ColourTargetItem(ColourTargetsLayerItem *layer);

    // The shape number (shape() is the item's outline, as QGraphicsItem means it).
    int targetShape() const { return m_shape; }
    // Any value other than Ellipse and Rectangle draws nothing.
    void setShape(int shape);
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    ColourTargetsLayerItem *m_layer;
    QRectF m_rect;
    int m_shape = Ellipse;
    int m_index = -1;
};
