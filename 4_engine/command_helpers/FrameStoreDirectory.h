#pragma once
// The frame store's directory (user number <-> frame id), filed the way the preset directory is;
// its edits (addAs, removeByNumber, insertRestored, renumber) are members of Directory. A frame is
// its FrameImageMetadata (array 18) and its FrameImageData (array 19) under one object id.
// Main thread.

#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/ArchiveDirectory.h"
#include "archive/ObjectHandle.h"

using FrameStoreDirectory = ArchiveDirectory<FrameImageMetadata, FRAME_STORE_METADATA_ARRAY_ID>;

constexpr Archive::ArrayId FRAME_STORE_DATA_ARRAY_ID = 19;
// The user numbers that a caller may ask for.
constexpr unsigned int FirstFrameUserNumber = 1;
constexpr unsigned int LastFrameUserNumber = 50;

// The committed directory, null when the project has none; the handle keeps it alive.
const FrameStoreDirectory *committedFrameStoreDirectory(Archive::ConstObjectPtr &holder);
// The directory as a writable copy in the open edit transaction; a missing one throws
// Archive::archive_exception (FindError), failing the step.
FrameStoreDirectory &editedFrameStoreDirectory(Archive::ObjectPtr &holder);

// Whether a committed frame holds exactly that user number.
bool isFrameUserNumberTaken(double number);
