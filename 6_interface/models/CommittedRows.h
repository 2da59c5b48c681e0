#pragma once
// The rows an ArchiveObjectModel reloads from: one per committed object of class T in the array,
// in array order, with the name the function gives for the object. None without a project or the
// array. Main thread (like the models that call it).

#include "appengine/object_models/ArchiveObjectModel.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "archive/ObjectIterator.h"

#include <vector>

namespace ItemModels {

// Name: QString(const T &object, Archive::ObjectId id).
template<class T, class Name>
void appendCommittedRows(std::vector<ArchiveObjectModel::Row> &rows, Archive::ArrayId arrayId, const Name &name)
{
    try {
        Archive::ObjectIterator<T> objects(Archive::ConstArrayIterator::committed(arrayId));
        while (objects.next())
            rows.push_back(
                ArchiveObjectModel::Row{objects.id(), name(*objects.object(), objects.id()), objects.pointer()});
    } catch (const Archive::archive_exception &) {
        // No project or no such array: no rows.
    }
}

} // namespace ItemModels
