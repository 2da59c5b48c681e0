/*
 * Streams the state as one 32-bit flag word followed by a counted map block of name and value
 * strings. Both directions keep this order, as no field is labelled in the stream.
 */
#include "zentavo_objects/StackingCommunicationState.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

namespace {

// Two empty strings in a binary stream.
// A name and its value.
constexpr uint64_t MemberEntryBytes = Archive::minimumBytes<QString, QString>();

} // namespace

void StackingCommunicationState::read(InStream &in)
{
    qint32 flags = 0;
    in >> flags;
    errorFlags = StackingErrorFlags(flags);
    // Without this, names absent from the stream would survive from the earlier state.
    values.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, MemberEntryBytes, [&] {
        QString name;
        QString value;
        in >> name >> value;
        values[name] = value;
    });
}

void StackingCommunicationState::write(OutStream &out) const
{
    // The cast fixes the stored form as the signed 32-bit integer that read takes back.
    out << qint32(errorFlags);
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, values,
                               [&](const auto &entry) { out << entry.first << entry.second; });
}

std::unique_ptr<Archive::ObjectBase> StackingCommunicationState::clone() const
{
    return copyWithoutId(*this);
}
