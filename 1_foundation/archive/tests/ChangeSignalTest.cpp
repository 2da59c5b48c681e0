/*
 * Checks what object, array and directory transponders report when an edit transaction commits.
 * The tests share one pattern: commit some objects, attach watchers, change the objects in a
 * transaction, then compare what arrived by callback or Qt signal with the expected texts and
 * counts. Callbacks write into one shared Journal, so the order across different watchers becomes
 * visible. Watchers are attached after the starting objects are committed wherever those additions
 * must not appear in the results. The last part feeds pairs of directories straight into the
 * comparison that emits number changes, then repeats the check through a real commit.
 */
#include "DatabaseTestSupport.h"
#include "StreamTestSupport.h"

#include "archive/Archive.h"
#include "archive/ArchiveDirectory.h"
#include "archive/ArrayTransponder.h"
#include "archive/DirectoryTransponderBase.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectTransponder.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace archive_test;
using Archive::ArrayChangeSignal;
using Archive::ArrayTransponder;
using Archive::ConstObjectPtr;
using Archive::EditTransaction;
using Archive::INVALID_OBJECT;
using Archive::ObjectChangeSignal;
using Archive::ObjectId;
using Archive::ObjectPtr;
using Archive::ObjectTransponder;

// Infinity stands for "no number" in directory signals. It can be tested with ==, because infinity
// equals itself, which NaN would not.
constexpr double Absent = std::numeric_limits<double>::infinity();

// Every delivery of the test, in order, as short texts.
struct Journal
{
    std::vector<std::string> entries;

    // Static, with the journal passed as an untyped pointer, to fit setCallback. The transponder
    // is given a bare pointer, so the tests declare the journal before its watchers and it is
    // destroyed after them.
    static void object(void *self, const ObjectChangeSignal &signal)
    {
        static_cast<Journal *>(self)->entries.push_back("object " + std::to_string(signal.objectId) + " " +
                                                        kind(signal.newObject, signal.oldObject));
    }
    static void array(void *self, const ArrayChangeSignal &signal)
    {
        // One commit gives one entry however many objects changed, for example "array 1: 3 removed
        // 7 modified 8 added".
        std::string text = "array " + std::to_string(signal.arrayId) + ":";
        for (const Archive::ArrayObjectChange &change : *signal.changes)
            text += " " + std::to_string(change.objectId) + " " + kind(change.newObject, change.oldObject);
        static_cast<Journal *>(self)->entries.push_back(text);
    }
    // Derives the kind of change from which side is missing: no old object means added, no new
    // object means removed, both present means modified.
    static std::string kind(const ConstObjectPtr &newObject, const ConstObjectPtr &oldObject)
    {
        if (!oldObject)
            return "added";
        if (!newObject)
            return "removed";
        return "modified";
    }
};

class ChangeSignalTest : public DatabaseTest
{
public:
    // The database is read from the fixture's databaseId at the time of the call, so changing that
    // member later affects new watchers but not this one.
    std::unique_ptr<ObjectTransponder> watchObject(ObjectId id, Journal &journal)
    {
        auto transponder = std::make_unique<ObjectTransponder>(ContentArray, id, databaseId);
        transponder->setCallback(&Journal::object, &journal);
        return transponder;
    }
    std::unique_ptr<ArrayTransponder> watchArray(Journal &journal, Archive::ArrayId arrayId = ContentArray)
    {
        auto transponder = std::make_unique<ArrayTransponder>(arrayId, databaseId);
        transponder->setCallback(&Journal::array, &journal);
        return transponder;
    }
    // The tests call this with a transaction already open on the same database.
    ObjectPtr edit(ObjectId id) { return Archive::editObject(ContentArray, id, databaseId); }
};

