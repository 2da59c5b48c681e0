/*
 * Registers both list types with Qt's meta-type system by name.
 */
#include "panel_comms/ParameterWriteList.h"

void registerParameterWriteListTypes()
{
    qRegisterMetaType<ParameterWriteList>("ParameterWriteList");
    qRegisterMetaType<SharedParameterWriteList>("SharedParameterWriteList");
}
