#include "archive/EditTransaction.h"

#include "archive/Archive.h"
#include "archive/Database.h"

#include "vortan_core/Log.h"

#include <exception>

namespace Archive {

EditTransaction::EditTransaction(DatabaseId databaseId) : m_databaseId(databaseId)
{
    database(m_databaseId).beginContext();
    m_open = true;
}

EditTransaction::~EditTransaction()
{
    if (!m_open)
        return;
    try {
        abort();
    } catch (const std::exception &e) {
        debugPrintf("EditTransaction: rolling back failed: %s\n", e.what());
    }
}

void EditTransaction::commit()
{
    m_open = false;
    database(m_databaseId).commitContext();
}

void EditTransaction::abort()
{
    m_open = false;
    database(m_databaseId).abortContext();
}

} // namespace Archive
