/*
 * A view whose transform carries both the zoom and the upward y axis. Zooming either multiplies
 * the current scale or fits a rectangle, and the zoomToItem functions end in zoomToRect(). The
 * scroll bar ranges decide whether the chart is zoomed in: when there is nothing to scroll,
 * zooming out and resizing fall back to zoomToFit().
 */
#include "vortan_widgets/XYPicker.h"

#include "vortan_widgets/DominantWheelDelta.h"
#include "vortan_widgets/XYPickerScene.h"

#include <QGraphicsItem>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

XYPicker::XYPicker(QWidget *parent) : QGraphicsView(parent)
{
    m_scene = new XYPickerScene(this);
    setScene(m_scene);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    setAlignment(Qt::AlignCenter);
    // Mirrors y. The later scale() calls use positive factors and fitInView() keeps the sign, so
    // the flip lasts.
    scale(1, -1);
    connect(m_scene, &XYPickerScene::middleMouseRubberBandDrawn, this,
            [this](const QRectF &rect) { zoomToRect(rect, 0.0f); });
}

bool XYPicker::canScroll() const
{
    return horizontalScrollBar()->minimum() != horizontalScrollBar()->maximum() ||
        verticalScrollBar()->minimum() != verticalScrollBar()->maximum();
}

void XYPicker::zoomIn()
{
    scale(2, 2);
}

void XYPicker::zoomOut()
{
    scale(0.5, 0.5);
    if (!canScroll())
        zoomToFit();
}

void XYPicker::zoomToFit()
{
    fitInView(sceneRect(), Qt::KeepAspectRatio);
}

void XYPicker::zoomToRect(const QRectF &rect, float margin)
{
    const double w = rect.width();
    const double h = rect.height();
    // Width 0.2 with margin 0.1 moves the left edge out by 0.01 and makes the width 0.22.
    fitInView(QRectF(rect.x() - margin * w / 2, rect.y() - margin * h / 2, (1 + margin) * w, (1 + margin) * h),
              Qt::KeepAspectRatio);
}

void XYPicker::zoomToItem(QGraphicsItem *item, float margin)
{
    if (item)
        zoomToRect(item->sceneBoundingRect(), margin);
}

void XYPicker::zoomToItems(const std::vector<QGraphicsItem *> &items, float margin)
{
    QRectF united;
    bool any = false;
    for (QGraphicsItem *item : items) {
        if (!item)
            continue;
        united = any ? united.united(item->sceneBoundingRect()) : item->sceneBoundingRect();
        any = true;
    }
    if (any)
        zoomToRect(united, margin);
}

void XYPicker::wheelEvent(QWheelEvent *event)
{
    // The point under the pointer stays put for this zoom only; the centre anchor is put back at
    // the end for the other zoom calls.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    const int delta = dominantWheelDelta(event).first;
    if (delta <= 0 && !canScroll()) {
        zoomToFit();
    } else {
        // The division is between integers: 120 gives 1.01^12, while a delta below 10 gives
        // exponent 0 and no change.
        const double factor = std::pow(1.01, delta / 10);
        scale(factor, factor);
    }
    event->accept();
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
}

void XYPicker::resizeEvent(QResizeEvent *event)
{
    if (!canScroll())
        zoomToFit();
    QGraphicsView::resizeEvent(event);
}
