/*
 * Streams the image as a single byte array; a base block is dealt with on reading only.
 */
#include "zentavo_objects/ArchiveImageData.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void ArchiveImageData::read(InStream &in)
{
    // Has to run first, since in old streams the block precedes the data.
    readBaseBlock(in);
    in >> data;
}

void ArchiveImageData::write(OutStream &out) const
{
    out << data;
}

std::unique_ptr<Archive::ObjectBase> ArchiveImageData::clone() const
{
    return copyWithoutId(*this);
}
