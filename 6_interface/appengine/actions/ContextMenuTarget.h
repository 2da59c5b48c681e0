#pragma once
// What a right click on the canvas hit: the clicked point in scene coordinates when the caller
// has one, and the archive array and object id of the clicked object (array 0 with object 0 for
// the canvas itself, array 0 with object 5 for a Mirel module). Reset: no point, both ids -1.

#include "archive/ArchiveTypes.h"

#include <QPointF>

struct ContextMenuTarget
{
    void reset()
    {
        hasScenePosition = false;
        scenePosition = QPointF(0.0, 0.0);
        arrayId = Archive::ArrayId(-1);
        objectId = Archive::ObjectId(-1);
    }
    bool isReset() const
    {
        return !hasScenePosition && arrayId == Archive::ArrayId(-1) && objectId == Archive::ObjectId(-1);
    }

    bool hasScenePosition = false;
    QPointF scenePosition{0.0, 0.0};
    Archive::ArrayId arrayId = Archive::ArrayId(-1);
    Archive::ObjectId objectId = Archive::ObjectId(-1);
};
