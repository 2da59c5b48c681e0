#pragma once
// Delivered once per commit to the array transponders of each array the commit changed: every
// change of that array, ordered by object id. Copies share the immutable set.

#include "archive/ArrayObjectChange.h"

#include "os/threads/Transponder.h"

#include <QMetaType>

#include <memory>

namespace Archive {

class ArrayChangeSignal : public Transponder::Signal
{
public:
    ArrayChangeSignal() = default;
    ArrayChangeSignal(DatabaseId databaseId, ArrayId arrayId, std::shared_ptr<const ArrayChangeSet> changes)
        : databaseId(databaseId), arrayId(arrayId), changes(std::move(changes))
    { }

    DatabaseId databaseId = INVALID_ID;
    ArrayId arrayId = INVALID_ID;
    // Null only in a default-constructed value.
    std::shared_ptr<const ArrayChangeSet> changes;
};

} // namespace Archive

Q_DECLARE_METATYPE(Archive::ArrayChangeSignal)
