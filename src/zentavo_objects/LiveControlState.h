#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// Whether live-control frames come in (misc_state array 9, object 5).
class LiveControlState : public StandInObject<LiveControlState, 133>
{
public:
    static constexpr const char *className = "LiveControlState";

    bool signalPresent = false;
    bool secondFlag = false;
};
