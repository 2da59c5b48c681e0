#pragma once
// Batches of panel parameter writes: per node address (ascending), the (PID, raw big-endian value)
// pairs in the order in which they were queued. The shared form travels in queued calls from the
// engine thread to the panel controller; nobody changes a batch after handing it over, and the
// last owner frees it.

#include "zentavo_objects/NodeAddress.h"
#include "zentavo_objects/PID.h"

#include <QByteArray>
#include <QMetaType>

#include <map>
#include <memory>
#include <utility>
#include <vector>

using ParameterWriteList = std::map<NodeAddress, std::vector<std::pair<PID, QByteArray>>>;
using SharedParameterWriteList = std::shared_ptr<const ParameterWriteList>;

Q_DECLARE_METATYPE(ParameterWriteList)
Q_DECLARE_METATYPE(SharedParameterWriteList)

// Registers both meta types under their names ("ParameterWriteList", "SharedParameterWriteList")
// for queued calls; any thread, any number of times.
void registerParameterWriteListTypes();
