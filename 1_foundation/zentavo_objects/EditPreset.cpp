/*
 * Streams the live preset as the Preset fields followed by one id, and clones it through its base
 * part alone.
 */
#include "zentavo_objects/EditPreset.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void EditPreset::read(InStream &in)
{
    if (in.version() >= NoBaseBlockVersion) {
        Preset::read(in);
    } else {
        in.beginType(Preset::staticTypeId());
        Preset::read(in);
        in.endType(Preset::staticTypeId());
    }
    in >> activePresetId;
}

void EditPreset::write(OutStream &out) const
{
    Preset::write(out);
    out << activePresetId;
}

std::unique_ptr<Archive::ObjectBase> EditPreset::clone() const
{
    auto copy = std::make_unique<EditPreset>();
    // Assigns only the Preset part, so the copy's activePresetId stays at its INVALID_OBJECT
    // default.
    static_cast<Preset &>(*copy) = *this;
    copy->setId(Archive::INVALID_OBJECT);
    return copy;
}
