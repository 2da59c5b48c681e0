#pragma once
// A registry of real stacked endpoint paths and ids for the stacking server's tests, fuzz target
// and benchmark, over recording handlers that keep their values in a map:
//
//   override/blackout/enabled, override/blackout/fade-time, override/freeze/enabled (write-only
//   here, to show that actions never travel), output/global-colour/brightness (0..1) and gamma,
//   own getters and setters; output/spectrel/{panel-type}/mode (0..5) and red/x, group 14, over
//   the panel types "type-1" ... "type-<n>"; system/processor-name (not stacked) and
//   system/actions/reboot (write-only, not stacked), own.
//
// Main thread.

#include "remote_api/registry/EndPointId.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <utility>

namespace stacking_test {

struct StackingHandlers
{
    // By endpoint id and key text ("" for a path without a parameter).
    std::map<std::pair<RemoteApi::EndPointId, QString>, QVariant> values;
    // One line per set: "<id>[<key>]=<value>".
    QStringList sets;
    int panelTypes = 1;
};

StackingHandlers &stackingHandlers();
RemoteApi::EndPointId endpointId(const QString &path);
// Installs the registry with that many panel types and the starting values.
void installStackingRegistry(int panelTypes = 1);

} // namespace stacking_test
