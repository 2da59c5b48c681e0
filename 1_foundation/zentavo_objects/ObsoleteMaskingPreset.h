#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInValue.h"

#include <QtGlobal>

// The masking sub-preset of old projects, read and dropped.
struct ObsoleteMaskingPreset : StandInValue<ObsoleteMaskingPreset, 200>
{
    static constexpr const char *className = "ObsoleteMaskingPreset";

    quint64 mask = ~quint64(0);
};
