#include "DatabaseTestSupport.h"
#include "StreamTestSupport.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "archive/Database.h"
#include "archive/ObjectIterator.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace archive_test;
using Archive::ArrayDefinition;
using Archive::INVALID_ID;

Archive::DatabaseId failingDatabaseId(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Archive::archive_exception &e) {
        return e.databaseId();
    }
    return 12345;
}

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { destroyAllDatabases(); }
    void TearDown() override { destroyAllDatabases(); }
};

TEST_F(RegistryTest, CreatingChoosesTheLowestFreeId)
{
    ASSERT_EQ(Archive::createDatabase(testSettings(), testTable(), 1), 1u);
    ASSERT_EQ(Archive::createDatabase(testSettings(), testTable(), 3), 3u);
    EXPECT_EQ(Archive::createDatabase(testSettings(), testTable()), 2u);
    EXPECT_EQ(Archive::createDatabase(testSettings(), testTable()), 4u);
    EXPECT_EQ(codeOf([] { Archive::createDatabase(testSettings(), testTable(), 3); }), Archive::DatabaseAlreadyPresent);
    EXPECT_EQ(Archive::database(3).id(), 3u);
}

TEST_F(RegistryTest, CurrentDatabase)
{
    EXPECT_EQ(Archive::currentDatabaseId(), INVALID_ID);
    // Id 0 with none current names no database, and says so with the resolved id.
    EXPECT_EQ(codeOf([] { Archive::database(0); }), Archive::DatabaseNotPresent);
    EXPECT_EQ(failingDatabaseId([] { Archive::getObject(ContentArray, 0); }), INVALID_ID);

    Archive::createDatabase(testSettings(), testTable(), 5);
    EXPECT_EQ(Archive::currentDatabaseId(), 5u);
    Archive::createDatabase(testSettings(), testTable(), 6);
    EXPECT_EQ(Archive::currentDatabaseId(), 5u);
    EXPECT_EQ(Archive::database().id(), 5u);

    Archive::setCurrentDatabaseId(6);
    EXPECT_EQ(Archive::database(0).id(), 6u);
    EXPECT_EQ(codeOf([] { Archive::setCurrentDatabaseId(0); }), Archive::DatabaseNotPresent);
    EXPECT_EQ(codeOf([] { Archive::setCurrentDatabaseId(9); }), Archive::DatabaseNotPresent);
    Archive::setCurrentDatabaseId(INVALID_ID);
    EXPECT_EQ(Archive::currentDatabaseId(), INVALID_ID);

    Archive::setCurrentDatabaseId(5);
    Archive::destroyDatabase(5);
    EXPECT_EQ(Archive::currentDatabaseId(), INVALID_ID);
    EXPECT_EQ(codeOf([] { Archive::destroyDatabase(5); }), Archive::DatabaseNotPresent);
    EXPECT_EQ(Archive::findArray(ContentArray, 5), nullptr);
    // A database created while none is current becomes current again.
    Archive::createDatabase(testSettings(), testTable(), 7);
    EXPECT_EQ(Archive::currentDatabaseId(), 7u);

    // An explicit database 0 can be made current.
    Archive::createDatabase(testSettings(), testTable(), 0);
    Archive::setCurrentDatabaseId(0);
    EXPECT_EQ(Archive::currentDatabaseId(), 0u);
}

TEST_F(RegistryTest, ArrayTableAndLookups)
{
    const std::vector<ArrayDefinition> table = {
        {0, 0x80000000u, QStringLiteral("misc"), 21},         {5, 0x80000000u, QStringLiteral("control"), 512},
        {2, 0x80000001u, QStringLiteral("fixture"), 2200},    {ArrayDefinition::EndOfTable, 0, QString(), 0},
        {9, 0x80000000u, QStringLiteral("after the end"), 1},
    };
    const Archive::DatabaseId id = Archive::createDatabase(testSettings(), table);
    Archive::Database &db = Archive::database(id);
    EXPECT_TRUE(db.isInitialised());
    EXPECT_EQ(db.arrayOrder(), (std::vector<Archive::ArrayId>{0, 5, 2}));
    for (Archive::ArrayId missing : {1u, 3u, 4u, 6u, 9u}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(codeOf([&] { db.array(missing); }), Archive::ArrayNotPresent);
        EXPECT_EQ(Archive::findArray(missing, id), nullptr);
    }
    EXPECT_EQ(Archive::arrayName(2), QStringLiteral("fixture"));
    EXPECT_EQ(Archive::arrayCapacity(5), 512u);
    EXPECT_EQ(Archive::objectCount(0), 0u);
    EXPECT_EQ(db.array(2).format(), 0x80000001u);
    EXPECT_EQ(Archive::findArray(5, 77), nullptr);
}

TEST_F(RegistryTest, AutoSaveDelays)
{
    struct Case
    {
        int delayMs;
        int maxDelayMs;
        int expectedMaxMs;
    } cases[] = {
        {5000, 60000, 60000},
        {20000, 60000, 80000},
        {Archive::DatabaseSettings::AutoSaveOff, 60000, Archive::DatabaseSettings::AutoSaveOff},
    };
    for (const Case &c : cases) {
        Archive::DatabaseSettings settings = testSettings();
        settings.autoSaveDelayMs = c.delayMs;
        settings.autoSaveMaxDelayMs = c.maxDelayMs;
        const Archive::DatabaseId id = Archive::createDatabase(settings, testTable());
        EXPECT_EQ(Archive::database(id).autoSaveDelayMs(), c.delayMs);
        EXPECT_EQ(Archive::database(id).autoSaveMaxDelayMs(), c.expectedMaxMs);
        Archive::destroyDatabase(id);
    }
}

