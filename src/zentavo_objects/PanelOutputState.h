#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// Output counts of the panels (misc_state array 9, object 14).
class PanelOutputState : public StandInObject<PanelOutputState, 222>
{
public:
    static constexpr const char *className = "PanelOutputState";
};
