/*
 * Takes the error colour from the application style and paints the striped brush as one small
 * pixmap that the brush repeats.
 */
#include "widgets/canvas/CanvasStyleColours.h"

#include "widgets/style/ZentavoStyle.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

QColor CanvasStyleColours::error()
{
    return ZentavoStyle::colours().errorRed;
}

QBrush CanvasStyleColours::stripedBrush(int stripeWidth, const QColor &first, const QColor &second)
{
    const int w = stripeWidth;
    QPixmap tile(2 * w, 2 * w);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    QColor stripe = first;
    if (second.isValid()) {
        // QRect built from two points includes both corners, hence 2w - 1 to cover the tile.
        painter.fillRect(QRect(QPoint(0, 0), QPoint(2 * w - 1, 2 * w - 1)), first);
        stripe = second;
    }
    painter.setBrush(stripe);
    // For w = 4 the tile is 8 x 8: this band runs from the top right to the lower left, and the
    // triangle after it fills the opposite corner, so stripes continue unbroken into the
    // neighbouring tiles.
    painter.drawPolygon(QPolygonF({QPointF(w, 0), QPointF(2 * w, 0), QPointF(0, 2 * w), QPointF(0, w)}));
    painter.drawPolygon(QPolygonF({QPointF(2 * w, w), QPointF(2 * w, 2 * w), QPointF(w, 2 * w)}));
    painter.end();
    return QBrush(tile);
}
