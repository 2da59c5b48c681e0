#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInValue.h"

// The definition of one panel parameter: size, access, type, unit and range.
struct Parameter : StandInValue<Parameter, 119>
{
    static constexpr const char *className = "Parameter";
};
