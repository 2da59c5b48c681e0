#pragma once
// The interface through which the program reaches its object databases: a process-wide registry of
// databases by number with a current database, and free functions that find the database and
// forward to it. Database id 0 in any argument means the current database; an unknown database
// raises DatabaseNotPresent ("Database not present"), an unknown array ArrayNotPresent.
//
// Any thread may call these; see Database.h for what runs under which lock. Change handlers may
// read but not edit the database that notifies them (code TransactionCallingTransponders).

#include "archive/ArchiveException.h"
#include "archive/ArchiveTypes.h"
#include "archive/ArrayDefinition.h"
#include "archive/DatabaseFileSettings.h"
#include "archive/DatabaseSettings.h"
#include "archive/ObjectHandle.h"
#include "archive/ObjectRef.h"

#include <QUuid>

#include <functional>
#include <vector>

namespace Archive {

class Array;
class Database;

// Registry.
Database &database(DatabaseId id = CURRENT_DATABASE);
// INVALID_ID when none is current.
DatabaseId currentDatabaseId();
// INVALID_ID makes none current; any other id must be registered (0 included).
void setCurrentDatabaseId(DatabaseId id);
// Creates, initialises and registers a database; INVALID_ID picks the lowest free id from 1. Code
// DatabaseAlreadyPresent when the id is taken. The first database (while none is current) becomes
// current.
DatabaseId createDatabase(const DatabaseSettings &settings, const std::vector<ArrayDefinition> &table,
                          DatabaseId id = INVALID_ID);
// Removes the database from the registry and deletes it; when it was current, none is current.
void destroyDatabase(DatabaseId id);
QUuid databaseUuid(DatabaseId id = CURRENT_DATABASE);
// A loaded or newly created file gives the database a UUID.
bool hasDatabaseUuid(DatabaseId id = CURRENT_DATABASE);
// Marks the database modified.
void setDatabaseUuid(const QUuid &uuid, DatabaseId id = CURRENT_DATABASE);
void clearDatabase(DatabaseId id = CURRENT_DATABASE);
bool isDatabaseModified(DatabaseId id = CURRENT_DATABASE);

// Database files (Database.h: setFile, save, saveCopy, saveAs, exportPacked, lastModified).
void openDatabase(DatabaseFileSettings &settings, DatabaseId id = CURRENT_DATABASE);
// True when it wrote.
bool saveDatabase(bool force = false, DatabaseId id = CURRENT_DATABASE);
QUuid saveDatabaseCopy(const QString &target, uint16_t version, int binaryChoice, int layoutChoice,
                       const QUuid *uuid = nullptr, DatabaseId id = CURRENT_DATABASE);
QUuid saveDatabaseAs(const QString &target, uint16_t version, int binaryChoice, int layoutChoice,
                     DatabaseId id = CURRENT_DATABASE);
// True when the packed copy was written.
bool exportDatabase(const QString &target, uint16_t version, int binaryChoice, int layoutChoice,
                    DatabaseId id = CURRENT_DATABASE);
// Seconds since the Unix epoch.
uint32_t databaseLastModified(DatabaseId id = CURRENT_DATABASE);

// Reading, no transaction needed.
// The committed object; an empty handle for an empty slot keeps the slot's sequence and stamp.
ConstObjectPtr getObject(ArrayId arrayId, ObjectId objectId, DatabaseId databaseId = CURRENT_DATABASE);
ConstObjectPtr getObject(const ObjectRef &ref);
// As the calling thread's open transaction sees it (inside a change handler: committed).
ConstObjectPtr getPendingObject(ArrayId arrayId, ObjectId objectId, DatabaseId databaseId = CURRENT_DATABASE);
ConstObjectPtr getPendingObject(const ObjectRef &ref);
// Null when the database or the array does not exist; never raises.
Array *findArray(ArrayId arrayId, DatabaseId databaseId = CURRENT_DATABASE);
QString arrayName(ArrayId arrayId, DatabaseId databaseId = CURRENT_DATABASE);
uint64_t arrayCapacity(ArrayId arrayId, DatabaseId databaseId = CURRENT_DATABASE);
uint32_t objectCount(ArrayId arrayId, DatabaseId databaseId = CURRENT_DATABASE);

// Editing, inside the calling thread's open transaction on that database (EditTransaction).
bool inTransaction(DatabaseId databaseId = CURRENT_DATABASE);
ObjectPtr editObject(ArrayId arrayId, ObjectId objectId, DatabaseId databaseId = CURRENT_DATABASE);
ObjectPtr editObject(const ObjectRef &ref);
// objectId in: the requested id or INVALID_OBJECT; out: the id given.
void addObject(ArrayId arrayId, ObjectId &objectId, const ObjectPtr &object, DatabaseId databaseId = CURRENT_DATABASE);
void removeObject(ArrayId arrayId, const ConstObjectPtr &object, DatabaseId databaseId = CURRENT_DATABASE);
void restoreObject(ArrayId arrayId, const ConstObjectPtr &object, DatabaseId databaseId = CURRENT_DATABASE);
void replaceObject(ArrayId arrayId, ObjectId objectId, uint32_t expectedSequence, const ObjectPtr &object,
                   DatabaseId databaseId = CURRENT_DATABASE);
void addArrayDependency(ArrayId arrayId, DatabaseId databaseId = CURRENT_DATABASE);

// Runs an edit in one transaction on the current database: commits when the edit returns true,
// then calls afterCommit. An archive_exception anywhere rolls back, goes to onError and gives
// false; other exceptions pass through after the rollback. Returns what the edit returned.
bool runEditTransaction(const std::function<bool()> &edit,
                        const std::function<void(const archive_exception &)> &onError = nullptr,
                        const std::function<void()> &afterCommit = nullptr);

} // namespace Archive
