#include "command_helpers/FrameStoreDirectory.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

const FrameStoreDirectory *committedFrameStoreDirectory(Archive::ConstObjectPtr &holder)
{
    holder = Archive::getObject(frameStoreDirectoryRef);
    return holder.as<FrameStoreDirectory>();
}

FrameStoreDirectory &editedFrameStoreDirectory(Archive::ObjectPtr &holder)
{
    if (Archive::getPendingObject(frameStoreDirectoryRef).as<FrameStoreDirectory>()) {
        holder = Archive::editObject(frameStoreDirectoryRef);
        if (auto *directory = holder.as<FrameStoreDirectory>())
            return *directory;
    }
    throw Archive::archive_exception(Archive::FindError, Archive::CURRENT_DATABASE, frameStoreDirectoryRef.arrayId,
                                     frameStoreDirectoryRef.objectId);
}

bool isFrameUserNumberTaken(double number)
{
    Archive::ConstObjectPtr holder;
    const FrameStoreDirectory *directory = committedFrameStoreDirectory(holder);
    return directory && directory->objectIdOf(number) != Archive::INVALID_OBJECT;
}
