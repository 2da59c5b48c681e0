#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInValue.h"

#include <QtGlobal>

// Red, green, blue and overall gains (0xFFFF full scale).
struct ColourGains : StandInValue<ColourGains, 127>
{
    static constexpr const char *className = "ColourGains";

    quint16 red = 0xFFFF;
    quint16 green = 0xFFFF;
    quint16 blue = 0xFFFF;
    quint16 intensity = 0xFFFF;
};
