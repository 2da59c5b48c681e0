/*
 * Builds the project that frame command tests run against and stores ready-made frames in it. The
 * constructor puts the singleton objects under their well-known ids, so code that looks them up by
 * reference finds them. storeCommittedFrame then goes through an edit of the frame-store directory
 * and commits, so a frame it returns is already part of the project.
 */
#include "commands/tests/FrameStoreProject.h"

#include "commands/helpers/FrameStoreDirectory.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoSnapshotState.h"

#include "archive/Archive.h"

#include <memory>

namespace command_test {

FrameStoreProject::FrameStoreProject()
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
    // The same input key is used for the preset's input settings, its selected input and the input
    // state below; a different key in one of them would separate the window from the signal.
    auto input = std::make_unique<VideoInputPreset>(FrameStoreHdmi);
    input->window = {16, 8, 1920, 1080};
    preset->setVideoInputPreset(input);
    preset->setVideoInput(FrameStoreHdmi);
    add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
    auto state = std::make_unique<VideoInputState>();
    state->key = FrameStoreHdmi;
    state->locked = true;
    add(VIDEO_INPUT_ARRAY_ID, std::move(state));
}

Archive::ObjectId storeCommittedFrame(double number, const QByteArray &image,
                                      const std::function<void(FrameImageMetadata &)> &change)
{
    // Starts invalid and is filled in by addObject inside the edit; the lambda captures it by
    // reference so that it can be returned.
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    commitEdit([&] {
        Archive::ObjectPtr holder;
        FrameStoreDirectory &directory = editedFrameStoreDirectory(holder);
        auto metadata = std::make_unique<FrameImageMetadata>();
        metadata->name = QStringLiteral("frame");
        // Runs after the default name is set, so a test can replace the name too, and before the
        // metadata is handed over to the directory.
        if (change)
            change(*metadata);
        auto data = std::make_unique<FrameImageData>();
        data->compressedImageData = *compressFrameImage(image);
        // The size before compression, 64 for the default image.
        data->originalSize = image.size();
        Archive::addObject(FRAME_STORE_DATA_ARRAY_ID, id, Archive::ObjectPtr(std::move(data)));
        // The metadata goes in under the id the image data received, which ties the two together,
        // so the data has to be added first.
        directory.addAs(Archive::ObjectPtr(std::move(metadata)), id, Archive::CURRENT_DATABASE, number);
    });
    return id;
}

} // namespace command_test
