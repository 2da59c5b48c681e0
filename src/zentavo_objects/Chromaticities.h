#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/DefaultChromaticities.h"
#include "zentavo_objects/StandInValue.h"

#include <QPointF>

// Three primaries, a white point and a white luminance (nits).
struct Chromaticities : StandInValue<Chromaticities, 213>
{
    static constexpr const char *className = "Chromaticities";

    QPointF red = defaultChromaticities::red;
    QPointF green = defaultChromaticities::green;
    QPointF blue = defaultChromaticities::blue;
    QPointF white = defaultChromaticities::white;
    double luminance = 1000.0;
};
