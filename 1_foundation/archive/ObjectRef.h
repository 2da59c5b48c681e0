#pragma once
// A reference to one stored object: database, array and object id. Database id 0 means the
// current database; a part equal to INVALID_ID makes a null reference. On a stream it is three
// uint32 values in the order array id, object id, database id, without a type block.

#include "archive/ArchiveTypes.h"
#include "archive/TypeCodes.h"

#include <cstdint>
#include <tuple>

class InStream;
class OutStream;

namespace Archive {

class ObjectRef
{
public:
    constexpr ObjectRef() = default;
    constexpr ObjectRef(DatabaseId databaseId, ArrayId arrayId, ObjectId objectId)
        : databaseId(databaseId), arrayId(arrayId), objectId(objectId)
    { }

    static constexpr uint32_t staticTypeId() { return TypeCode::ObjectTag; }

    constexpr bool isNull() const
    {
        return databaseId == INVALID_ID || arrayId == INVALID_ID || objectId == INVALID_OBJECT;
    }

    constexpr bool operator==(const ObjectRef &other) const
    {
        return databaseId == other.databaseId && arrayId == other.arrayId && objectId == other.objectId;
    }
    constexpr bool operator!=(const ObjectRef &other) const { return !(*this == other); }
    bool operator<(const ObjectRef &other) const
    {
        return std::tie(databaseId, arrayId, objectId) < std::tie(other.databaseId, other.arrayId, other.objectId);
    }

    DatabaseId databaseId = INVALID_ID;
    ArrayId arrayId = INVALID_ID;
    ObjectId objectId = INVALID_OBJECT;
};

OutStream &operator<<(OutStream &out, const ObjectRef &ref);
InStream &operator>>(InStream &in, ObjectRef &ref);

} // namespace Archive
