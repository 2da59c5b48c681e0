#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInValue.h"

#include <QtGlobal>

// A colour space choice with its white point temperature (kelvin) and gamma (4.12 fixed point).
struct ColourSpace : StandInValue<ColourSpace, 123>
{
    static constexpr const char *className = "ColourSpace";

    quint32 kind = 0;
    bool flag = false;
    quint16 temperature = 0xFFFF;
    quint16 gamma = 0x1000;
};
