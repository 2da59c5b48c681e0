#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// Progress of the block transfers to the panels (misc_state array 9, object 2).
class PanelProgress : public StandInObject<PanelProgress, 125>
{
public:
    static constexpr const char *className = "PanelProgress";
};
