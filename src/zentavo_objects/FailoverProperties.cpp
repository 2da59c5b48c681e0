/*
 * Streams the failover settings: the enabled flag, the role, one flag per mode and two timeouts.
 * Only the mode flags changed form between versions, and writing uses the newer one.
 */
#include "zentavo_objects/FailoverProperties.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void FailoverProperties::read(InStream &in)
{
    in >> enabled;
    role = readEnum8<FailoverRole>(in);
    if (in.version() >= NoBaseBlockVersion) {
        in.beginType(Archive::TypeCode::Array);
        quint32 count = 0;
        in >> count;
        in.checkCount(count, 1);
        for (quint32 i = 0; i < count; ++i) {
            bool flag = false;
            in >> flag;
            // Surplus flags still have to be read to reach the end of the block, but are dropped.
            // With fewer flags than ModeCount, the remaining modes keep their earlier values.
            if (i < ModeCount)
                modes[i] = flag;
        }
        in.endType(Archive::TypeCode::Array);
    } else {
        // The older form has no count, so exactly ModeCount flags are read.
        in.beginType(ValueStreams::OldFixedArrayCode);
        for (bool &flag : modes)
            in >> flag;
        in.endType(ValueStreams::OldFixedArrayCode);
    }
    in >> partnerTimeout >> partnerVideoTimeout;
}

void FailoverProperties::write(OutStream &out) const
{
    out << enabled;
    writeEnum8(out, role);
    out.beginType(Archive::TypeCode::Array, true);
    out << quint32(ModeCount);
    for (bool flag : modes)
        out << flag;
    out.endType(Archive::TypeCode::Array);
    out << partnerTimeout << partnerVideoTimeout;
}

std::unique_ptr<Archive::ObjectBase> FailoverProperties::clone() const
{
    return copyWithoutId(*this);
}