// The watchers are created in the order 7, 3, 5, yet the journal must show 3 before 7 and the
// array last, so delivery follows object ids and not creation order. Object 5 and the small array
// are watched but untouched and must stay silent.
TEST_F(ChangeSignalTest, ACommitDeliversWhatChangedObjectByObjectThenTheArray)
{
    const std::vector<ObjectId> ids = addCommitted({0, 1, 2, 3, 4, 5, 6, 7});
    Journal journal;
    auto watch7 = watchObject(ids[7], journal);
    auto watch3 = watchObject(ids[3], journal);
    auto watch5 = watchObject(ids[5], journal);
    auto watchAll = watchArray(journal);
    auto watchSmall = watchArray(journal, SmallArray);
    // The spies count the Qt signals, while the journal records the callbacks, so both ways of
    // delivery are checked for the same commit.
    QSignalSpy spy3(watch3.get(), &ObjectTransponder::objectChanged);
    QSignalSpy spy5(watch5.get(), &ObjectTransponder::objectChanged);
    QSignalSpy spyAll(watchAll.get(), &ArrayTransponder::arrayChanged);
    {
        EditTransaction transaction(databaseId);
        edit(ids[7]).as<ProbeObject>()->value = 70;
        Archive::removeObject(ContentArray, Archive::getObject(ContentArray, ids[3], databaseId), databaseId);
        // Starting from INVALID_OBJECT makes addObject assign an id; after ids 0 to 7 the journal
        // expects 8.
        ObjectId added = INVALID_OBJECT;
        Archive::addObject(ContentArray, added, ObjectPtr(probe(8)), databaseId);
        transaction.commit();
    }
    EXPECT_EQ(
        journal.entries,
        (std::vector<std::string>{"object 3 removed", "object 7 modified", "array 1: 3 removed 7 modified 8 added"}));
    EXPECT_EQ(spy3.count(), 1);
    EXPECT_EQ(spy5.count(), 0);
    // An assertion that stops the test, because at(0) below needs a recorded signal.
    ASSERT_EQ(spyAll.count(), 1);
    // The signal values keep the objects: the removed object's last content, the new one.
    const auto removal = spy3.at(0).at(0).value<ObjectChangeSignal>();
    EXPECT_EQ(removal.databaseId, databaseId);
    EXPECT_EQ(removal.arrayId, ContentArray);
    EXPECT_FALSE(removal.newObject);
    EXPECT_EQ(valueOf(removal.oldObject), 3);
    const auto arrayChange = spyAll.at(0).at(0).value<ArrayChangeSignal>();
    ASSERT_EQ(arrayChange.changes->size(), 3u);
    // The changes are in id order 3, 7, 8, so the last one is the added object.
    EXPECT_EQ(valueOf(arrayChange.changes->rbegin()->newObject), 8);
}

// The first transaction adds and removes the same object, which cancels out, so the single journal
// entry comes from the second one.
TEST_F(ChangeSignalTest, NothingChangedDeliversNothing)
{
    const std::vector<ObjectId> ids = addCommitted({1});
    Journal journal;
    auto watchContent = watchArray(journal);
    auto watchState = watchArray(journal, StateArray);
    {
        EditTransaction transaction(databaseId);
        ObjectId id = INVALID_OBJECT;
        ObjectPtr object(probe(2));
        Archive::addObject(ContentArray, id, object, databaseId);
        Archive::removeObject(ContentArray, object, databaseId);
        transaction.commit();
    }
    {
        EditTransaction transaction(databaseId);
        // No value is assigned here; requesting the object for editing is enough for it to be
        // reported as modified.
        edit(ids[0]);
        transaction.commit();
    }
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"array 1: 0 modified"}))
        << "no signal for the added-and-removed object, none at all for the unchanged array";
}

// The watcher is built without a database id and must take the current one, then stay with it
// after another database becomes current. Both databases give their first object id 0, so the
// single entry shows that only one addition was heard.
TEST_F(ChangeSignalTest, ATransponderKeepsTheDatabaseItWasMadeFor)
{
    Journal journal;
    auto watch = std::make_unique<ArrayTransponder>(ContentArray);
    watch->setCallback(&Journal::array, &journal);
    EXPECT_EQ(watch->databaseId(), databaseId);
    const Archive::DatabaseId first = databaseId;
    databaseId = Archive::createDatabase(testSettings(), testTable());
    Archive::setCurrentDatabaseId(databaseId);
    addCommitted({2}); // into the other database, now current
    // Only the fixture's member goes back to the first database; the test does not reset the
    // current database id.
    databaseId = first;
    addCommitted({1});
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"array 1: 0 added"}));
}

// The constructors must throw for database 77 and array 9, and the content array must end up with
// no registered transponder.
TEST_F(ChangeSignalTest, UnknownDatabaseOrArrayAttachesNothing)
{
    EXPECT_EQ(codeOf([&] { ObjectTransponder t(ContentArray, 0, 77); }), Archive::DatabaseNotPresent);
    EXPECT_EQ(codeOf([&] { ArrayTransponder t(9, databaseId); }), Archive::ArrayNotPresent);
    EXPECT_EQ(array(ContentArray).arrayTransponders().size(), 0u);
}

