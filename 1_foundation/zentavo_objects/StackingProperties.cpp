/*
 * Streams the role, id, enabled groups and name; only reading looks at the stream's version.
 */
#include "zentavo_objects/StackingProperties.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void StackingProperties::read(InStream &in)
{
    mode = readEnum8<StackingMode>(in);
    in >> stackingId;
    readStackGroups(in, enabledGroups);
    // A version 428 stream ends after the groups, so reading a name would consume the bytes that
    // follow.
    if (in.version() >= FirstVersionWithName)
        in >> stackingName;
}

void StackingProperties::write(OutStream &out) const
{
    writeEnum8(out, mode);
    out << stackingId;
    writeStackGroups(out, enabledGroups);
    out << stackingName;
}

std::unique_ptr<Archive::ObjectBase> StackingProperties::clone() const
{
    return copyWithoutId(*this);
}
