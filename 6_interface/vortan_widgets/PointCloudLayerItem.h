#pragma once
// The chart layer that draws the dots of a point model: each a disc of 3 device-independent pixels
// in radius at any zoom, filled with its colour, without outline or antialiasing, repainting on
// the model's signals. The model is not owned: a destroyed model leaves the layer empty.
// Interface thread.

#include "vortan_widgets/PointCloudLayerModel.h"
#include "vortan_widgets/XYPickerLayerItem.h"

#include <QObject>
#include <QPointer>

class PointCloudLayerItem : public QObject, public XYPickerLayerItem
{
    Q_OBJECT

public:
    explicit PointCloudLayerItem(QGraphicsItem *parent = nullptr);

    PointCloudLayerModel *model() const { return m_model; }
    // Null is allowed; the model it already has changes nothing.
    void setModel(PointCloudLayerModel *model);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QPointer<PointCloudLayerModel> m_model;
};
