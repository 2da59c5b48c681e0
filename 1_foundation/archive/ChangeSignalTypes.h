#pragma once
// Registers the change values with the Qt meta-type system under "Archive::ObjectChangeSignal"
// and "Archive::ArrayChangeSignal" (and the parameter names of the directory signal), so that
// they can travel through queued connections. Called by the transponders' constructors;
// registering again is harmless.

namespace Archive {

void registerChangeSignalTypes();

} // namespace Archive
