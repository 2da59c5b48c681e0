/*
 * Walks an array by asking it for the object after the last id handed out, so no position inside
 * the array's own containers has to survive edits made between two steps.
 */
#include "archive/ConstArrayIterator.h"

#include "archive/Archive.h"
#include "archive/Array.h"
#include "archive/Database.h"

namespace Archive {

ConstArrayIterator::ConstArrayIterator(Database &database, Array &array, bool pending)
    : m_database(&database), m_array(&array), m_pending(pending)
{ }

ConstArrayIterator ConstArrayIterator::committed(ArrayId arrayId, DatabaseId databaseId)
{
    Database &found = database(databaseId);
    return ConstArrayIterator(found, found.array(arrayId), false);
}

ConstArrayIterator ConstArrayIterator::pending(ArrayId arrayId, DatabaseId databaseId)
{
    Database &found = database(databaseId);
    return ConstArrayIterator(found, found.array(arrayId), true);
}

bool ConstArrayIterator::next()
{
    if (m_finished)
        return false;
    // Decided anew at each step, so a pending iterator used inside a change handler falls back to
    // the committed view for that step.
    const bool pendingView = m_pending && !m_database->isNotifying();
    m_object = pendingView ? m_array->nextPendingObject(m_position) : m_array->nextObject(m_position);
    if (!m_object) {
        m_finished = true;
        return false;
    }
    m_position = m_object.id();
    return true;
}

} // namespace Archive
