/*
 * Streams the stacking error flags followed by a map of named string values. Reading replaces
 * both, and writing keeps the same order: flags, count, then name and value pairs.
 */
#include "zentavo_objects/StackingCommunicationState.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

namespace {

// Two empty strings in a binary stream.
constexpr uint64_t MemberEntryBytes = 2 * 4;

} // namespace

void StackingCommunicationState::read(InStream &in)
{
    qint32 flags = 0;
    in >> flags;
    errorFlags = StackingErrorFlags(flags);
    values.clear();
    in.beginType(Archive::TypeCode::Map);
    quint32 count = 0;
    in >> count;
    // Two empty strings still take 8 bytes, so 5 entries need at least 40.
    in.checkCount(count, MemberEntryBytes);
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        QString value;
        in >> name >> value;
        // A name that occurs twice keeps its last value.
        values[name] = value;
    }
    in.endType(Archive::TypeCode::Map);
}

void StackingCommunicationState::write(OutStream &out) const
{
    out << qint32(errorFlags);
    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(values.size());
    for (const auto &[name, value] : values)
        out << name << value;
    out.endType(Archive::TypeCode::Map);
}

std::unique_ptr<Archive::ObjectBase> StackingCommunicationState::clone() const
{
    return copyWithoutId(*this);
}
