/*
 * Streams the redundancy settings in one fixed order: the switch, the role, the mode flags and the
 * two time-outs. Only the form of the mode flags depends on the stream version; the writer knows
 * just the counted form.
 */
#include "zentavo_objects/FailoverProperties.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"

void FailoverProperties::read(InStream &in)
{
    in >> enabled;
    role = readEnum8<FailoverRole>(in);
    if (in.version() >= NoBaseBlockVersion) {
        // Flags past the modes this side knows are read and dropped.
        Archive::readCountedBlock(in, Archive::TypeCode::Array, Archive::minimumBytes<bool>(), [&](uint32_t index) {
            bool flag = false;
            in >> flag;
            // With six flags on the stream, indexes 4 and 5 are still read, to move past them, but
            // not stored.
            if (index < ModeCount)
                modes[index] = flag;
        });
    } else {
        in.beginType(ValueStreams::OldFixedArrayCode);
        // Takes ModeCount flags without consulting a count, so changing ModeCount would also
        // change how old streams are read.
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
    Archive::writeCountedBlock(out, Archive::TypeCode::Array, modes, [&](bool flag) { out << flag; });
    out << partnerTimeout << partnerVideoTimeout;
}

std::unique_ptr<Archive::ObjectBase> FailoverProperties::clone() const
{
    return copyWithoutId(*this);
}
