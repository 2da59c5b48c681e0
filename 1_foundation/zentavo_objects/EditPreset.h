#pragma once
// The preset being edited (preset array, object 0): the live settings that the engine shows and
// the interface edits, and the id of the recorded preset applied last (INVALID_OBJECT: none).
// A clone forgets that id, so any edit clears it unless the edit sets it itself (applying a
// preset does, after taking the clone).
//
// Registered as "EditPreset" (221).

#include "zentavo_objects/Preset.h"

#include "archive/ArchiveTypes.h"

class EditPreset : public Preset
{
public:
    static constexpr uint32_t staticTypeId() { return 221; }

    EditPreset() = default;

    // From version 404 the preset's fields, then uint32 active preset id; before, the preset's
    // fields (with their base block) inside a block of 103, then the id.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    quint32 activePresetId = Archive::INVALID_OBJECT;
};
