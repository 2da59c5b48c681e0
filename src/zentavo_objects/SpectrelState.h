#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// Project-wide state of the colour-space editing (misc_state array 9, object 12).
class SpectrelState : public StandInObject<SpectrelState, 212>
{
public:
    static constexpr const char *className = "SpectrelState";
};
