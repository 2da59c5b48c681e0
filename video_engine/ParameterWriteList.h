#pragma once
// The panel parameter writes that the panel processor hands to the panel network in one batch:
// per node address (ascending) the (PID, raw big-endian value) pairs of that node in the order in
// which they are to be written. The batch is shared: after the hand-over the engine thread never
// touches it again, and the last owner frees it. Both names are registered meta types (the
// PanelProcessor constructor registers them) so that a batch can travel in a queued call.

#include "zentavo_objects/NodeAddress.h"
#include "zentavo_objects/PID.h"

#include <QByteArray>
#include <QMetaType>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

using ParameterWriteList = std::map<NodeAddress, std::vector<std::pair<PID, QByteArray>>>;
using SharedParameterWriteList = std::shared_ptr<ParameterWriteList>;

// Delivers one batch to the panel network; the application binds it to a queued call of its
// "setPanelParameters" method, tests to a recorder. Called on the engine thread.
using ParameterWriter = std::function<void(SharedParameterWriteList)>;

Q_DECLARE_METATYPE(ParameterWriteList)
Q_DECLARE_METATYPE(SharedParameterWriteList)
