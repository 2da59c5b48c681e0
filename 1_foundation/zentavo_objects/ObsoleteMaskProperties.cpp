/*
 * Streams the old masking properties field by field; reader and writer share one order, which
 * starts with the first byte and not the flag, so the order of the members is no guide to it.
 */
#include "zentavo_objects/ObsoleteMaskProperties.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

InStream &operator>>(InStream &in, ObsoleteMaskProperties &properties)
{
    return in >> properties.firstByte >> properties.flag >> properties.rect >> properties.uuid >>
        properties.secondByte >> properties.firstSigned >> properties.secondSigned >> properties.unsignedValue;
}

OutStream &operator<<(OutStream &out, const ObsoleteMaskProperties &properties)
{
    return out << properties.firstByte << properties.flag << properties.rect << properties.uuid << properties.secondByte
               << properties.firstSigned << properties.secondSigned << properties.unsignedValue;
}