// The handler runs during commit, when editing and opening a transaction are both refused with the
// same code. Reading still works: the other object gives its value 2, and inTransaction already
// reports false.
TEST_F(ChangeSignalTest, HandlersMayReadButNotEdit)
{
    const std::vector<ObjectId> ids = addCommitted({1, 2});
    struct Context
    {
        Archive::DatabaseId databaseId;
        ObjectId other;
        int editCode = -1;
        int beginCode = -1;
        // This and the next start value differ from the expected results, so the test also fails
        // if the handler never runs.
        bool inTransaction = true;
        qint32 pendingValue = 0;
    } context{databaseId, ids[1]};
    ObjectTransponder watch(ContentArray, ids[0], databaseId);
    watch.setCallback(
        [](void *data, const ObjectChangeSignal &) {
            auto &c = *static_cast<Context *>(data);
            c.editCode = codeOf([&] { Archive::editObject(ContentArray, c.other, c.databaseId); });
            c.beginCode = codeOf([&] { EditTransaction nested(c.databaseId); });
            c.inTransaction = Archive::inTransaction(c.databaseId);
            c.pendingValue = valueOf(Archive::getPendingObject(ContentArray, c.other, c.databaseId));
        },
        &context);
    {
        EditTransaction transaction(databaseId);
        edit(ids[0]).as<ProbeObject>()->value = 10;
        transaction.commit();
    }
    EXPECT_EQ(context.editCode, Archive::TransactionCallingTransponders);
    EXPECT_EQ(context.beginCode, Archive::TransactionCallingTransponders);
    EXPECT_FALSE(context.inTransaction);
    EXPECT_EQ(context.pendingValue, 2);
}

// The exception from the object's handler must neither reach the caller nor revert value 5, and
// the array watcher must still get its signal.
TEST_F(ChangeSignalTest, AFailingHandlerDoesNotUndoTheCommit)
{
    const std::vector<ObjectId> ids = addCommitted({1});
    Journal journal;
    ObjectTransponder failing(ContentArray, ids[0], databaseId);
    failing.setCallback([](void *, const ObjectChangeSignal &) { throw std::runtime_error("handler failure"); },
                        nullptr);
    auto watchAll = watchArray(journal);
    EXPECT_TRUE(Archive::runEditTransaction([&] {
        edit(ids[0]).as<ProbeObject>()->value = 5;
        return true;
    }));
    EXPECT_EQ(valueOf(Archive::getObject(ContentArray, ids[0], databaseId)), 5);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"array 1: 0 modified"}));
}

// Object 0's handler replaces the watcher of object 1 while the same commit is still being
// delivered. Exactly one entry for object 1 means the destroyed watcher was skipped and its
// replacement was reached.
TEST_F(ChangeSignalTest, TranspondersMayComeAndGoDuringDelivery)
{
    const std::vector<ObjectId> ids = addCommitted({1, 2});
    Journal journal;
    std::unique_ptr<ObjectTransponder> later;
    struct Context
    {
        ChangeSignalTest *test;
        Journal *journal;
        // Points to the owning pointer and not to the watcher, since the handler has to replace
        // what it owns.
        std::unique_ptr<ObjectTransponder> *later;
    } context{this, &journal, &later};
    ObjectTransponder creator(ContentArray, ids[0], databaseId);
    creator.setCallback(
        [](void *data, const ObjectChangeSignal &) {
            auto &c = *static_cast<Context *>(data);
            // Destroys the old watcher before the new one is constructed; a plain assignment would
            // construct first and have both attached for a moment.
            c.later->reset();
            *c.later = c.test->watchObject(1, *c.journal);
        },
        &context);
    later = watchObject(ids[1], journal);
    {
        EditTransaction transaction(databaseId);
        edit(ids[0]);
        edit(ids[1]);
        transaction.commit();
    }
    // The watcher of object 1 was replaced while object 0 was delivered; the new one hears of 1.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"object 1 modified"}));
}

