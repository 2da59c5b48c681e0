/*
 * Streams a pack's record of one panel type, with matching field order in both operators. The
 * firmware parts are skipped, so reading into a used entry leaves its old parts in place.
 */
#include "zentavo_objects/FixturePackEntry.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "zentavo_objects/FixturePackId.h"
#include "zentavo_objects/ValueStreams.h"

namespace {

qint32 readSmallValue(InStream &in)
{
    quint8 value = 0;
    in >> value;
    return value;
}

} // namespace

InStream &operator>>(InStream &in, FixturePackFixtureEntry &entry)
{
    readValueBlock(in, entry.key);
    entry.spare1 = readSmallValue(in);
    entry.spare2 = readSmallValue(in);
    entry.spare3 = readSmallValue(in);
    entry.fixtureClass = readSmallValue(in);
    // The stream holds the version as one packed number, so it needs a local before it can be
    // unpacked.
    quint32 toolVersion = 0;
    in >> entry.name >> toolVersion >> entry.revision >> entry.releaseNote;
    entry.toolVersion = FixturePackId::unpackVersion(toolVersion);
    return in;
}

OutStream &operator<<(OutStream &out, const FixturePackFixtureEntry &entry)
{
    writeValueBlock(out, entry.key);
    // The casts keep the low eight bits: -1 goes out as 255, and 300 would go out as 44.
    out << quint8(entry.spare1) << quint8(entry.spare2) << quint8(entry.spare3) << quint8(entry.fixtureClass);
    return out << entry.name << FixturePackId::packVersion(entry.toolVersion) << entry.revision << entry.releaseNote;
}
