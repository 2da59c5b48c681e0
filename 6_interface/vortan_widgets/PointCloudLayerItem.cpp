/*
 * Connects a point model's signals to repaints and, on each paint, asks the model afresh for every
 * point's colour and position. No point data is kept here.
 */
#include "vortan_widgets/PointCloudLayerItem.h"

#include "vortan_widgets/WatchedModel.h"

#include "zentavo_objects/IconFiles.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

PointCloudLayerItem::PointCloudLayerItem(QGraphicsItem *parent) : XYPickerLayerItem(parent) { }

void PointCloudLayerItem::setModel(PointCloudLayerModel *model)
{
    if (!replaceWatchedModel(m_model, model, this))
        return;
    if (model) {
        connect(model, &PointCloudLayerModel::pointCountChanged, this, [this] { update(); });
        connect(model, &PointCloudLayerModel::pointDataChanged, this, [this] { update(); });
    }
    update();
}

void PointCloudLayerItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_model)
        return;
    const QBrush brush = painter->brush();
    const QPen pen = painter->pen();
    // The radius is in item coordinates, so the zoom is divided out: at 50 device units per item
    // unit, 3 becomes 0.06.
    const double r = dpiScaled(3) / QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    painter->setPen(Qt::NoPen);
    // The pointer is tested again on each round, and after colour, because a call into the model
    // could end with the model destroyed.
    for (size_t i = 0; m_model && i < m_model->count(); ++i) {
        const QColor colour = m_model->colour(i);
        if (!m_model)
            break;
        const QPointF p = m_model->position(i);
        painter->setBrush(QBrush(colour, Qt::SolidPattern));
        painter->drawEllipse(QRectF(p.x() - r, p.y() - r, 2 * r, 2 * r));
    }
    painter->setBrush(brush);
    painter->setPen(pen);
}
