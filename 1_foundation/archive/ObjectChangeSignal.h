#pragma once
// Delivered to the object transponders of an array for each object a commit changed. The handles
// keep the objects alive, so a receiver may look at them later without touching the database.

#include "archive/ObjectHandle.h"

#include "os/threads/Transponder.h"

#include <QMetaType>

namespace Archive {

class ObjectChangeSignal : public Transponder::Signal
{
public:
    ObjectChangeSignal() = default;
    ObjectChangeSignal(DatabaseId databaseId, ArrayId arrayId, ObjectId objectId, ConstObjectPtr newObject,
                       ConstObjectPtr oldObject)
        : databaseId(databaseId),
          arrayId(arrayId),
          objectId(objectId),
          newObject(std::move(newObject)),
          oldObject(std::move(oldObject))
    { }

    // The database's actual id, never 0.
    DatabaseId databaseId = INVALID_ID;
    ArrayId arrayId = INVALID_ID;
    ObjectId objectId = INVALID_OBJECT;
    // Empty when the object was removed.
    ConstObjectPtr newObject;
    // Empty when the object was added or restored.
    ConstObjectPtr oldObject;
};

} // namespace Archive

Q_DECLARE_METATYPE(Archive::ObjectChangeSignal)
