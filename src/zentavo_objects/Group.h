#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// A named, coloured set of fixtures (group array, array 3).
class Group : public StandInObject<Group, 102>
{
public:
    static constexpr const char *className = "Group";
};
