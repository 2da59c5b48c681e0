#pragma once
// The emitter spectra and coefficients of one panel batch for the spectral preview (array
// "spectral_preview_params", 20), filed in the spectral preview directory under its batch hash
// (0 for the built-in "Simulated" entry). Stream form (every version): string name, uint32
// batchHash, then the parameters in their Veridel::RgbfPanelParams form.
//
// A plain value owned by the project database; copies own their sample arrays.

#include "zentavo_objects/VeridelRgbfPanelParams.h"

#include "archive/ArchiveDirectory.h"
#include "archive/ObjectBase.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class SpectralPreviewPanelInfo : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 344; }

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    QString name;
    quint32 batchHash = 0;
    Veridel::RgbfPanelParams params;
};

// The numbered directory of the spectral preview entries (array 0, object 20), keyed by batch
// hash.
template<> struct ArchiveDirectoryTypeId<SpectralPreviewPanelInfo, 20u>
{
    static constexpr uint32_t value = 345;
};

using SpectralPreviewDirectory = ArchiveDirectory<SpectralPreviewPanelInfo, 20u>;
