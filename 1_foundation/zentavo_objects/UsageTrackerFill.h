#pragma once
// Fills the three usage trackers of the current project after it was created or opened, in one
// edit transaction: whatever the trackers held (a project file stores their contents) is emptied
// first, so nothing counts twice; then every VideoInputState of the video input array as
// committed, and every template, fixture and preset as the transaction sees them, are added. A
// tracker missing from its slot is left out.
//
// On an archive failure the transaction is abandoned, the failure is logged with the array and
// object it names and returned; the trackers then keep their committed state. Call it on the
// thread that owns the project's edits, outside another transaction of it.

#include "archive/ArchiveException.h"

#include <optional>

std::optional<Archive::archive_exception> fillUsageTrackers();

// The same inside the calling thread's open transaction, whose archive failures propagate: for
// commands that rebuild the trackers as part of their edit.
void rebuildUsageTrackers();
