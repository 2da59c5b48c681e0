#pragma once
// The chart layer that fills and outlines the polygons of a gamut model (odd-even fill,
// antialiased), repainting on the model's signals. The model is not owned: a destroyed model
// leaves the layer empty. Interface thread.

#include "vortan_widgets/GamutTrianglesLayerModel.h"
#include "vortan_widgets/XYPickerLayerItem.h"

#include <QObject>
#include <QPointer>

class GamutTrianglesLayerItem : public QObject, public XYPickerLayerItem
{
    Q_OBJECT

public:
    explicit GamutTrianglesLayerItem(QGraphicsItem *parent = nullptr);

    GamutTrianglesLayerModel *model() const { return m_model; }
    // Null is allowed; the model it already has changes nothing.
    void setModel(GamutTrianglesLayerModel *model);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QPointer<GamutTrianglesLayerModel> m_model;
};
