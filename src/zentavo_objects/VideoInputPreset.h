#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInValue.h"
#include "zentavo_objects/VideoInputKey.h"

// The per-input processing settings of a preset.
struct VideoInputPreset : StandInValue<VideoInputPreset, 106>
{
    static constexpr const char *className = "VideoInputPreset";

    VideoInputKey key;
};
