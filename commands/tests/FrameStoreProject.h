#pragma once
// A project with the frame store for the tests of the frame commands and models: the frame-store
// directory and both frame arrays, the still-image objects (VideoModeState, FallbackFrame,
// ProjectProperties), the video properties, the snapshot state and a current preset fed by HDMI 1
// with a 1920x1080 window at (16, 8); the HDMI input has a signal. Main thread only.

#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/VideoInputKey.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QByteArray>

#include <functional>
#include <optional>

namespace command_test {

constexpr VideoInputKey FrameStoreHdmi{VideoInputKey::Hdmi, 0};

class FrameStoreProject : public object_test::ProjectTestDatabase
{
public:
    FrameStoreProject();
};

// Commits one stored frame named "frame" with the image bytes under the user number; the
// metadata may be changed first. Returns its frame id.
Archive::ObjectId storeCommittedFrame(double number, const QByteArray &image = QByteArray(64, 'x'),
                                      const std::function<void(FrameImageMetadata &)> &change = {});

} // namespace command_test
