/*
 * Streams a calibration bank entry, with both enumerations passing through int32.
 */
#include "zentavo_objects/ColCalEntry.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

InStream &operator>>(InStream &in, ColCalEntry &entry)
{
    qint32 scope = 0;
    qint32 type = 0;
    in >> entry.id >> entry.name >> scope >> type;
    entry.scope = Parameter::Scope(scope);
    entry.type = CalibrationType(type);
    // Older streams lack this flag; reading it anyway would consume the following data. The entry
    // then keeps the value it had.
    if (in.version() >= ColCalEntry::FirstVersionWithMlcFlag)
        in >> entry.hasMlcData;
    return in;
}

OutStream &operator<<(OutStream &out, const ColCalEntry &entry)
{
    return out << entry.id << entry.name << qint32(entry.scope) << qint32(entry.type) << entry.hasMlcData;
}
