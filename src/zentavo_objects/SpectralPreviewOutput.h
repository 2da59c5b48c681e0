#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

// The result of the spectral preview (misc_state array 9, object 21).
class SpectralPreviewOutput : public StandInObject<SpectralPreviewOutput, 343>
{
public:
    static constexpr const char *className = "SpectralPreviewOutput";
};
