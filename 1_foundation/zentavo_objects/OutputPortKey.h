#pragma once
// A port of the panel network as the platform definitions ask about it: the output number and the
// sub-port behind it (the distribution-unit index), ordered by port, then sub-port. It is the
// panel's interface record under the name the definitions use.
//
// OutputPortInfo is the record of one port in the discovered network: the ports at which the same
// panel chain was also found (the port's channel loops, ChannelLoopState). OutputPortMap is the
// discovered network's records by port. Plain values; any thread.

#include "zentavo_objects/ChannelLoopState.h"
#include "zentavo_objects/Panel.h"

#include <map>

using OutputPortKey = Panel::Interface;
using OutputPortInfo = ChannelLoopState::Connections;
using OutputPortMap = std::map<OutputPortKey, OutputPortInfo>;
