/*
 * Puts the layer's model in charge of where a target sits. Qt asks itemChange before it moves the
 * item, and the position returned there is the one applied, so a drag step becomes a question to
 * the model. The layer's own placement comes through the same hook and is told apart by the
 * layer's isUpdating flag. Presses and releases are reported under m_index, which must therefore
 * be set before the item takes part in events.
 */
#include "vortan_widgets/ColourTargetItem.h"

#include "vortan_widgets/ColourTargetsLayerItem.h"

#include "zentavo_objects/IconFiles.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

ColourTargetItem::ColourTargetItem(ColourTargetsLayerItem *layer) : QAbstractGraphicsShapeItem(layer), m_layer(layer)
{
    // setPos asks itemChange beforehand only for items with a geometry or scene position flag;
    // without one, drags would bypass moveTarget.
    setFlag(QGraphicsItem::ItemSendsScenePositionChanges);
    setFlag(QGraphicsItem::ItemIgnoresTransformations);
    const double s = dpiScaled(12);
    // Centred on the origin, so pos() is the middle of the target: a side of 12 covers -6 to 6.
    m_rect = QRectF(-s / 2, -s / 2, s, s);
    setCursor(Qt::ForbiddenCursor);
}

void ColourTargetItem::setShape(int shape)
{
    if (shape == m_shape)
        return;
    m_shape = shape;
    update();
}

QRectF ColourTargetItem::boundingRect() const
{
    return m_rect;
}

void ColourTargetItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setPen(pen());
    painter->setBrush(brush());
    if (m_shape == Ellipse) {
        const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->drawEllipse(m_rect);
        painter->setRenderHint(QPainter::Antialiasing, antialiased);
    } else if (m_shape == Rectangle) {
        painter->drawRect(m_rect);
    }
}

void ColourTargetItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (ColourTargetsLayerModel *model = m_layer->model())
        model->setTargetPressed(size_t(m_index), true);
    QGraphicsItem::mousePressEvent(event);
    // A fixed target would let the press through, and its release would then never come here:
    // keeping the press pairs every press the model is told of with its release.
    event->accept();
}

void ColourTargetItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (ColourTargetsLayerModel *model = m_layer->model())
        model->setTargetPressed(size_t(m_index), false);
    QGraphicsItem::mouseReleaseEvent(event);
}

QVariant ColourTargetItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == QGraphicsItem::ItemPositionChange) {
        const QPointF proposed = value.value<QPointF>();
        ColourTargetsLayerModel *model = m_layer->model();
        // The flag is tested first so that the layer's own placement is not sent back to the model
        // as an edit.
        const bool accepted = m_layer->isUpdating() || (model && model->moveTarget(size_t(m_index), proposed));
        // Returning the current position cancels the move.
        if (!accepted)
            return pos();
        return QGraphicsItem::itemChange(change, QVariant::fromValue(proposed));
    }
    // This notice comes after the change, so flags() already holds the new state.
    if (change == QGraphicsItem::ItemFlagsHaveChanged)
        setCursor((flags() & QGraphicsItem::ItemIsMovable) ? Qt::ArrowCursor : Qt::ForbiddenCursor);
    return QGraphicsItem::itemChange(change, value);
}
