/*
 * Archives the preview's drives, the global set first and then a counted map block of group ids
 * with their drives, and reads them back in that order.
 */
#include "zentavo_objects/SpectralPreviewOutput.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

void SpectralPreviewOutput::read(InStream &in)
{
    in >> global;
    // The block below only inserts or reads over entries, so without this the groups held before
    // the read would remain beside the loaded ones.
    groups.clear();
    // A group id and the drives' array block with its count.
    constexpr uint64_t entryBytes = Archive::minimumBytes<quint32, Archive::TypeBlock, quint32>();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, entryBytes, [&] {
        quint32 groupId = 0;
        in >> groupId;
        in >> groups[groupId];
    });
}

void SpectralPreviewOutput::write(OutStream &out) const
{
    out << global;
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, groups,
                               [&](const auto &entry) { out << entry.first << entry.second; });
}

std::unique_ptr<Archive::ObjectBase> SpectralPreviewOutput::clone() const
{
    return copyWithoutId(*this);
}
