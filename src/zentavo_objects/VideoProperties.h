#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// The output and video settings of the project (array 0, object 1).
class VideoProperties : public StandInObject<VideoProperties, 109>
{
public:
    static constexpr const char *className = "VideoProperties";
};
