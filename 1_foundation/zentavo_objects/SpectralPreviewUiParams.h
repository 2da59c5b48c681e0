#pragma once
// The interface settings of the spectral preview (misc_state array 9, object 20): the colour
// temperature of the white previewed and the directory key (batch hash) of the panel entry
// previewed. Stream form (every version): int32 temperature, uint32 selectedBatchHash.
//
// A plain value owned by the project database, used under its rules.

#include "archive/ObjectBase.h"

#include <QtGlobal>

#include <memory>

class SpectralPreviewUiParams : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 342; }

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    qint32 temperature = 6500; // kelvin
    quint32 selectedBatchHash = 0; // 0: the built-in "Simulated" entry
};
