#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// What a connected remote management application reports about itself (misc_state array 9, object 8).
class RemoteAppState : public StandInObject<RemoteAppState, 177>
{
public:
    static constexpr const char *className = "RemoteAppState";
};
