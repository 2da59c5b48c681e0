#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// Which state object describes each video input (usage_tracker array 11, object 0).
class VideoInputUsageTracker : public StandInObject<VideoInputUsageTracker, 218>
{
public:
    static constexpr const char *className = "VideoInputUsageTracker";
};
