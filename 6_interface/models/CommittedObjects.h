#pragma once
// Reading committed objects of the current project without a transaction: an empty handle when
// there is no project, no such array or no object. Main thread (like the models that call it).

#include "archive/Archive.h"
#include "archive/ObjectHandle.h"
#include "archive/ObjectRef.h"

namespace ItemModels {

inline Archive::ConstObjectPtr committedObject(Archive::ArrayId array, Archive::ObjectId id)
{
    try {
        return Archive::getObject(array, id);
    } catch (const Archive::archive_exception &) {
        return Archive::ConstObjectPtr();
    }
}

inline Archive::ConstObjectPtr committedObject(const Archive::ObjectRef &ref)
{
    try {
        return Archive::getObject(ref);
    } catch (const Archive::archive_exception &) {
        return Archive::ConstObjectPtr();
    }
}

} // namespace ItemModels
