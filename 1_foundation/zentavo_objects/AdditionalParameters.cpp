/*
 * Holds a single list, created empty on the first call.
 */
#include "zentavo_objects/AdditionalParameters.h"

std::vector<Parameter> &additionalParameterDefinitions()
{
    static std::vector<Parameter> definitions;
    return definitions;
}
