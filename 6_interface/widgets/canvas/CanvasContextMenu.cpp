/*
 * Packs a canvas item's ids and the event's scene point into a menu target and hands it to the
 * shared action manager.
 */
#include "widgets/canvas/CanvasContextMenu.h"

#include "appengine/actions/ActionManager.h"

#include <QGraphicsSceneContextMenuEvent>

void openCanvasContextMenu(Archive::ArrayId arrayId, Archive::ObjectId objectId, QGraphicsSceneContextMenuEvent *event)
{
    ContextMenuTarget target;
    target.hasScenePosition = true;
    target.scenePosition = event->scenePos();
    target.arrayId = arrayId;
    target.objectId = objectId;
    event->accept();
    ActionManager::instance()->execContextMenu(target, event->screenPos());
}
