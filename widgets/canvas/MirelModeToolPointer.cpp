// Pointer interaction of the Mirel mode: hover, selection by clicks and bands, the module menu.
// This form selects nothing yet.

#include "widgets/canvas/MirelModeTool.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>

void MirelModeTool::itemsAtPoint(const QPointF &point, FixtureToMirelMap &hits)
{
    Q_UNUSED(point);
    Q_UNUSED(hits);
}

FixtureToMirelMap MirelModeTool::itemsInRect(const QRectF &band, const QPointF &point)
{
    Q_UNUSED(band);
    Q_UNUSED(point);
    return {};
}

void MirelModeTool::handleMousePress(QGraphicsSceneMouseEvent *event)
{
    Q_UNUSED(event);
}

void MirelModeTool::handleMouseMove(QGraphicsSceneMouseEvent *event)
{
    Q_UNUSED(event);
}

void MirelModeTool::handleMouseRelease(QGraphicsSceneMouseEvent *event)
{
    Q_UNUSED(event);
    navigationHistory.clear();
}

void MirelModeTool::showContextMenu(QGraphicsSceneContextMenuEvent *event)
{
    Q_UNUSED(event);
}
