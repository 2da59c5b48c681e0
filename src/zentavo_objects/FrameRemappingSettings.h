#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInValue.h"

// How input frames are remapped to output frames.
struct FrameRemappingSettings : StandInValue<FrameRemappingSettings, 240>
{
    static constexpr const char *className = "FrameRemappingSettings";
};
