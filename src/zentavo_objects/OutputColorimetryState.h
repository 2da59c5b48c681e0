#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// Project-wide colorimetry state (misc_state array 9, object 13).
class OutputColorimetryState : public StandInObject<OutputColorimetryState, 220>
{
public:
    static constexpr const char *className = "OutputColorimetryState";
};
