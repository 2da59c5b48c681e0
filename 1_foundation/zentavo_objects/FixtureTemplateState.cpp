/*
 * Streams the key's three fields and then the gamut set; read takes them in the order write puts
 * them out, so a change to one needs the other.
 */
#include "zentavo_objects/FixtureTemplateState.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void FixtureTemplateState::read(InStream &in)
{
    in >> key.manufacturerId >> key.familyId >> key.productId;
    readGamutSet(in, gamuts);
}

void FixtureTemplateState::write(OutStream &out) const
{
    out << key.manufacturerId << key.familyId << key.productId;
    writeGamutSet(out, gamuts);
}

std::unique_ptr<Archive::ObjectBase> FixtureTemplateState::clone() const
{
    return copyWithoutId(*this);
}
