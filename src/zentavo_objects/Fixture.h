#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/BaseFixture.h"
#include "zentavo_objects/StandInObject.h"

// One panel placed on the canvas.
class Fixture : public StandInObject<Fixture, 100, BaseFixture>
{
public:
    static constexpr const char *className = "Fixture";
};
