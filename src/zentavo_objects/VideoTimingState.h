#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"
#include "zentavo_objects/VideoInputKey.h"

#include <map>

// Measured frame rates per input and the rate the panels follow (misc_state array 9, object 4).
class VideoTimingState : public StandInObject<VideoTimingState, 129>
{
public:
    static constexpr const char *className = "VideoTimingState";

    std::map<VideoInputKey, double> inputFrameRates;
    double outputFrameRate = -1.0;
};
