#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// The settings of stacking this unit with others (array 0, object 13).
class StackingProperties : public StandInObject<StackingProperties, 300>
{
public:
    static constexpr const char *className = "StackingProperties";
};
