#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// The part that fixtures and distribution units share.
class BaseFixture : public StandInObject<BaseFixture, 178>
{
public:
    static constexpr const char *className = "BaseFixture";
};
