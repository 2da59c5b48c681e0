/*
 * Streams the previewed temperature and then the selected batch hash; read and write must keep the
 * same order for stored settings to load.
 */
#include "zentavo_objects/SpectralPreviewUiParams.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void SpectralPreviewUiParams::read(InStream &in)
{
    in >> temperature >> selectedBatchHash;
}

void SpectralPreviewUiParams::write(OutStream &out) const
{
    out << temperature << selectedBatchHash;
}

std::unique_ptr<Archive::ObjectBase> SpectralPreviewUiParams::clone() const
{
    return copyWithoutId(*this);
}
