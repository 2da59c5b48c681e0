/*
 * Streams the enabled flag and then the two ports; only the reader tests the version, so the ports
 * are written every time.
 */
#include "zentavo_objects/IpControlProfile.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void IpControlProfile::read(InStream &in)
{
    in >> enabled;
    if (in.version() >= FirstVersionWithPorts)
        in >> telnetPort >> webPort;
}

void IpControlProfile::write(OutStream &out) const
{
    out << enabled << telnetPort << webPort;
}

std::unique_ptr<Archive::ObjectBase> IpControlProfile::clone() const
{
    return copyWithoutId(*this);
}
