#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInValue.h"

// Spectral light settings, globally or per group.
struct VeridelParameters : StandInValue<VeridelParameters, 340>
{
    static constexpr const char *className = "VeridelParameters";

    bool enabled = false;
    double spectralPreference = 100.0;
    double spectralBoost = 1.0;
    bool spectralBalanceEnabled = false;
};
