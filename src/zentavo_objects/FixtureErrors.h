#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// The errors that the fixtures report (misc_state array 9, object 18).
class FixtureErrors : public StandInObject<FixtureErrors, 303>
{
public:
    static constexpr const char *className = "FixtureErrors";
};
