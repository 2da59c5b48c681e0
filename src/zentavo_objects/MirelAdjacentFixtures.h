#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// Which fixtures touch which (misc_state array 9, object 6).
class MirelAdjacentFixtures : public StandInObject<MirelAdjacentFixtures, 145>
{
public:
    static constexpr const char *className = "MirelAdjacentFixtures";
};
