#pragma once
// The result of the spectral preview (misc_state array 9, object 21): the four emitter drives
// under the global spectral light settings and under each group's own settings. A run refreshes
// what it computes and removes nothing.
//
// Stream form (every version): the global drives (Veridel::Gains form); a map block of uint32
// group id to drives. A repeated group id keeps the drives read last.
//
// A plain value owned by the project database, used under its rules.

#include "zentavo_objects/VeridelGains.h"

#include "archive/ObjectBase.h"

#include <QtGlobal>

#include <map>
#include <memory>

class SpectralPreviewOutput : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 343; }

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    Veridel::Gains global;
    std::map<quint32, Veridel::Gains> groups;
};
