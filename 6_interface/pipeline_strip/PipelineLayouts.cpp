/*
 * Empties layouts for the strip's widgets, chooses the flags of a click and supplies the arrow
 * between groups. clearLayout works through a layout tree depth first, and the arrow goes through
 * QPixmapCache, so calls at one size share one drawing.
 */
#include "pipeline_strip/PipelineLayouts.h"

#include "widgets/style/ZentavoStyle.h"

#include "zentavo_objects/IconFiles.h"

#include <QLayout>
#include <QLineF>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QWidget>

uint pipelineClickFlags(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testFlag(Qt::ControlModifier) ? 3 : 5;
}

void clearLayout(QLayout *layout)
{
    if (!layout)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *inner = item->layout()) {
            clearLayout(inner);
            // A nested layout is its own layout item, so this deletes the item too; the continue
            // avoids a second delete below.
            delete inner;
            continue;
        }
        if (QWidget *widget = item->widget()) {
            widget->setParent(nullptr);
            widget->hide();
            // Deferred deletion lets an event handler of the widget that is still running finish
            // first.
            widget->deleteLater();
        }
        delete item;
    }
}

QPixmap pipelineSeparatorPixmap()
{
    const int width = int(dpiScaled(18));
    const int height = int(2 * dpiScaled(4) + dpiScaled(76));
    const QString key = QStringLiteral("pipeline_arrow_separator_%1x%2").arg(width).arg(height);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap(width, height);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        const QColor colour = ZentavoStyle::colours().text;
        const QPen pen(colour, dpiScaled(3), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        // At scale 1 the height is 84, giving 42.5, the middle of pixel row 42.
        const qreal y = height / 2 + 0.5;
        drawArrow(&painter, pen, colour, QLineF(0, y, width, y), false, dpiScaled(7), dpiScaled(9));
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}
