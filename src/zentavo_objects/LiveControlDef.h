#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInValue.h"

// One parameter of a live-control profile template.
struct LiveControlDef : StandInValue<LiveControlDef, 121>
{
    static constexpr const char *className = "LiveControlDef";
};
