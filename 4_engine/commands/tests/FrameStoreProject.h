#pragma once
// A project with the frame store (directory and both arrays), the still-image objects, the video
// properties, the snapshot state and a current preset fed by HDMI 1 with a 1920x1080 window at
// (16, 8); the HDMI input has a signal. Shared by the tests of the frame-store commands and of
// the models over the frame store, with a helper that commits one stored frame.

#include "command_helpers/FrameStoreDirectory.h"

#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/VideoInputKey.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoSnapshotState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QByteArray>

#include <functional>
#include <memory>

namespace command_test {

inline constexpr VideoInputKey Hdmi{VideoInputKey::Hdmi, 0};

class FrameStoreProject : public object_test::ProjectTestDatabase
{
public:
    FrameStoreProject()
        : ProjectTestDatabase({{FRAME_STORE_METADATA_ARRAY_ID, 0x80000000u, QStringLiteral("frame_store"), 24},
                               {FRAME_STORE_DATA_ARRAY_ID, 0x80000000u, QStringLiteral("frame_store_data"), 24}})
    {
        add(MISC_ARRAY_ID, std::make_unique<FrameStoreDirectory>(), frameStoreDirectoryRef.objectId);
        add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), videoModeStateRef.objectId);
        add(MISC_ARRAY_ID, std::make_unique<FallbackFrame>(), fallbackFrameRef.objectId);
        add(MISC_ARRAY_ID, std::make_unique<ProjectProperties>(), projectPropertiesRef.objectId);
        add(MISC_ARRAY_ID, std::make_unique<VideoProperties>(), videoPropertiesRef.objectId);
        add(MISC_STATE_ARRAY_ID, std::make_unique<VideoSnapshotState>(), videoSnapshotStateRef.objectId);
        auto preset = std::make_unique<Preset>();
        auto input = std::make_unique<VideoInputPreset>(Hdmi);
        input->window = {16, 8, 1920, 1080};
        preset->setVideoInputPreset(input);
        preset->setVideoInput(Hdmi);
        add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
        auto state = std::make_unique<VideoInputState>();
        state->key = Hdmi;
        state->locked = true;
        add(VIDEO_INPUT_ARRAY_ID, std::move(state));
    }
};

// Commits one stored frame named "frame" with the image bytes under the user number; the
// metadata may be changed first. Returns its frame id.
Archive::ObjectId storeCommittedFrame(double number, const QByteArray &image = QByteArray(64, 'x'),
                                      const std::function<void(FrameImageMetadata &)> &change = {});

} // namespace command_test
