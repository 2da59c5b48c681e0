/*
 * Moves a profile's metadata to and from a stream and compares two sets of metadata field by
 * field. read() and write() must name the same fields in the same order, since apart from the
 * blocks nothing on the stream marks where a field starts. Versions pass through FixturePackId,
 * which packs each into one 32-bit number. The path takes no part in either direction, so read()
 * leaves it as it was.
 */
#include "zentavo_objects/CachedProfile.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"
#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/FixturePackId.h"
#include "zentavo_objects/ValueStreams.h"

namespace Calvio {

namespace {

// The smallest operating mode entry: its id and an empty string's length.
constexpr uint64_t ProfileModeEntryBytes = 1 + 4;

} // namespace

bool CommonMetadata::operator==(const CommonMetadata &other) const
{
    return name == other.name && id == other.id && identity == other.identity &&
        softwareVersion == other.softwareVersion && firmwareVersion == other.firmwareVersion &&
        firmwareRevision == other.firmwareRevision && note == other.note && operatingModes == other.operatingModes &&
        timestamp == other.timestamp;
}

void CachedProfile::read(InStream &in)
{
    // The packed versions need temporaries because they are unpacked only after the fields around
    // them have been read.
    quint32 software = 0;
    quint32 firmware = 0;
    in >> metadata.name >> metadata.id;
    readValueBlock(in, metadata.identity);
    in >> software >> firmware >> metadata.firmwareRevision >> metadata.note;
    metadata.softwareVersion = FixturePackId::unpackVersion(software);
    metadata.firmwareVersion = FixturePackId::unpackVersion(firmware);

    in.beginType(Archive::TypeCode::Map);
    quint32 count = 0;
    in >> count;
    // The count comes from the stream, so it is checked against the smallest entry size, 5 bytes,
    // before the loop relies on it.
    in.checkCount(count, ProfileModeEntryBytes);
    // Without this, modes from an earlier content of the object would survive next to those just
    // read.
    metadata.operatingModes.clear();
    for (quint32 i = 0; i < count; ++i) {
        quint8 modeId = 0;
        QString modeName;
        in >> modeId >> modeName;
        metadata.operatingModes[modeId] = modeName; // a repeated id: the later name
    }
    in.endType(Archive::TypeCode::Map);
    in >> metadata.timestamp;
}

void CachedProfile::write(OutStream &out) const
{
    out << metadata.name << metadata.id;
    writeValueBlock(out, metadata.identity);
    out << FixturePackId::packVersion(metadata.softwareVersion) << FixturePackId::packVersion(metadata.firmwareVersion)
        << metadata.firmwareRevision << metadata.note;
    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(metadata.operatingModes.size());
    for (const auto &[modeId, modeName] : metadata.operatingModes)
        out << modeId << modeName;
    out.endType(Archive::TypeCode::Map);
    out << metadata.timestamp;
}

std::unique_ptr<Archive::ObjectBase> CachedProfile::clone() const
{
    return copyWithoutId(*this);
}

} // namespace Calvio
