#include "command_helpers/VideoSnapshotReset.h"

#include "zentavo_objects/VideoSnapshotState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

namespace ZentavoOperations {

bool resetVideoSnapshot(bool countRequest)
{
    if (!Archive::inTransaction() || !Archive::getPendingObject(videoSnapshotStateRef).as<VideoSnapshotState>())
        return false;
    const Archive::ObjectPtr edited = Archive::editObject(videoSnapshotStateRef);
    auto *state = edited.as<VideoSnapshotState>();
    if (!state)
        return false;
    state->reset();
    if (countRequest)
        ++state->value;
    return true;
}

} // namespace ZentavoOperations
