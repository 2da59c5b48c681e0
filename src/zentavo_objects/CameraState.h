#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// The state of the camera-control connection (misc_state array 9, object 15).
class CameraState : public StandInObject<CameraState, 265>
{
public:
    static constexpr const char *className = "CameraState";
};
