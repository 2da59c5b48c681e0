#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// The stack's communication state (misc_state array 9, object 17).
class StackingCommunicationState : public StandInObject<StackingCommunicationState, 302>
{
public:
    static constexpr const char *className = "StackingCommunicationState";
};
