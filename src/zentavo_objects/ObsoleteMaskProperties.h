#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInValue.h"

// The base part of the masking sub-preset of old projects; it occurs only nested in ObsoleteMaskingPreset and has no
// factory.
struct ObsoleteMaskProperties : StandInValue<ObsoleteMaskProperties, 201>
{
    static constexpr const char *className = "ObsoleteMaskProperties";
};
