#pragma once
// The array numbers of the project database and the fixed places of its single-instance objects,
// all in the current database (0). The project set-up creates the objects at these places; every
// other part of the program reaches them through these references.

#include "archive/ObjectRef.h"

#include <cstdint>

// Arrays of the project database.
constexpr Archive::ArrayId MISC_ARRAY_ID = 0; // single-instance settings objects
constexpr Archive::ArrayId FIXTURE_TEMPLATE_ARRAY_ID = 1;
constexpr Archive::ArrayId FIXTURE_ARRAY_ID = 2;
constexpr Archive::ArrayId GROUP_ARRAY_ID = 3;
constexpr Archive::ArrayId PRESET_ARRAY_ID = 4;
constexpr Archive::ArrayId LIVE_CONTROL_ARRAY_ID = 5; // LiveControlValue per profile parameter, at its index
constexpr Archive::ArrayId PANEL_ARRAY_ID = 6; // discovered panel-network nodes, up to 2048
constexpr Archive::ArrayId VIDEO_INPUT_ARRAY_ID = 8;
constexpr Archive::ArrayId MISC_STATE_ARRAY_ID = 9; // single-instance run-time state objects
constexpr Archive::ArrayId LAYER_ARRAY_ID = 10;
constexpr Archive::ArrayId USAGE_TRACKER_ARRAY_ID = 11;
constexpr Archive::ArrayId MIREL_ITEMS_ARRAY_ID = 12; // seam and module items, one per panel fixture, at its id
constexpr Archive::ArrayId FIXTURE_TEMPLATE_STATE_ARRAY_ID = 14; // run-time state, one per template
constexpr Archive::ArrayId OUTPUT_COLORIMETRY_ARRAY_ID = 15; // one per template, at its state's id
constexpr Archive::ArrayId FRAME_STORE_METADATA_ARRAY_ID = 18;
constexpr Archive::ArrayId SPECTRAL_PREVIEW_PARAMS_ARRAY_ID = 20;

namespace WellKnownObjects {

constexpr Archive::ObjectRef misc(Archive::ObjectId id)
{
    return Archive::ObjectRef(Archive::CURRENT_DATABASE, MISC_ARRAY_ID, id);
}
constexpr Archive::ObjectRef miscState(Archive::ObjectId id)
{
    return Archive::ObjectRef(Archive::CURRENT_DATABASE, MISC_STATE_ARRAY_ID, id);
}
constexpr Archive::ObjectRef usageTracker(Archive::ObjectId id)
{
    return Archive::ObjectRef(Archive::CURRENT_DATABASE, USAGE_TRACKER_ARRAY_ID, id);
}

} // namespace WellKnownObjects

// Settings objects (array 0). Ids 6, 8, 11, 18 and 19 have no constant.
constexpr Archive::ObjectRef canvasPropertiesRef = WellKnownObjects::misc(0);
constexpr Archive::ObjectRef videoPropertiesRef = WellKnownObjects::misc(1);
constexpr Archive::ObjectRef presetDirectoryRef = WellKnownObjects::misc(2); // ArchiveDirectory<Preset, 4u>
constexpr Archive::ObjectRef liveControlProfileRef = WellKnownObjects::misc(3);
constexpr Archive::ObjectRef guiStateRef = WellKnownObjects::misc(4);
constexpr Archive::ObjectRef mirelModeDataRef = WellKnownObjects::misc(5);
constexpr Archive::ObjectRef archiveImageDataRef = WellKnownObjects::misc(7);
constexpr Archive::ObjectRef dorskConfigurationRef = WellKnownObjects::misc(9);
constexpr Archive::ObjectRef failoverPropertiesRef = WellKnownObjects::misc(10);
constexpr Archive::ObjectRef ipControlProfileRef = WellKnownObjects::misc(12);
constexpr Archive::ObjectRef stackingPropertiesRef = WellKnownObjects::misc(13);
constexpr Archive::ObjectRef projectPropertiesRef = WellKnownObjects::misc(14);
constexpr Archive::ObjectRef testPatternPropertiesRef = WellKnownObjects::misc(15);
constexpr Archive::ObjectRef fallbackFrameRef = WellKnownObjects::misc(16);
constexpr Archive::ObjectRef frameStoreDirectoryRef =
    WellKnownObjects::misc(17); // ArchiveDirectory<FrameImageMetadata, 18u>
constexpr Archive::ObjectRef spectralPreviewDirectoryRef =
    WellKnownObjects::misc(20); // ArchiveDirectory<SpectralPreviewPanelInfo, 20u>

// The preset being edited, read as a Preset by most users.
constexpr Archive::ObjectRef editPresetRef(Archive::CURRENT_DATABASE, PRESET_ARRAY_ID, 0);

// Run-time state objects (array 9). Id 19 has no constant.
constexpr Archive::ObjectRef videoModeStateRef = WellKnownObjects::miscState(0);
constexpr Archive::ObjectRef configuredFixturesRef = WellKnownObjects::miscState(1);
constexpr Archive::ObjectRef panelProgressRef = WellKnownObjects::miscState(2);
constexpr Archive::ObjectRef panelNetworkStateRef = WellKnownObjects::miscState(3);
constexpr Archive::ObjectRef videoTimingStateRef = WellKnownObjects::miscState(4);
constexpr Archive::ObjectRef liveControlStateRef = WellKnownObjects::miscState(5);
constexpr Archive::ObjectRef mirelAdjacentFixturesRef = WellKnownObjects::miscState(6);
constexpr Archive::ObjectRef mirelModeStateRef = WellKnownObjects::miscState(7);
constexpr Archive::ObjectRef remoteAppStateRef = WellKnownObjects::miscState(8);
constexpr Archive::ObjectRef videoSnapshotStateRef = WellKnownObjects::miscState(9);
constexpr Archive::ObjectRef videoPipelineStateRef = WellKnownObjects::miscState(10);
constexpr Archive::ObjectRef failoverNetworkStateRef = WellKnownObjects::miscState(11);
constexpr Archive::ObjectRef spectrelStateRef = WellKnownObjects::miscState(12);
constexpr Archive::ObjectRef outputColorimetryStateRef = WellKnownObjects::miscState(13);
constexpr Archive::ObjectRef panelOutputStateRef = WellKnownObjects::miscState(14);
constexpr Archive::ObjectRef cameraStateRef = WellKnownObjects::miscState(15);
constexpr Archive::ObjectRef stackingMemberStateRef = WellKnownObjects::miscState(16);
constexpr Archive::ObjectRef stackingCommunicationStateRef = WellKnownObjects::miscState(17);
constexpr Archive::ObjectRef fixtureErrorsRef = WellKnownObjects::miscState(18);
constexpr Archive::ObjectRef spectralPreviewUiParamsRef = WellKnownObjects::miscState(20);
constexpr Archive::ObjectRef spectralPreviewOutputRef = WellKnownObjects::miscState(21);

// Usage trackers (array 11).
constexpr Archive::ObjectRef videoInputUsageTrackerRef = WellKnownObjects::usageTracker(0);
constexpr Archive::ObjectRef fixtureUsageTrackerRef = WellKnownObjects::usageTracker(1);
constexpr Archive::ObjectRef groupUsageTrackerRef = WellKnownObjects::usageTracker(2);
