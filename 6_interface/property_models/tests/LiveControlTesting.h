#pragma once
// What the live-control model tests share: the seven objects the model reads, a template of
// seven channels, and the process-wide template library over a user folder of the test run.

#include "zentavo_objects/LiveControlProfileTemplate.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QString>

class LiveControlLibrary;

namespace live_control_test {

// Adds the live-control profile, IP-control profile, live-control state, stacking properties,
// member and communication states and the project properties, each as a new object.
void addLiveControlObjects(object_test::ProjectTestDatabase &project);

// "Seven": three 8-bit and two 16-bit parameters.
LiveControlProfileTemplate sevenChannelTemplate();

// The library, loaded once for the test run with an empty user folder of its own.
LiveControlLibrary &library();
// The library's user folder.
QString libraryFolder();
// The library with the template listed (as the project's).
LiveControlLibrary &libraryWith(const LiveControlProfileTemplate &profileTemplate);

} // namespace live_control_test
