#pragma once
// The stored frames as the remote control addresses them: by the user number under which the
// frame-store directory files them. Handlers look a frame up once here and hand its object id
// (the frame id of the frame commands and of the video mode state) to everything below.
//
// Main thread: the project database is read as committed.

#include "zentavo_objects/FrameImageMetadata.h"

#include "archive/ArchiveTypes.h"

#include <memory>
#include <optional>

namespace RemoteApi {

struct StoredFrame
{
    std::shared_ptr<const FrameImageMetadata> metadata;
    Archive::ObjectId id = Archive::INVALID_OBJECT;
};

// The frame filed under exactly that number; none when the directory has no such entry (or the
// project has no frame-store directory).
std::optional<StoredFrame> findStoredFrame(double userNumber);
// The user number of the frame with that object id; none when no entry names it.
std::optional<double> storedFrameNumber(Archive::ObjectId frameId);

} // namespace RemoteApi
