#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// The settings of the processor's test patterns (array 0, object 15).
class TestPatternProperties : public StandInObject<TestPatternProperties, 322>
{
public:
    static constexpr const char *className = "TestPatternProperties";
};
