#include "commands/ArchiveObjectEvent.h"

ArchiveObjectEvent::ArchiveObjectEvent(QEvent::Type type, int archiveTypeId, Archive::ObjectId objectId)
    : QEvent(type), archiveTypeId(archiveTypeId)
{
    // objectId + 1 would wrap for INVALID_OBJECT (or ask for four billion bits once widened).
    if (objectId != Archive::INVALID_OBJECT)
        objectIds = makeBitvector(size_t(objectId) + 1, objectId);
}

Archive::ObjectId ArchiveObjectEvent::singleSelectedId() const
{
    return objectIds.count() == 1 ? Archive::ObjectId(objectIds.find_first()) : Archive::INVALID_OBJECT;
}
