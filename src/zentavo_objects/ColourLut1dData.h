#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/ColourLutData.h"
#include "zentavo_objects/StandInObject.h"

// A one-dimensional look-up table.
class ColourLut1dData : public StandInObject<ColourLut1dData, 263, ColourLutData>
{
public:
    static constexpr const char *className = "ColourLut1dData";
};
