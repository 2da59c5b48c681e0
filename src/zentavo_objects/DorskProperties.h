#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInValue.h"

// The user settings of one distribution unit.
struct DorskProperties : StandInValue<DorskProperties, 174>
{
    static constexpr const char *className = "DorskProperties";
};
