/*
 * Helpers for pipeline views: flags for a click, the emptying of a layout, and a cached arrow
 * pixmap that stands as a separator. The pixmap is drawn by drawArrow in sizes that follow the DPI
 * scale.
 */
#include "widgets/pipeline/PipelineLayouts.h"

#include "widgets/style/ZentavoStyle.h"

#include "zentavo_objects/IconFiles.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QWidget>

#include <cmath>

namespace {

// The line from `from` to `to` with a filled head at `to`; the head's length and width in pixels.
void drawArrow(QPainter &painter, const QPointF &from, const QPointF &to, const QPen &pen, qreal headLength,
               qreal headWidth)
{
    painter.setPen(pen);
    const QLineF line(from, to);
    const qreal length = line.length();
    if (length <= 0)
        return;
    const QPointF direction = (to - from) / length;
    const QPointF normal(-direction.y(), direction.x());
    // The shaft ends at the base of the head, so the thick pen does not blunt the tip. A zero
    // length has already returned, as the division above needs.
    const QPointF base = to - direction * headLength;
    painter.drawLine(QLineF(from, base));
    QPainterPath head;
    head.moveTo(to);
    head.lineTo(base + normal * (headWidth / 2));
    head.lineTo(base - normal * (headWidth / 2));
    head.closeSubpath();
    painter.fillPath(head, pen.color());
}

} // namespace

uint pipelineClickFlags(Qt::KeyboardModifiers modifiers)
{
    // Control decides alone: Control with Shift still gives 3, and Shift by itself gives 5.
    return modifiers.testFlag(Qt::ControlModifier) ? 3 : 5;
}

void clearLayout(QLayout *layout)
{
    if (!layout)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        // A nested layout is its own layout item, so deleting inner also deletes item; the
        // continue prevents a second delete below.
        if (QLayout *inner = item->layout()) {
            clearLayout(inner);
            delete inner;
            continue;
        }
        if (QWidget *widget = item->widget()) {
            // Deleting a layout item leaves its widget alive, so the widget is detached here and
            // deleted later by the event loop.
            widget->setParent(nullptr);
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

QPixmap pipelineSeparatorPixmap()
{
    // At scale 1 the pixmap is 18 by 84 (2 * 4 + 76). The arrow runs at y = 42.5, and its head
    // takes the last 7 pixels of the width.
    const int width = int(dpiScaled(18));
    const int height = int(2 * dpiScaled(4) + dpiScaled(76));
    const QString key = QStringLiteral("pipeline_arrow_separator_%1x%2").arg(width).arg(height);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap(width, height);
    pixmap.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished before the pixmap is cached
        // and returned.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = ZentavoStyle::colours().inactiveText;
        const QPen pen(colour, dpiScaled(3), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        const qreal y = height / 2 + 0.5;
        drawArrow(painter, QPointF(0, y), QPointF(width, y), pen, dpiScaled(7), dpiScaled(9));
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}
