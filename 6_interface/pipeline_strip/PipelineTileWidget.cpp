/*
 * Displays one tile and forwards mouse input to it or to the property widget list. setTile links
 * the tile's signals to repainting and hiding, and drops the cached size that minimumSizeHint
 * computes on demand. The guarded pointer turns null when the tile is destroyed, so the handlers
 * that use the tile test it first. Status tips are sent as events that travel up the parent
 * widgets.
 */
#include "pipeline_strip/PipelineTileWidget.h"

#include "pipeline_strip/PipelineLayouts.h"
#include "property_widgets/PropertyEditorsWidget.h"

#include "appengine/selection/PropertyWidgetList.h"
#include "pipeline_tiles/PipelineTile.h"
#include "zentavo_objects/IconFiles.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusTipEvent>

PipelineTileWidget::PipelineTileWidget(PropertyWidgetList *list, QWidget *parent)
    : TranslatableWidget(parent), m_list(list)
{
    const int margin = qRound(dpiScaled(4));
    setContentsMargins(margin, margin, margin, margin);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PipelineTileWidget::setTile(PipelineTile *tile)
{
    // Null is let through even when no tile is set, so that setTile(nullptr) hides a new widget
    // too.
    if (tile && tile == m_tile.data())
        return;
    // Without this the former tile would go on triggering repaints, and its destruction would hide
    // the widget while it shows the new one.
    if (m_tile)
        disconnect(m_tile, nullptr, this, nullptr);
    m_tile = tile;
    if (tile) {
        connect(tile, &PipelineTile::stateChanged, this, qOverload<>(&QWidget::update));
        connect(tile, &PipelineTile::repaintRequested, this, qOverload<>(&QWidget::update));
        connect(tile, &QObject::destroyed, this, &QWidget::hide);
    }
    setVisible(tile != nullptr);
    // A negative size marks the cache as empty; updateGeometry then makes the layout ask for the
    // hint again.
    m_cachedMinimumSize = QSize(-1, -1);
    updateGeometry();
}

QSize PipelineTileWidget::sizeHint() const
{
    return minimumSizeHint();
}

QSize PipelineTileWidget::minimumSizeHint() const
{
    if (m_cachedMinimumSize.width() >= 0 && m_cachedMinimumSize.height() >= 0)
        return m_cachedMinimumSize;
    const QSizeF tileSize = m_tile ? m_tile->size() : QSizeF(0, 0);
    const QMargins margins = contentsMargins();
    if (m_tile) {
        // At scale 1 a 76 x 76 tile gives 4 + 76 + 4 = 84 each way.
        m_cachedMinimumSize = QSize(qRound(margins.left() + tileSize.width() + margins.right()),
                                    qRound(margins.top() + tileSize.height() + margins.bottom()));
    } else {
        m_cachedMinimumSize = QSize(0, 0);
    }
    return m_cachedMinimumSize;
}

void PipelineTileWidget::retranslate()
{
    if (m_tile)
        m_tile->retranslate();
}

void PipelineTileWidget::mousePressEvent(QMouseEvent *event)
{
    if (!m_tile || !m_list)
        return;
    m_list->select(PropertyEditorsWidget::relatedEditorIds(m_tile->propertyId()),
                   pipelineClickFlags(event->modifiers()));
}

void PipelineTileWidget::mouseDoubleClickEvent(QMouseEvent *)
{
    if (m_tile)
        m_tile->activate();
}

void PipelineTileWidget::enterEvent(QEvent *)
{
    if (!m_tile)
        return;
    const QString tip = m_tile->statusTip();
    if (tip.isEmpty())
        return;
    QStatusTipEvent event(tip);
    QApplication::sendEvent(this, &event);
}

void PipelineTileWidget::leaveEvent(QEvent *)
{
    QStatusTipEvent event{QString()};
    QApplication::sendEvent(this, &event);
}

void PipelineTileWidget::paintEvent(QPaintEvent *)
{
    if (!m_tile)
        return;
    QPainter painter(this);
    painter.translate(contentsRect().topLeft());
    m_tile->paint(&painter);
}
