#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// The canvas settings.
class CanvasProperties : public StandInObject<CanvasProperties, 108>
{
public:
    static constexpr const char *className = "CanvasProperties";
};
