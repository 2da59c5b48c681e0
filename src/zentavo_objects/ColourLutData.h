#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// A look-up table of the project (colour_lut_data array, array 16).
class ColourLutData : public StandInObject<ColourLutData, 262>
{
public:
    static constexpr const char *className = "ColourLutData";
};
