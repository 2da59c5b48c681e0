/*
 * Streams the fields of one parameter in a fixed order; reading adapts to older layouts, while
 * writing produces the full current one.
 */
#include "zentavo_objects/LiveControlDef.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

InStream &operator>>(InStream &in, LiveControlDef &parameter)
{
    in >> parameter.code >> parameter.width;
    if (in.version() >= LiveControlDef::FirstVersionWithByteOrder)
        in >> parameter.byteOrder;
    else
        parameter.byteOrder = 1;
    in >> parameter.minimum >> parameter.maximum >> parameter.instance;
    // Without a stored target the field keeps what the caller's object held, 255 in a fresh one.
    if (in.version() >= LiveControlDef::FirstVersionWithTarget)
        in >> parameter.target;
    return in;
}

OutStream &operator<<(OutStream &out, const LiveControlDef &parameter)
{
    return out << parameter.code << parameter.width << parameter.byteOrder << parameter.minimum << parameter.maximum
               << parameter.instance << parameter.target;
}