TEST_F(DatabaseTest, ClearKeepsArraysAndSettings)
{
    addCommitted({1, 2, 3});
    Archive::setDatabaseUuid(QUuid::createUuid(), databaseId);
    db().setFilePath(QStringLiteral("/tmp/x.bin"));
    EXPECT_TRUE(Archive::hasDatabaseUuid(databaseId));
    EXPECT_TRUE(Archive::isDatabaseModified(databaseId));

    Archive::clearDatabase(databaseId);
    EXPECT_FALSE(Archive::hasDatabaseUuid(databaseId));
    EXPECT_TRUE(db().uuid().isNull());
    EXPECT_FALSE(Archive::isDatabaseModified(databaseId));
    EXPECT_TRUE(db().filePath().isNull());
    EXPECT_EQ(Archive::objectCount(ContentArray, databaseId), 0u);
    EXPECT_EQ(db().arrayOrder().size(), 3u);
    EXPECT_EQ(db().streamVersion(), 502);
    // Ids and sequence numbers start again.
    EXPECT_EQ(addCommitted({4}), (std::vector<Archive::ObjectId>{0}));
    EXPECT_EQ(Archive::getObject(ContentArray, 0).sequence(), 1u);
}

TEST_F(DatabaseTest, ModifiedAsksForTheAutoSaveTimer)
{
    QSignalSpy requests(&db(), &Archive::Database::requestAutoSaveTimer);
    addCommitted({1});
    EXPECT_EQ(requests.count(), 1);
    EXPECT_TRUE(db().isModified());
    db().setModified(false);
    addCommitted({1}, StateArray);
    EXPECT_FALSE(db().isModified()) << "run-time state never marks the database modified";
    EXPECT_EQ(requests.count(), 1);
}

TEST_F(DatabaseTest, ReadingCommittedObjects)
{
    const std::vector<Archive::ObjectId> ids = addCommitted({10, 11, 12});
    Archive::ConstObjectPtr object = Archive::getObject(ContentArray, ids[1], databaseId);
    EXPECT_EQ(valueOf(object), 11);
    EXPECT_EQ(object.sequence(), 1u);
    EXPECT_NE(object.stamp(), 0u);
    EXPECT_EQ(valueOf(Archive::getObject(Archive::ObjectRef(databaseId, ContentArray, ids[2]))), 12);
    EXPECT_EQ(codeOf([&] { Archive::getObject(9, 0, databaseId); }), Archive::ArrayNotPresent);

    // An emptied slot keeps its sequence and stamp; beyond the array both are 0.
    {
        Archive::EditTransaction transaction(databaseId);
        Archive::removeObject(ContentArray, object, databaseId);
        transaction.commit();
    }
    Archive::ConstObjectPtr emptied = Archive::getObject(ContentArray, ids[1], databaseId);
    EXPECT_FALSE(emptied);
    EXPECT_EQ(emptied.sequence(), 2u);
    EXPECT_NE(emptied.stamp(), 0u);
    Archive::ConstObjectPtr beyond = Archive::getObject(ContentArray, 500, databaseId);
    EXPECT_FALSE(beyond);
    EXPECT_EQ(beyond.sequence(), 0u);
    EXPECT_EQ(beyond.stamp(), 0u);

    std::vector<qint32> seen;
    Archive::ConstArrayIterator it = Archive::ConstArrayIterator::committed(ContentArray, databaseId);
    while (it.next())
        seen.push_back(valueOf(it.object()));
    EXPECT_EQ(seen, (std::vector<qint32>{10, 12}));
    EXPECT_FALSE(it.next());
    EXPECT_EQ(codeOf([&] { Archive::ConstArrayIterator::committed(9, databaseId); }), Archive::ArrayNotPresent);
}

class OtherStoredProbe : public Archive::ObjectBase
{
public:
    uint32_t typeId() const override { return 60102; }
    std::unique_ptr<Archive::ObjectBase> clone() const override { return std::make_unique<OtherStoredProbe>(*this); }
};

TEST_F(DatabaseTest, TypedIterationSkipsOtherClasses)
{
    {
        Archive::EditTransaction transaction(databaseId);
        for (int i = 0; i < 5; ++i) {
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::ObjectPtr object =
                i % 2 ? Archive::ObjectPtr(std::make_shared<OtherStoredProbe>()) : Archive::ObjectPtr(probe(i));
            Archive::addObject(ContentArray, id, object, databaseId);
        }
        transaction.commit();
    }
    Archive::ObjectIterator<ProbeObject> probes(Archive::ConstArrayIterator::committed(ContentArray, databaseId));
    std::vector<qint32> values;
    while (probes.next())
        values.push_back(probes.object()->value);
    EXPECT_EQ(values, (std::vector<qint32>{0, 2, 4}));
    EXPECT_FALSE(probes.next());
}

TEST_F(DatabaseTest, ArrayChecksums)
{
    std::vector<std::pair<Archive::ArrayId, uint32_t>> checksums{{99, 99}};
    db().arrayChecksums(checksums);
    ASSERT_EQ(checksums.size(), 3u);
    EXPECT_EQ(checksums[0], std::make_pair(ContentArray, 0u));
    addCommitted({1});
    db().arrayChecksums(checksums);
    EXPECT_NE(checksums[0].second, 0u);
    EXPECT_EQ(checksums[1], std::make_pair(StateArray, 0u));
}

} // namespace
