#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInValue.h"

// Luminance and colour space settings, globally or per group.
struct ColourParameters : StandInValue<ColourParameters, 124>
{
    static constexpr const char *className = "ColourParameters";
};
