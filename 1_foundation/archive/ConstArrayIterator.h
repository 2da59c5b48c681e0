#pragma once
// Walks the objects of one array in ascending object id, either as committed or as the calling
// thread's open transaction sees them (its additions, changes and removals included). Positioned
// before the first object; each next() moves to the following object, taking the database's lock
// for that step only, so edits and commits of other threads go on between steps.
//
// The database must outlive the iterator. Use it on one thread.

#include "archive/ArchiveTypes.h"
#include "archive/ObjectHandle.h"

namespace Archive {

class Array;
class Database;

class ConstArrayIterator
{
public:
    // Code 3 or 8 for a missing database or array.
    static ConstArrayIterator committed(ArrayId arrayId, DatabaseId databaseId = CURRENT_DATABASE);
    // Inside a change handler of the database this is the committed view.
    static ConstArrayIterator pending(ArrayId arrayId, DatabaseId databaseId = CURRENT_DATABASE);

    // Moves to the next object; false after the last one.
    bool next();
    const ConstObjectPtr &object() const { return m_object; }
    ObjectId id() const { return m_object.id(); }
    Array &array() const { return *m_array; }

protected:
    ConstArrayIterator(Database &database, Array &array, bool pending);

private:
    Database *m_database;
    Array *m_array;
    bool m_pending;
    bool m_finished = false;
    ObjectId m_position = INVALID_OBJECT;
    ConstObjectPtr m_object;
};

} // namespace Archive
