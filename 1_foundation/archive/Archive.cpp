/*
 * Keeps the process-wide table of databases and forwards the free calls on objects, arrays and
 * files to one of them. Such a call resolves its id, where CURRENT_DATABASE stands for the atomic
 * current id, finds the database under the shared lock, and runs with that lock already released.
 * Creating and destroying a database take the lock exclusively. Edits need an open transaction of
 * the calling thread; runEditTransaction opens one around a callback and commits it or lets it
 * roll back.
 */
#include "archive/Archive.h"

#include "archive/Array.h"
#include "archive/Database.h"
#include "archive/EditTransaction.h"

#include <atomic>
#include <map>
#include <memory>
#include <shared_mutex>

namespace Archive {

namespace {

// The databases by number. Lives until exit, when the databases still registered are deleted.
struct Registry
{
    std::shared_mutex mutex;
    std::map<DatabaseId, std::unique_ptr<Database>> databases;
    std::atomic<DatabaseId> current{INVALID_ID};
};

// The local static is built on first use, which C++ makes thread-safe, so static initialisers
// elsewhere can already call in here.
Registry &registry()
{
    static Registry instance;
    return instance;
}

// Reads the current id once, so a caller that goes on with the result stays on one database even
// when another thread changes the current one meanwhile. With none current the result is
// INVALID_ID, which lookUp does not find.
DatabaseId resolve(DatabaseId id)
{
    return id == CURRENT_DATABASE ? registry().current.load() : id;
}

// The shared lock covers the search alone and the pointer outlives it, so the caller must see to
// it that no other thread destroys the database while it is in use.
Database *lookUp(DatabaseId resolved)
{
    Registry &r = registry();
    std::shared_lock<std::shared_mutex> lock(r.mutex);
    const auto found = r.databases.find(resolved);
    return found == r.databases.end() ? nullptr : found->second.get();
}

} // namespace

Database &database(DatabaseId id)
{
    const DatabaseId resolved = resolve(id);
    Database *found = lookUp(resolved);
    // Raises with the resolved id, so a failed call for the current database reports its number
    // and not 0.
    if (!found)
        throw archive_exception(DatabaseNotPresent, resolved);
    return *found;
}

DatabaseId currentDatabaseId()
{
    return registry().current.load();
}

void setCurrentDatabaseId(DatabaseId id)
{
    Registry &r = registry();
    // A shared lock is enough, since the map is only read and the current id is atomic. It still
    // keeps destroyDatabase from removing the database between the check and the store.
    std::shared_lock<std::shared_mutex> lock(r.mutex);
    if (id != INVALID_ID && !r.databases.count(id))
        throw archive_exception(DatabaseNotPresent, id);
    r.current = id;
}

DatabaseId createDatabase(const DatabaseSettings &settings, const std::vector<ArrayDefinition> &table, DatabaseId id)
{
    Registry &r = registry();
    // Held until the end, initialise included. The mutex is not recursive, so nothing called from
    // there may enter a registry function that locks it.
    std::unique_lock<std::shared_mutex> lock(r.mutex);
    if (id == INVALID_ID) {
        // With 1, 2 and 4 taken the search stops at 3.
        id = 1;
        while (r.databases.count(id))
            ++id;
    } else if (r.databases.count(id)) {
        throw archive_exception(DatabaseAlreadyPresent, id);
    }
    // Registered only once initialise has succeeded: when it throws, the unique_ptr deletes the
    // new database and the registry stays as it was.
    auto created = std::make_unique<Database>();
    created->initialise(settings, table, id);
    r.databases.emplace(id, std::move(created));
    // The exchange succeeds only while the current id is INVALID_ID, so a later database does not
    // displace the current one.
    DatabaseId none = INVALID_ID;
    r.current.compare_exchange_strong(none, id);
    return id;
}

void destroyDatabase(DatabaseId id)
{
    const DatabaseId resolved = resolve(id);
    // Declared outside the locked block, so the database is cleared and deleted with the registry
    // unlocked and its teardown can call registry functions without a deadlock.
    std::unique_ptr<Database> removed;
    {
        Registry &r = registry();
        std::unique_lock<std::shared_mutex> lock(r.mutex);
        const auto found = r.databases.find(resolved);
        if (found == r.databases.end())
            throw archive_exception(DatabaseNotPresent, resolved);
        removed = std::move(found->second);
        r.databases.erase(found);
        // Clears the current id only when it still names this database; another current database
        // stays.
        DatabaseId wasCurrent = resolved;
        r.current.compare_exchange_strong(wasCurrent, INVALID_ID);
    }
    removed->clearArrays();
}

QUuid databaseUuid(DatabaseId id)
{
    return database(id).uuid();
}

bool hasDatabaseUuid(DatabaseId id)
{
    return !database(id).uuid().isNull();
}

void setDatabaseUuid(const QUuid &uuid, DatabaseId id)
{
    database(id).setUuid(uuid);
}

void clearDatabase(DatabaseId id)
{
    database(id).clear();
}

bool isDatabaseModified(DatabaseId id)
{
    return database(id).isModified();
}

void openDatabase(DatabaseFileSettings &settings, DatabaseId id)
{
    database(id).setFile(settings);
}

bool saveDatabase(bool force, DatabaseId id)
{
    return database(id).save(force);
}

QUuid saveDatabaseCopy(const QString &target, uint16_t version, int binaryChoice, int layoutChoice, const QUuid *uuid,
                       DatabaseId id)
{
    return database(id).saveCopy(target, version, binaryChoice, layoutChoice, uuid);
}

QUuid saveDatabaseAs(const QString &target, uint16_t version, int binaryChoice, int layoutChoice, DatabaseId id)
{
    return database(id).saveAs(target, version, binaryChoice, layoutChoice);
}

bool exportDatabase(const QString &target, uint16_t version, int binaryChoice, int layoutChoice, DatabaseId id)
{
    return database(id).exportPacked(target, version, binaryChoice, layoutChoice);
}

uint32_t databaseLastModified(DatabaseId id)
{
    return database(id).lastModified();
}

ConstObjectPtr getObject(ArrayId arrayId, ObjectId objectId, DatabaseId databaseId)
{
    return database(databaseId).getObject(arrayId, objectId);
}

ConstObjectPtr getObject(const ObjectRef &ref)
{
    return getObject(ref.arrayId, ref.objectId, ref.databaseId);
}

ConstObjectPtr getPendingObject(ArrayId arrayId, ObjectId objectId, DatabaseId databaseId)
{
    return database(databaseId).getPendingObject(arrayId, objectId);
}

ConstObjectPtr getPendingObject(const ObjectRef &ref)
{
    return getPendingObject(ref.arrayId, ref.objectId, ref.databaseId);
}

Array *findArray(ArrayId arrayId, DatabaseId databaseId)
{
    // Looks the database up directly, because database() would raise for an unknown id where this
    // function promises null.
    Database *found = lookUp(resolve(databaseId));
    return found ? found->findArray(arrayId) : nullptr;
}

QString arrayName(ArrayId arrayId, DatabaseId databaseId)
{
    return database(databaseId).array(arrayId).name();
}

uint64_t arrayCapacity(ArrayId arrayId, DatabaseId databaseId)
{
    return database(databaseId).array(arrayId).capacity();
}

uint32_t objectCount(ArrayId arrayId, DatabaseId databaseId)
{
    Database &found = database(databaseId);
    Array &target = found.array(arrayId);
    // The count changes while a commit applies its edits, so it is read under the database's read
    // lock.
    std::lock_guard<RecursiveMutex> read(found.readLock());
    return target.objectCount();
}

bool inTransaction(DatabaseId databaseId)
{
    return database(databaseId).inTransaction();
}

ObjectPtr editObject(ArrayId arrayId, ObjectId objectId, DatabaseId databaseId)
{
    return database(databaseId).editObject(arrayId, objectId);
}

ObjectPtr editObject(const ObjectRef &ref)
{
    return editObject(ref.arrayId, ref.objectId, ref.databaseId);
}

void addObject(ArrayId arrayId, ObjectId &objectId, const ObjectPtr &object, DatabaseId databaseId)
{
    database(databaseId).addObject(arrayId, objectId, object);
}

void removeObject(ArrayId arrayId, const ConstObjectPtr &object, DatabaseId databaseId)
{
    database(databaseId).removeObject(arrayId, object);
}

void restoreObject(ArrayId arrayId, const ConstObjectPtr &object, DatabaseId databaseId)
{
    database(databaseId).restoreObject(arrayId, object);
}

void replaceObject(ArrayId arrayId, ObjectId objectId, uint32_t expectedSequence, const ObjectPtr &object,
                   DatabaseId databaseId)
{
    database(databaseId).replaceObject(arrayId, objectId, expectedSequence, object);
}

void addArrayDependency(ArrayId arrayId, DatabaseId databaseId)
{
    database(databaseId).addArrayDependency(arrayId);
}

bool runEditTransaction(const std::function<bool()> &edit,
                        const std::function<void(const archive_exception &)> &onError,
                        const std::function<void()> &afterCommit)
{
    try {
        // Leaving this block without a commit, by the early return or by an exception, destroys
        // the transaction and so drops the edit.
        EditTransaction transaction;
        if (!edit())
            return false;
        transaction.commit();
        if (afterCommit)
            afterCommit();
        return true;
    } catch (const archive_exception &error) {
        // Unwinding has already destroyed the transaction here, so onError runs outside it.
        if (onError)
            onError(error);
        return false;
    }
}

} // namespace Archive
