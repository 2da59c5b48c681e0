#pragma once
// The calling thread's edit transaction on a database, for the length of a scope: constructing
// opens it (code 15 inside a change handler of that database, 13 when the thread already has
// one), commit applies it, and destruction without a commit aborts it. Database id 0 names the
// current database again at each operation.
//
// Use it on one thread only.

#include "archive/ArchiveTypes.h"

namespace Archive {

class EditTransaction
{
public:
    explicit EditTransaction(DatabaseId databaseId = CURRENT_DATABASE);
    ~EditTransaction();
    EditTransaction(const EditTransaction &) = delete;
    EditTransaction &operator=(const EditTransaction &) = delete;

    // Validates and applies every edit or none (code 1 on a conflict), then notifies. The
    // transaction is closed afterwards whatever the outcome.
    void commit();
    // Drops every edit and returns the ids it took.
    void abort();
    bool isOpen() const { return m_open; }

private:
    DatabaseId m_databaseId;
    bool m_open = false;
};

} // namespace Archive
