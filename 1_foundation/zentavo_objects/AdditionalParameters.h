#pragma once
// The process-wide list of parameter definitions that the program adds to those of every fixture
// template (the colour-management parameters of the unit, registered once at start-up by the
// application before the fixture library loads). Main thread.

#include "zentavo_objects/Parameter.h"

#include <vector>

std::vector<Parameter> &additionalParameterDefinitions();
