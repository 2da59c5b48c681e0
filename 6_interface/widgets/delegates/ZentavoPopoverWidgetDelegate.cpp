/*
 * Gives popovers a fixed look: only painting does any work, while the edge, margin and hit test
 * functions ignore their arguments.
 */
#include "widgets/delegates/ZentavoPopoverWidgetDelegate.h"

#include "zentavo_objects/IconFiles.h"

#include <QMargins>
#include <QPainter>

void ZentavoPopoverWidgetDelegate::setEdge(int) { }

QMargins ZentavoPopoverWidgetDelegate::contentsMargins(bool)
{
    return QMargins();
}

bool ZentavoPopoverWidgetDelegate::hitTest(const QRect &, const QPoint &)
{
    return false;
}

void ZentavoPopoverWidgetDelegate::paint(QPainter *painter, const QRect &rect, int, int, bool, bool)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QColor(0x20, 0x40, 0x80));
    painter->setBrush(QColor(0x12, 0x12, 0x12));
    const double radius = dpiScaled(4);
    // The half-pixel inset puts the one pixel wide outline on pixel centres and inside the
    // rectangle, so antialiasing does not spread its straight sides over two pixels.
    painter->drawRoundedRect(QRectF(rect.x() + 0.5, rect.y() + 0.5, rect.width() - 1, rect.height() - 1), radius,
                             radius, Qt::AbsoluteSize);
    painter->restore();
}

ZentavoPopoverWidgetDelegate *ZentavoPopoverWidgetDelegate::instance()
{
    static ZentavoPopoverWidgetDelegate delegate;
    return &delegate;
}
