#pragma once
// Callbacks a database's owner installs: after every delivery of committed changes, and around
// saves. Empty members are not called.

#include "archive/ArchiveTypes.h"

#include <functional>

namespace Archive {

struct DatabaseCallbacks
{
    // After the change signals of every commit, on the committing thread.
    std::function<void(DatabaseId)> commitCallback;
    // A save starts (true) or ends (false).
    void (*saveNotify)(DatabaseId databaseId, bool starting) = nullptr;
    // An array starts to be written, with its number of slots.
    void (*arrayStarted)(DatabaseId databaseId, ArrayId arrayId, uint32_t slotCount) = nullptr;
    // A slot starts to be written.
    void (*objectStarted)(DatabaseId databaseId, ArrayId arrayId, uint32_t slotIndex) = nullptr;
};

} // namespace Archive
