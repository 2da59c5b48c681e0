#pragma once
// The base of the layers drawn over the chromaticity chart (z-value 4, bounds x 0 ... 0.8,
// y 0 ... 0.9). Presses are ignored so that they reach the items and the view beneath.
// Interface thread.

#include <QGraphicsItem>

class XYPickerLayerItem : public QGraphicsItem
{
public:
    explicit XYPickerLayerItem(QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QRectF m_bounds;
};
