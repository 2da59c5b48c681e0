#include "archive/ArrayTransponder.h"

#include "archive/Archive.h"
#include "archive/Array.h"
#include "archive/ChangeSignalTypes.h"
#include "archive/Database.h"

namespace Archive {

ArrayTransponder::ArrayTransponder(ArrayId arrayId, DatabaseId databaseId)
    : m_databaseId(databaseId == CURRENT_DATABASE ? currentDatabaseId() : databaseId), m_arrayId(arrayId)
{
    registerChangeSignalTypes();
    attach(database(m_databaseId).array(m_arrayId).arrayTransponders());
}

ArrayTransponder::~ArrayTransponder()
{
    // Detach here, not in the base: a delivery on another thread must not reach a half-destroyed
    // transponder.
    detach();
}

void ArrayTransponder::setCallback(Callback callback, void *userData)
{
    m_callback = callback;
    m_userData = userData;
}

void ArrayTransponder::receive(const Transponder::Signal &signal)
{
    const auto *change = dynamic_cast<const ArrayChangeSignal *>(&signal);
    if (!change)
        return;
    emit arrayChanged(*change);
    if (m_callback)
        m_callback(m_userData, *change);
}

} // namespace Archive
