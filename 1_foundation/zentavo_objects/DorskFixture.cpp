/*
 * Saves and loads the unit purely through the BaseFixture code, so a field added to this class
 * would need streaming here.
 */
#include "zentavo_objects/DorskFixture.h"

#include "zentavo_objects/CopyWithoutId.h"

DorskFixture::DorskFixture(quint32 templateId) : BaseFixture(templateId) { }

void DorskFixture::read(InStream &in)
{
    readBlock(in);
}

void DorskFixture::write(OutStream &out) const
{
    BaseFixture::write(out);
}

std::unique_ptr<Archive::ObjectBase> DorskFixture::clone() const
{
    return copyWithoutId(*this);
}
