#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/Chromaticities.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/HdrStatus.h"
#include "zentavo_objects/PqLuminanceSettings.h"
#include "zentavo_objects/StandInObject.h"

// The colorimetry of one fixture type (output_colorimetry array, array 15).
class OutputColorimetry : public StandInObject<OutputColorimetry, 219>
{
public:
    static constexpr const char *className = "OutputColorimetry";

    FixTemplateKey templateKey;
    Chromaticities firstGamut;
    Chromaticities secondGamut;
    HdrStatus hdrStatus;
    PqLuminanceSettings pqSettings;
};
