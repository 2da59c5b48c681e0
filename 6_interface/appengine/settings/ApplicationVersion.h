#pragma once
// The software version of this program, fixed when it is built (the project version of the
// build with its pre-release suffix). The application's versioned settings are kept below a group named after it.

#include "vortan_core/SoftwareVersion.h"

SoftwareVersion applicationSoftwareVersion();