// A queued connection copies the signal values into an event, which requires their types to be
// known to Qt's meta-type system. The copies must also keep the changed object usable after the
// committing thread has ended.
TEST_F(ChangeSignalTest, SignalsTravelThroughQueuedConnections)
{
    const std::vector<ObjectId> ids = addCommitted({1});
    ObjectTransponder watch(ContentArray, ids[0], databaseId);
    ArrayTransponder watchAll(ContentArray, databaseId);
    EXPECT_NE(QMetaType::type("Archive::ObjectChangeSignal"), int(QMetaType::UnknownType));
    EXPECT_NE(QMetaType::type("Archive::ArrayChangeSignal"), int(QMetaType::UnknownType));
    qint32 received = 0;
    size_t arrayChanges = 0;
    // Lives in the test's thread, so the queued lambdas run there. It is declared after the
    // variables they write to and is therefore destroyed first.
    QObject receiver;
    QObject::connect(
        &watch, &ObjectTransponder::objectChanged, &receiver,
        [&](const ObjectChangeSignal &signal) { received = valueOf(signal.newObject); }, Qt::QueuedConnection);
    QObject::connect(
        &watchAll, &ArrayTransponder::arrayChanged, &receiver,
        [&](const ArrayChangeSignal &signal) { arrayChanges = signal.changes->size(); }, Qt::QueuedConnection);
    // Committed on another thread; the values reach this thread's event loop.
    std::thread([&] {
        EditTransaction transaction(databaseId);
        edit(ids[0]).as<ProbeObject>()->value = 42;
        transaction.commit();
    }).join();
    // The commit is complete after join, but the value is still 0 because this thread has not
    // processed its events yet.
    EXPECT_EQ(received, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(received, 42);
    EXPECT_EQ(arrayChanges, 1u);
}

TEST_F(ChangeSignalTest, SlowDeliveryIsReported)
{
    const std::vector<ObjectId> ids = addCommitted({1});
    ObjectTransponder slow(ContentArray, ids[0], databaseId);
    // The handler runs inside commit, so its 6 ms sleep counts towards the delivery time that the
    // expected warning reports.
    slow.setCallback([](void *, const ObjectChangeSignal &) { QThread::msleep(6); }, nullptr);
    ::testing::internal::CaptureStderr();
    {
        EditTransaction transaction(databaseId);
        edit(ids[0]);
        transaction.commit();
    }
    const std::string output = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("WARNING - Database::commitContext() transponders took "), std::string::npos) << output;
}

// Fills both indexes of a directory, number to id and id to number. The entries must not repeat a
// number or an id, or the two maps would disagree.
class FilledDirectory : public DirectoryBase
{
public:
    FilledDirectory(std::initializer_list<std::pair<decimal, Archive::ObjectId>> entries)
    {
        for (const auto &entry : entries) {
            m_byNumber[entry.first] = entry.second;
            m_byId[entry.second] = entry.first;
        }
    }
};

// Runs one comparison and returns each reported change as "id: new <- old", with "-" for a missing
// number.
std::vector<std::string> directoryChanges(const DirectoryBase &oldDirectory, const DirectoryBase &newDirectory,
                                          DirectoryTransponderBase &transponder)
{
    std::vector<std::string> seen;
    // Without a receiver object the lambda is called directly during the emit, so the list is
    // complete when the emitting call returns.
    QMetaObject::Connection connection = QObject::connect(
        &transponder,
        qOverload<Archive::ArrayId, Archive::ObjectId, decimal, decimal>(&DirectoryTransponderBase::objectChanged),
        [&](Archive::ArrayId, Archive::ObjectId id, decimal newNumber, decimal oldNumber) {
            // QString::number writes 1.5 where std::to_string would write 1.500000.
            seen.push_back(std::to_string(id) + ": " +
                           (newNumber == Absent ? "-" : QString::number(newNumber).toStdString()) + " <- " +
                           (oldNumber == Absent ? "-" : QString::number(oldNumber).toStdString()));
        });
    // The directories are passed old first, whereas the signal carries the new number first. The
    // array id 4 is just handed on, and the lambda ignores it.
    DirectoryTransponderBase::emitDirectoryChanges(&transponder, 4, &oldDirectory, &newDirectory);
    // Needed because the lambda refers to the local list and the caller reuses the transponder for
    // the next case.
    QObject::disconnect(connection);
    return seen;
}

