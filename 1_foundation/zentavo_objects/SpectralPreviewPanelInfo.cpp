/*
 * Streams one panel entry as its name, batch hash and parameters, in the same order both ways, and
 * clones it through copyWithoutId.
 */
#include "zentavo_objects/SpectralPreviewPanelInfo.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void SpectralPreviewPanelInfo::read(InStream &in)
{
    in >> name >> batchHash >> params;
}

void SpectralPreviewPanelInfo::write(OutStream &out) const
{
    out << name << batchHash << params;
}

std::unique_ptr<Archive::ObjectBase> SpectralPreviewPanelInfo::clone() const
{
    return copyWithoutId(*this);
}
