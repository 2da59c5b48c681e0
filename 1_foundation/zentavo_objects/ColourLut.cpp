/*
 * Streams the three fields in one order shared by reader and writer.
 */
#include "zentavo_objects/ColourLut.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

InStream &operator>>(InStream &in, ColourLut &lut)
{
    in >> lut.strength >> lut.dataId >> lut.enabled;
    // The id is read even when dropped, so the stream stays in step: version 362 gives 0, 363
    // keeps it.
    if (in.version() <= ColourLut::LastVersionWithStaleDataId)
        lut.dataId = 0;
    return in;
}

OutStream &operator<<(OutStream &out, const ColourLut &lut)
{
    return out << lut.strength << lut.dataId << lut.enabled;
}
