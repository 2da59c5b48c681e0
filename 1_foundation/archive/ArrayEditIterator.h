#pragma once
// Walks an array as the calling thread's open transaction sees it, for editing: edit() gives a
// writable copy of the current object inside the transaction (recorded like editObject);
// stepping alone records nothing. Code 15 inside a change handler of the database, 14 without an
// open transaction.

#include "archive/ConstArrayIterator.h"

namespace Archive {

class ArrayEditIterator : public ConstArrayIterator
{
public:
    explicit ArrayEditIterator(ArrayId arrayId, DatabaseId databaseId = CURRENT_DATABASE);

    // The current object's writable copy.
    ObjectPtr edit() const;

private:
    DatabaseId m_databaseId;
};

} // namespace Archive
