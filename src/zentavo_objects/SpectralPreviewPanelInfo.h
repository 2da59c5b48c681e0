#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "archive/ArchiveDirectory.h"
#include "zentavo_objects/StandInObject.h"

// The spectra of one panel batch for the spectral preview (spectral_preview_params array, array 20).
class SpectralPreviewPanelInfo : public StandInObject<SpectralPreviewPanelInfo, 344>
{
public:
    static constexpr const char *className = "SpectralPreviewPanelInfo";
};

// The numbered directory of the spectral preview entries (array 0, object 20).
template<> struct ArchiveDirectoryTypeId<SpectralPreviewPanelInfo, 20u>
{
    static constexpr uint32_t value = 345;
};
