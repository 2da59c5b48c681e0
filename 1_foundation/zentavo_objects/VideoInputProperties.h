#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInValue.h"

// The base part of a video input preset; it occurs only as a block nested in VideoInputPreset and has no factory.
struct VideoInputProperties : StandInValue<VideoInputProperties, 107>
{
    static constexpr const char *className = "VideoInputProperties";
};
