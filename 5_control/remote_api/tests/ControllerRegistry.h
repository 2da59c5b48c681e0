#pragma once
// A small endpoint registry installed for the controller's tests and benchmarks: recording
// handlers that keep their values in a map, answer the codes a test asks for and write one line
// per call.
//
//   input/ports/hdmi/{port}/brightness 9, contrast 10   group 2, collection of ports 1 and 2
//   output/global-colour/brightness 1 (Float 0..1), gamma 2 (Float 1..4), limit 3 (Integer 1..128)
//                                                        group 5
//   output/network/bit-depth 5 (Integer 8..12)          own getter and setter
//   output/status/temperature 4 (Float, R/O)            group 6, read-only
//   presets/active/number 6 (Integer 1..128)            own getter and setter
//   system/enabled 7 (Boolean), system/mode 8 (Enum ProcessorType), system/processor-name 11
//   (String)                                            own getters and setters
//   system/uptime 12 (Integer, R/O)                     own getter
//   override/blackout/enabled 13 (Boolean), fade-time 14 (Integer 0..10000)
//                                                        group 7
//   devices/statistics/associated-count 15, online-count 16 (Integer, R/O)
//                                                        group 8, read-only

#include "remote_api/controller/EndPointRegistry.h"

#include <QStringList>

#include <functional>
#include <map>

namespace remote_test {

struct RecordingHandlers
{
    QStringList calls;
    std::map<RemoteApi::EndPointId, QVariant> values;
    // A code other than 3 answers that endpoint's getter with it and no value.
    std::map<RemoteApi::EndPointId, RemoteApi::ResponseCode> getterCodes;
    // Runs inside the own setter of system/processor-name before it stores.
    std::function<RemoteApi::TransactionResult(const QVariant &value)> processorNameSetter;
};

RecordingHandlers &handlers();
// Builds and installs the tree and tables; resets the handlers' state.
void installTestRegistry();

} // namespace remote_test
