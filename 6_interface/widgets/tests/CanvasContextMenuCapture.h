#pragma once
// For the canvas item tests: sends a context-menu event to an item and records the target of the
// action manager's menu that opens, closing it again from a zero-time timer inside its loop.

#include "appengine/actions/ActionManager.h"

#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QMenu>
#include <QTimer>

struct CapturedContextMenu
{
    bool shown = false;
    ContextMenuTarget target;
};

inline CapturedContextMenu sendContextMenu(QGraphicsScene &scene, QGraphicsItem *item,
                                           QGraphicsSceneContextMenuEvent &event)
{
    CapturedContextMenu captured;
    QTimer::singleShot(0, [&captured] {
        ActionManager *actions = ActionManager::instance();
        if (QMenu *menu = actions->currentMenu()) {
            captured.shown = true;
            captured.target = actions->contextMenuTarget();
            menu->close();
        }
    });
    scene.sendEvent(item, &event);
    return captured;
}
