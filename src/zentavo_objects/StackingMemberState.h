#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// The members of the unit's stack (misc_state array 9, object 16).
class StackingMemberState : public StandInObject<StackingMemberState, 301>
{
public:
    static constexpr const char *className = "StackingMemberState";
};
