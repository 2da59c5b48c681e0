#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

#include <QtGlobal>

// The interface settings of the spectral preview (misc_state array 9, object 20).
class SpectralPreviewUiParams : public StandInObject<SpectralPreviewUiParams, 342>
{
public:
    static constexpr const char *className = "SpectralPreviewUiParams";

    qint32 temperature = 6500;
    quint32 selectedBatchHash = 0;
};
