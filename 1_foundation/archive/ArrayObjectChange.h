#pragma once
// One object changed by a commit: added (old empty), removed (new empty) or modified (both hold
// objects). A change set holds at most one per object id, ordered by id.

#include "archive/ObjectHandle.h"

#include <set>

namespace Archive {

struct ArrayObjectChange
{
    ObjectId objectId = INVALID_OBJECT;
    ConstObjectPtr newObject;
    ConstObjectPtr oldObject;

    bool operator<(const ArrayObjectChange &other) const { return objectId < other.objectId; }
};

using ArrayChangeSet = std::set<ArrayObjectChange>;

} // namespace Archive
