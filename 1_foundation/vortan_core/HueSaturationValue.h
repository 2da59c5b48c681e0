#pragma once
// A colour read as hue (degrees: 0 red, 60 yellow, 120 green, 180 cyan, 240 blue, 300 magenta),
// saturation (0 for the white, 1 on the edge of the reference area, above 1 beyond it) and value
// (brightness, 0 to 1). The display colours of the colour code are built from it in "inverted" form:
// 255 minus the ordinary colour on a 0 to 255 scale. A plain value type.

#include "vortan_core/CieXyz.h"

struct HueSaturationValue
{
    double hue = 0.0;
    double saturation = 0.0;
    double value = 1.0;

    // 255 minus the hexcone colour of hue, saturation and value (red, green, blue in X, Y, Z). Any
    // hue wraps into one turn (360 is 0, -60 is 300). Not clamped.
    CieXyz toInvertedRgb() const;
    // The inverse of toInvertedRgb for saturation and value in 0 ... 1 (hue modulo 360; the hue of
    // pure red comes back as 360). A black colour gives (0, 0, 0).
    static HueSaturationValue fromInvertedRgb(const CieXyz &inverted);
};
