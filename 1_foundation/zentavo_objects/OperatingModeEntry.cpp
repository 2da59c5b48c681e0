/*
 * Streams an operating mode as id, description and a names block, which the writer puts out
 * unconditionally and the reader expects from version 386 on.
 */
#include "zentavo_objects/OperatingModeEntry.h"

#include "zentavo_objects/ValueStreams.h"

InStream &operator>>(InStream &in, OperatingModeEntry &entry)
{
    in >> entry.id >> entry.description;
    if (in.version() >= OperatingModeEntry::FirstVersionWithNames)
        readValueBlock(in, entry.names);
    return in;
}

OutStream &operator<<(OutStream &out, const OperatingModeEntry &entry)
{
    out << entry.id << entry.description;
    writeValueBlock(out, entry.names);
    return out;
}
