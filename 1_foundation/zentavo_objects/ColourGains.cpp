/*
 * Streams the four gains bare, in one order that the reader and the writer have to share.
 */
#include "zentavo_objects/ColourGains.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

InStream &operator>>(InStream &in, ColourGains &gains)
{
    return in >> gains.red >> gains.green >> gains.blue >> gains.intensity;
}

OutStream &operator<<(OutStream &out, const ColourGains &gains)
{
    return out << gains.red << gains.green << gains.blue << gains.intensity;
}
