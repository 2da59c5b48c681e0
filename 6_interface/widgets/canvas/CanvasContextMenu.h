#pragma once
// Opens the action manager's context menu of a canvas object (a fixture or a group: its array id
// and object id) at the event's screen position, with the event's scene position, and accepts the
// event. Returns once the menu has closed. GUI thread only.

#include "archive/ArchiveTypes.h"

class QGraphicsSceneContextMenuEvent;

void openCanvasContextMenu(Archive::ArrayId arrayId, Archive::ObjectId objectId, QGraphicsSceneContextMenuEvent *event);
