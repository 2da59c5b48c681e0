#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// The overrides that the output shows instead of or on top of the video (misc_state array 9, object 0).
class VideoModeState : public StandInObject<VideoModeState, 115>
{
public:
    static constexpr const char *className = "VideoModeState";
};
