/*
 * Connects a watcher to the signal list of one object when it is constructed, filters what arrives
 * there and passes matching changes on, first to Qt slots and then to the callback.
 */
#include "archive/ObjectTransponder.h"

#include "archive/Archive.h"
#include "archive/Array.h"
#include "archive/ChangeSignalTypes.h"
#include "archive/Database.h"

namespace Archive {

ObjectTransponder::ObjectTransponder(ArrayId arrayId, ObjectId objectId, DatabaseId databaseId)
    : m_databaseId(databaseId == CURRENT_DATABASE ? currentDatabaseId() : databaseId),
      m_arrayId(arrayId),
      m_objectId(objectId)
{
    // Done before attach, because signals may arrive from another thread as soon as the
    // transponder is attached.
    registerChangeSignalTypes();
    attach(database(m_databaseId).array(m_arrayId).objectTransponders(m_objectId));
}

ObjectTransponder::~ObjectTransponder()
{
    // Detach here, not in the base: a delivery on another thread must not reach a half-destroyed
    // transponder.
    detach();
}

void ObjectTransponder::setCallback(Callback callback, void *userData)
{
    m_callback = callback;
    m_userData = userData;
}

void ObjectTransponder::receive(const Transponder::Signal &signal)
{
    // The cast gives null for any other kind of signal, which is then dropped like a change of
    // another object.
    const auto *change = dynamic_cast<const ObjectChangeSignal *>(&signal);
    if (!change || change->objectId != m_objectId)
        return;
    emit objectChanged(*change);
    if (m_callback)
        m_callback(m_userData, *change);
}

} // namespace Archive
