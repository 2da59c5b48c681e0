/*
 * Registers both batch types by name, before queued calls carry them.
 */
#include "zentavo_objects/ParameterWriteList.h"

void registerParameterWriteListTypes()
{
    qRegisterMetaType<ParameterWriteList>("ParameterWriteList");
    qRegisterMetaType<SharedParameterWriteList>("SharedParameterWriteList");
}
