/*
 * Paints a model's polygons as a chart layer. Nothing is cached: each model signal only schedules
 * a repaint, and paint() then asks the model again for polygon, pen and brush, index by index.
 */
#include "vortan_widgets/GamutTrianglesLayerItem.h"

#include "vortan_widgets/WatchedModel.h"

#include <QPainter>

GamutTrianglesLayerItem::GamutTrianglesLayerItem(QGraphicsItem *parent) : XYPickerLayerItem(parent) { }

void GamutTrianglesLayerItem::setModel(GamutTrianglesLayerModel *model)
{
    if (!replaceWatchedModel(m_model, model, this))
        return;
    if (model) {
        connect(model, &GamutTrianglesLayerModel::triangleCountChanged, this, [this] { update(); });
        connect(model, &GamutTrianglesLayerModel::triangleDataChanged, this, [this] { update(); });
    }
    // Runs for a null model too, so that the old polygons disappear.
    update();
}

void GamutTrianglesLayerItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_model)
        return;
    // The painter is the caller's, so pen, brush and antialiasing are put back at the end. The
    // loop is left by break and not by return so that this also happens when the model vanishes
    // midway.
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    const QPainter::RenderHints hints = painter->renderHints();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The guarded pointer is read on every step: a model may go away from inside its own calls.
    for (size_t i = 0; m_model && i < m_model->count(); ++i) {
        const QPolygonF polygon = m_model->polygon(i);
        if (!m_model)
            break;
        if (polygon.isEmpty())
            continue;
        const QPen polygonPen = m_model->pen(i);
        if (!m_model)
            break;
        const QBrush polygonBrush = m_model->brush(i);
        if (!m_model)
            break;
        painter->setPen(polygonPen);
        painter->setBrush(polygonBrush);
        painter->drawPolygon(polygon, Qt::OddEvenFill);
    }
    painter->setPen(pen);
    painter->setBrush(brush);
    painter->setRenderHint(QPainter::Antialiasing, hints.testFlag(QPainter::Antialiasing));
}
