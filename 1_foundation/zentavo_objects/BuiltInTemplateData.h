#pragma once
// The fixed data that the template reader merges into every panel type it loads: the built-in
// parameter definitions of each device class, the device-level colour-correction set, the
// per-module (LDM) sets, the built-in test patterns and the default operating mode.
//
// Every set is built once, on its first request, and read-only afterwards; any thread may ask,
// also several at once (each is a function-local static). The per-LDM template list is the one
// exception: the application fills it with addLdmParameterTemplate before the fixture library
// loads templates; it is guarded, so reading it while it is filled is safe as well.

#include "zentavo_objects/OperatingModeEntry.h"
#include "zentavo_objects/Parameter.h"

#include <QString>
#include <QtGlobal>

#include <map>
#include <vector>

// The built-in set of a device class: 0 Fixture, 1 RootNode, 2 Subdevice, 3 the distribution
// unit; an empty list for every other class.
const std::vector<Parameter> &builtInParameters(qint32 fixtureClass);

// The device-level colour-correction parameters of a panel type with the ColourCorrection
// capability.
const std::vector<Parameter> &colourCorrectionParameters();

// Appends a copy to the per-LDM template list.
void addLdmParameterTemplate(const Parameter &parameter);
// The module-edge parameters of an h by v module grid (PID 510 with instances 0 to h(v+1)-1, PID
// 511 with instances 0 to v(h+1)-1), then a copy of the per-LDM template list for each module
// 0 to hv-1, with the module number as instance.
std::vector<Parameter> ldmParameters(quint16 horizontalLdms, quint16 verticalLdms);

// The patterns every receiver card shows: 0 None, 1 Identify, 2 White, 3 Red, 4 Green, 5 Blue,
// translated in the context "FixtureTemplate" when first asked for.
const std::map<quint8, QString> &builtInTestPatterns();

// Id 0, names "Normal Mode" and four times "Normal", description "A general use mode".
const OperatingModeEntry &defaultOperatingMode();
