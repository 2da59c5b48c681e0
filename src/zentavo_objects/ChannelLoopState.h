#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/Panel.h"
#include "zentavo_objects/StandInValue.h"

#include <map>
#include <set>

// Which panel interfaces are joined by loops: interface to the interfaces whose frames arrived there.
struct ChannelLoopState : StandInValue<ChannelLoopState, 182>
{
    static constexpr const char *className = "ChannelLoopState";

    std::map<Panel::Interface, std::set<Panel::Interface>> loops;
};
