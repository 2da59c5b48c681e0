#pragma once
// A fixture that creates databases with a small table of arrays and destroys them afterwards,
// so every test starts with an empty registry.

#include "ProbeObject.h"

#include "archive/Archive.h"
#include "archive/Array.h"
#include "archive/Database.h"
#include "archive/EditTransaction.h"

#include <gtest/gtest.h>

#include <vector>

namespace archive_test {

// Array 1: persisted project content; array 2: run-time state; array 3: small, capacity 3.
constexpr Archive::ArrayId ContentArray = 1;
constexpr Archive::ArrayId StateArray = 2;
constexpr Archive::ArrayId SmallArray = 3;

inline std::vector<Archive::ArrayDefinition> testTable()
{
    return {
        {ContentArray, 0x80000000u, QStringLiteral("content"), 1000},
        {StateArray, 0x3FFFFFFFu, QStringLiteral("state"), 100},
        {SmallArray, 0x80000001u, QStringLiteral("small"), 3},
        {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0},
    };
}

inline Archive::DatabaseSettings testSettings()
{
    Archive::DatabaseSettings settings;
    settings.name = QStringLiteral("test");
    settings.binary = true;
    settings.binarySuffix = QStringLiteral("bin");
    settings.textSuffix = QStringLiteral("txt");
    settings.streamVersion = 502;
    return settings;
}

// Destroys every database of the registry.
inline void destroyAllDatabases()
{
    // Id 0 names the current database, so a database registered as 0 goes while current.
    try {
        Archive::setCurrentDatabaseId(0);
        Archive::destroyDatabase(0);
    } catch (const Archive::archive_exception &) { }
    for (Archive::DatabaseId id = 1; id < 64; ++id) {
        try {
            Archive::destroyDatabase(id);
        } catch (const Archive::archive_exception &) { }
    }
    Archive::setCurrentDatabaseId(Archive::INVALID_ID);
}

class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProbeObject::registerClass();
        ASSERT_EQ(Archive::currentDatabaseId(), Archive::INVALID_ID) << "a previous test left a database behind";
        databaseId = Archive::createDatabase(testSettings(), testTable());
    }
    void TearDown() override { destroyAllDatabases(); }

    Archive::Database &db() { return Archive::database(databaseId); }
    Archive::Array &array(Archive::ArrayId id) { return db().array(id); }

    // Adds committed objects with the given values to the content array; returns their ids.
    std::vector<Archive::ObjectId> addCommitted(const std::vector<qint32> &values,
                                                Archive::ArrayId arrayId = ContentArray)
    {
        std::vector<Archive::ObjectId> ids;
        Archive::EditTransaction transaction(databaseId);
        for (qint32 value : values) {
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(arrayId, id, Archive::ObjectPtr(probe(value)), databaseId);
            ids.push_back(id);
        }
        transaction.commit();
        return ids;
    }

    Archive::DatabaseId databaseId = Archive::INVALID_ID;
};

} // namespace archive_test
