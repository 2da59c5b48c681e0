// Editing the active area on the canvas: the scene's copy of the rectangle, moving and resizing
// it by its handles, the two tool tips and the handle cursors.
#include "widgets/canvas/CanvasScenePrivate.h"

#include <QGraphicsSceneMouseEvent>

void CanvasScenePrivate::onActiveAreaGeometryChanged(const QRectF &oldRect, const QRectF &newRect)
{
    Q_UNUSED(oldRect);
    activeAreaRect = newRect;
}

void CanvasScenePrivate::hoverActiveArea(const QGraphicsSceneMouseEvent &event)
{
    Q_UNUSED(event);
}

void CanvasScenePrivate::dragActiveArea(const QPointF &scenePos, bool alt)
{
    Q_UNUSED(scenePos);
    Q_UNUSED(alt);
}

void CanvasScenePrivate::moveActiveArea(const QPointF &scenePos, bool alt)
{
    Q_UNUSED(scenePos);
    Q_UNUSED(alt);
}

void CanvasScenePrivate::resizeActiveArea(const QPointF &scenePos, bool alt)
{
    Q_UNUSED(scenePos);
    Q_UNUSED(alt);
}

void CanvasScenePrivate::updateActiveAreaToolTips(int handle)
{
    Q_UNUSED(handle);
}

void CanvasScenePrivate::commitActiveAreaToPresetEditor(int handle)
{
    Q_UNUSED(handle);
}

void CanvasScenePrivate::updateHandleCursor(int handle, bool movable, bool ratioFixed)
{
    Q_UNUSED(handle);
    Q_UNUSED(movable);
    Q_UNUSED(ratioFixed);
}

int CanvasScenePrivate::activeAreaHandleAt(const QPointF &scenePos, double tolerance) const
{
    Q_UNUSED(scenePos);
    Q_UNUSED(tolerance);
    return 0;
}

double CanvasScenePrivate::sceneUnitsPerScreenPixel(const QGraphicsSceneMouseEvent &event)
{
    Q_UNUSED(event);
    return 0;
}
