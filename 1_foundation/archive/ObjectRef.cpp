/*
 * Converts object references to and from their stream form.
 */
#include "archive/ObjectRef.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

namespace Archive {

OutStream &operator<<(OutStream &out, const ObjectRef &ref)
{
    return out << quint32(ref.arrayId) << quint32(ref.objectId) << quint32(ref.databaseId);
}

InStream &operator>>(InStream &in, ObjectRef &ref)
{
    quint32 arrayId = 0;
    quint32 objectId = 0;
    quint32 databaseId = 0;
    in >> arrayId >> objectId >> databaseId;
    // The constructor takes the database id first, unlike the stream: stored values 1, 2, 3 give
    // array 1, object 2, database 3.
    ref = ObjectRef(databaseId, arrayId, objectId);
    return in;
}

} // namespace Archive
