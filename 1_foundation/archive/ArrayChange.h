#pragma once
// One commit's changes of an array as objects of the array's class T: the objects added, the
// objects removed (as they were) and the objects modified (before and after), each list ordered by
// object id. An object of another class is left out.

#include "archive/ArrayObjectChange.h"

#include <memory>
#include <vector>

namespace Archive {

template<class T> struct ArrayChange
{
    struct Modification
    {
        ObjectId objectId = INVALID_OBJECT;
        std::shared_ptr<const T> oldObject;
        std::shared_ptr<const T> newObject;
    };

    std::vector<std::shared_ptr<const T>> added;
    std::vector<std::shared_ptr<const T>> removed;
    std::vector<Modification> changed;

    static ArrayChange fromChangeSet(const ArrayChangeSet &changes)
    {
        ArrayChange typed;
        for (const ArrayObjectChange &change : changes) {
            auto newObject = change.newObject.template shareAs<T>();
            auto oldObject = change.oldObject.template shareAs<T>();
            if (newObject && oldObject)
                typed.changed.push_back({change.objectId, std::move(oldObject), std::move(newObject)});
            else if (newObject)
                typed.added.push_back(std::move(newObject));
            else if (oldObject)
                typed.removed.push_back(std::move(oldObject));
        }
        return typed;
    }
};

} // namespace Archive
