/*
 * Streams the id as one byte, so it must stay within 0 to 255 to come back unchanged, then the
 * name.
 */
#include "zentavo_objects/FanControlSettingEntry.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

InStream &operator>>(InStream &in, FanControlSettingEntry &entry)
{
    quint8 id = 0;
    in >> id >> entry.name;
    entry.id = id;
    return in;
}

OutStream &operator<<(OutStream &out, const FanControlSettingEntry &entry)
{
    return out << quint8(entry.id) << entry.name;
}
