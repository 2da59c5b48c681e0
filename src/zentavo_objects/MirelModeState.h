#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// Run-time state of the seam and module adjustment mode (misc_state array 9, object 7).
class MirelModeState : public StandInObject<MirelModeState, 139>
{
public:
    static constexpr const char *className = "MirelModeState";
};