// The transponder watches a plain probe object and serves here as the sender of the signals.
TEST_F(ChangeSignalTest, DirectoryChanges)
{
    addCommitted({0});
    DirectoryTransponderBase transponder(ContentArray, 0, databaseId);
    // Changes are expected per id and in id order. When number 1 passes from id 10 to id 11, that
    // is a removal and an addition; when ids 10 and 20 swap numbers 1 and 2, each is reported as
    // moved.
    struct Case
    {
        const char *name;
        FilledDirectory oldDirectory;
        FilledDirectory newDirectory;
        std::vector<std::string> expected;
    } cases[] = {
        {"unchanged", {{1, 10}, {2, 20}}, {{1, 10}, {2, 20}}, {}},
        {"moved from 2 to 3", {{1, 10}, {2, 20}}, {{1, 10}, {3, 20}}, {"20: 3 <- 2"}},
        {"added", {{1, 10}}, {{1, 10}, {1.5, 15}}, {"15: 1.5 <- -"}},
        {"removed", {{1, 10}, {2, 20}}, {{2, 20}}, {"10: - <- 1"}},
        {"one number, another id", {{1, 10}}, {{1, 11}}, {"10: - <- 1", "11: 1 <- -"}},
        {"two ids swapped", {{1, 10}, {2, 20}}, {{1, 20}, {2, 10}}, {"10: 2 <- 1", "20: 1 <- 2"}},
        {"from empty", {}, {{5, 50}, {4, 40}}, {"40: 4 <- -", "50: 5 <- -"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(directoryChanges(c.oldDirectory, c.newDirectory, transponder), c.expected);
    }
}

struct DirectoryProbe
{ };

} // namespace

// A specialization has to stand in a namespace enclosing its template, so the unnamed namespace is
// closed around it. It must also come before the first use that would instantiate it, here the
// base class of EditableDirectory.
template<> struct ArchiveDirectoryTypeId<DirectoryProbe, 1u>
{
    static constexpr uint32_t value = 60111;
};

namespace {

class EditableDirectory : public ArchiveDirectory<DirectoryProbe, 1u>
{
public:
    // Puts the id under the number, moving it from the number it had.
    void set(decimal number, Archive::ObjectId id)
    {
        // The old number has to be erased first, or the id would stay listed under two numbers.
        // With id 7 under 2, set(3, 7) removes 2, then stores 3 to 7 and 7 to 3. The new number
        // should not belong to another id, whose own entry would remain.
        const auto old = m_byId.find(id);
        if (old != m_byId.end())
            m_byNumber.erase(old->second);
        m_byNumber[number] = id;
        m_byId[id] = number;
    }
    // A copy made through the base class keeps this type and both maps.
    std::unique_ptr<Archive::ObjectBase> clone() const override { return std::make_unique<EditableDirectory>(*this); }
};

// One commit that moves id 7 from number 2 to 3 must give both the inherited object signal and one
// number signal.
TEST_F(ChangeSignalTest, DirectoryTransponderFollowsCommits)
{
    ObjectId id = INVALID_OBJECT;
    {
        auto directory = std::make_shared<EditableDirectory>();
        directory->set(2, 7);
        EditTransaction transaction(databaseId);
        Archive::addObject(ContentArray, id, ObjectPtr(directory), databaseId);
        transaction.commit();
    }
    // Attached after the directory was added, so the spies count the later edit alone.
    DirectoryTransponderBase transponder(ContentArray, id, databaseId);
    QSignalSpy objectSignals(&transponder, qOverload<ObjectChangeSignal>(&ObjectTransponder::objectChanged));
    // Both signals are named objectChanged, so the argument list has to select the one meant.
    QSignalSpy numberSignals(
        &transponder,
        qOverload<Archive::ArrayId, Archive::ObjectId, decimal, decimal>(&DirectoryTransponderBase::objectChanged));
    {
        EditTransaction transaction(databaseId);
        auto *directory = edit(id).as<EditableDirectory>();
        // Stops the test before the pointer is used; the transaction is then left without a
        // commit.
        ASSERT_TRUE(directory);
        directory->set(3, 7);
        transaction.commit();
    }
    EXPECT_EQ(objectSignals.count(), 1);
    ASSERT_EQ(numberSignals.count(), 1);
    EXPECT_EQ(numberSignals.at(0).at(0).toUInt(), ContentArray);
    EXPECT_EQ(numberSignals.at(0).at(1).toUInt(), 7u);
    // The new number comes before the old one in the signal's arguments.
    EXPECT_EQ(numberSignals.at(0).at(2).toDouble(), 3.0);
    EXPECT_EQ(numberSignals.at(0).at(3).toDouble(), 2.0);
}

} // namespace
