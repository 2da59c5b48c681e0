/*
 * Checks that the database accepts edits before the base iterator is built, then fetches writable
 * copies through editObject.
 */
#include "archive/ArrayEditIterator.h"

#include "archive/Archive.h"
#include "archive/Array.h"
#include "archive/Database.h"

namespace Archive {

namespace {

Database &editableDatabase(ArrayId arrayId, DatabaseId databaseId)
{
    Database &found = database(databaseId);
    // Tested first, so a change handler gets this error even without an open transaction.
    if (found.isNotifying())
        throw archive_exception(TransactionCallingTransponders, found.id(), arrayId);
    if (!found.inTransaction())
        throw archive_exception(TransactionNotStarted, found.id(), arrayId);
    return found;
}

} // namespace

// Keeps the found database's own id, not the argument, for edit() to use.
ArrayEditIterator::ArrayEditIterator(ArrayId arrayId, DatabaseId databaseId)
    : ConstArrayIterator(editableDatabase(arrayId, databaseId), database(databaseId).array(arrayId), true),
      m_databaseId(database(databaseId).id())
{ }

ObjectPtr ArrayEditIterator::edit() const
{
    return editObject(array().id(), id(), m_databaseId);
}

} // namespace Archive
