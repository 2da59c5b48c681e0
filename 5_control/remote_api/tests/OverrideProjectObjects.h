#pragma once
// The project objects the frame store, override and processing endpoints read, for their tests,
// fuzz targets and benchmarks: the frame store (directory and both arrays), the video mode state,
// the project and test-pattern settings, the seam and module switches, the snapshot state, the
// Spectrel and colorimetry states, an empty look-up table, and an edit preset fed by HDMI 1 (which
// has a signal) with a default colour part and active area. Header-only: the fuzz program and the
// benchmarks compile it without the test fixtures.
//
// Main thread only.

#include "command_helpers/FrameStoreDirectory.h"
#include "zentavo_objects/ActiveAreaPreset.h"
#include "zentavo_objects/ColourLutData.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/MirelModeData.h"
#include "zentavo_objects/OutputColorimetryState.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/VideoInputKey.h"
#include "zentavo_objects/VideoInputPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoSnapshotState.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/EditTransaction.h"

#include <QUuid>

#include <memory>
#include <vector>

namespace endpoint_test {

// The frame store's two arrays, for the project database's constructor.
inline std::vector<Archive::ArrayDefinition> frameStoreArrays()
{
    return {{FRAME_STORE_METADATA_ARRAY_ID, 0x80000000u, QStringLiteral("frame_store"), 24},
            {FRAME_STORE_DATA_ARRAY_ID, 0x80000000u, QStringLiteral("frame_store_data"), 24}};
}

// Opens the project (gives it its identifier) and adds the objects.
inline void addOverrideProjectObjects(object_test::ProjectTestDatabase &project)
{
    Archive::setDatabaseUuid(QUuid::createUuid(), project.id());
    project.add(MISC_ARRAY_ID, std::make_unique<VideoProperties>(), videoPropertiesRef.objectId);
    project.add(MISC_ARRAY_ID, std::make_unique<FrameStoreDirectory>(), frameStoreDirectoryRef.objectId);
    project.add(MISC_ARRAY_ID, std::make_unique<FallbackFrame>(), fallbackFrameRef.objectId);
    project.add(MISC_ARRAY_ID, std::make_unique<ProjectProperties>(), projectPropertiesRef.objectId);
    project.add(MISC_ARRAY_ID, std::make_unique<TestPatternProperties>(), testPatternPropertiesRef.objectId);
    project.add(MISC_ARRAY_ID, std::make_unique<MirelModeData>(), mirelModeDataRef.objectId);
    project.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), videoModeStateRef.objectId);
    project.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoSnapshotState>(), videoSnapshotStateRef.objectId);
    project.add(MISC_STATE_ARRAY_ID, std::make_unique<SpectrelState>(), spectrelStateRef.objectId);
    project.add(MISC_STATE_ARRAY_ID, std::make_unique<OutputColorimetryState>(), outputColorimetryStateRef.objectId);
    project.add(ColourLutData::TableArrayId, std::make_unique<ColourLutData>(), ColourLutData::TableObjectId);
    const VideoInputKey hdmi{VideoInputKey::Hdmi, 0};
    auto preset = std::make_unique<EditPreset>();
    std::unique_ptr<ColourPreset> part = std::make_unique<ColourPreset>();
    preset->setColourPreset(part);
    std::unique_ptr<ActiveAreaPreset> area = std::make_unique<ActiveAreaPreset>();
    preset->setActiveAreaPreset(area);
    auto input = std::make_unique<VideoInputPreset>(hdmi);
    input->window = {0, 0, 1920, 1080};
    preset->setVideoInputPreset(input);
    preset->setVideoInput(hdmi);
    project.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
    auto state = std::make_unique<VideoInputState>();
    state->key = hdmi;
    state->locked = true;
    project.add(VIDEO_INPUT_ARRAY_ID, std::move(state));
}

// Files a frame named name, with a few image bytes, under the number; returns its object id.
inline Archive::ObjectId storeTestFrame(double number, const QString &name)
{
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::EditTransaction transaction;
    Archive::ObjectPtr holder;
    FrameStoreDirectory &directory = editedFrameStoreDirectory(holder);
    auto metadata = std::make_unique<FrameImageMetadata>();
    metadata->name = name;
    auto data = std::make_unique<FrameImageData>();
    const QByteArray image(64, 'x');
    data->compressedImageData = *compressFrameImage(image);
    data->originalSize = image.size();
    Archive::addObject(FRAME_STORE_DATA_ARRAY_ID, id, Archive::ObjectPtr(std::move(data)));
    directory.addAs(Archive::ObjectPtr(std::move(metadata)), id, Archive::CURRENT_DATABASE, number);
    transaction.commit();
    return id;
}

} // namespace endpoint_test
