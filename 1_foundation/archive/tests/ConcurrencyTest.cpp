// Threads editing, committing, clearing and reading one database at once. Every scenario runs
// under a deadline: a lock-order fault shows as a hang, which is turned into a failure that
// names the scenario instead of a silent test time-out.
#include "DatabaseTestSupport.h"

#include "archive/Archive.h"
#include "archive/ArrayTransponder.h"
#include "archive/ConstArrayIterator.h"
#include "archive/Controller.h"
#include "archive/Database.h"
#include "archive/DatabaseFileSettings.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectTransponder.h"

#include "os/threads/Event.h"
#include "os/threads/WaitClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace archive_test;
using Archive::ConstObjectPtr;
using Archive::EditTransaction;
using Archive::INVALID_OBJECT;
using Archive::ObjectId;
using Archive::ObjectPtr;

constexpr int DeadlineSeconds = 120;

// Runs the workers on their own threads and waits for all of them; a deadlock ends the program.
void runConcurrently(const char *scenario, const std::vector<std::function<void()>> &workers)
{
    std::mutex mutex;
    std::condition_variable finished;
    size_t done = 0;
    std::vector<std::thread> threads;
    for (const auto &worker : workers) {
        threads.emplace_back([&, worker] {
            worker();
            std::lock_guard<std::mutex> lock(mutex);
            ++done;
            finished.notify_all();
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!finished.wait_for(lock, std::chrono::seconds(DeadlineSeconds), [&] { return done == workers.size(); })) {
            std::fprintf(stderr, "%s: the threads did not finish within %d s (deadlock)\n", scenario, DeadlineSeconds);
            std::abort();
        }
    }
    for (std::thread &thread : threads)
        thread.join();
}

int commitCode(EditTransaction &transaction)
{
    try {
        transaction.commit();
    } catch (const Archive::archive_exception &e) {
        return e.code();
    }
    return 0;
}

// Adds 1 to an object's value in a transaction of its own; retried after a conflict.
void increment(Archive::DatabaseId databaseId, ObjectId id)
{
    for (;;) {
        EditTransaction transaction(databaseId);
        Archive::editObject(ContentArray, id, databaseId).as<ProbeObject>()->value += 1;
        if (commitCode(transaction) == 0)
            return;
    }
}

class ConcurrencyTest : public DatabaseTest
{ };

TEST_F(ConcurrencyTest, TwoThreadsEditOneObject)
{
    const ObjectId id = addCommitted({1})[0];
    Event bothEdited;
    Event firstCommitted;
    std::atomic<int> edited{0};
    int firstCode = -1;
    int secondCode = -1;
    ObjectId secondAdd = INVALID_OBJECT;
    ObjectId firstAdd = INVALID_OBJECT;
    auto editAndWait = [&] {
        Archive::editObject(ContentArray, id, databaseId).as<ProbeObject>()->value += 10;
        if (++edited == 2)
            bothEdited.set();
        bothEdited.wait(10000);
    };
    runConcurrently("two editors",
                    {
                        [&] {
                            EditTransaction transaction(databaseId);
                            Archive::addObject(ContentArray, firstAdd, ObjectPtr(probe(5)), databaseId);
                            editAndWait();
                            firstCode = commitCode(transaction);
                            firstCommitted.set();
                        },
                        [&] {
                            EditTransaction transaction(databaseId);
                            Archive::addObject(ContentArray, secondAdd, ObjectPtr(probe(6)), databaseId);
                            editAndWait();
                            firstCommitted.wait(10000);
                            secondCode = commitCode(transaction);
                        },
                    });
    EXPECT_EQ(firstCode, 0);
    EXPECT_EQ(secondCode, Archive::CommitFailure);
    EXPECT_EQ(valueOf(Archive::getObject(ContentArray, id, databaseId)), 11);
    EXPECT_EQ(Archive::getObject(ContentArray, id, databaseId).sequence(), 2u);
    // The failed commit returned its own new id and nothing else.
    EXPECT_EQ(valueOf(Archive::getObject(ContentArray, firstAdd, databaseId)), 5);
    EXPECT_FALSE(Archive::getObject(ContentArray, secondAdd, databaseId));
    EXPECT_EQ(array(ContentArray).ids().freeIds(), (std::deque<ObjectId>{secondAdd}));
}

TEST_F(ConcurrencyTest, CommitsFromManyThreadsAllArriveInOrder)
{
    const std::vector<ObjectId> ids = addCommitted({0, 0, 0, 0});
    std::mutex seenMutex;
    std::vector<uint32_t> sequencesSeen;
    Archive::DatabaseCallbacks hooks;
    // Runs under notifierLock: reads the database, as change handlers do.
    hooks.commitCallback = [&](Archive::DatabaseId id) {
        const ConstObjectPtr shared = Archive::getObject(ContentArray, 0, id);
        std::lock_guard<std::mutex> lock(seenMutex);
        sequencesSeen.push_back(shared.sequence());
    };
    db().setCallbacks(hooks);
    constexpr int Rounds = 200;
    std::vector<std::function<void()>> workers;
    for (ObjectId own : ids) {
        workers.push_back([&, own] {
            for (int i = 0; i < Rounds; ++i) {
                increment(databaseId, own);
                increment(databaseId, ids[0]);
            }
        });
    }
    runConcurrently("committing threads", workers);
    EXPECT_EQ(valueOf(Archive::getObject(ContentArray, ids[0], databaseId)), int(Rounds * (ids.size() + 1)));
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_EQ(valueOf(Archive::getObject(ContentArray, ids[i], databaseId)), Rounds);
    // Deliveries follow commit order: the shared object's sequence never goes back.
    std::lock_guard<std::mutex> lock(seenMutex);
    EXPECT_TRUE(std::is_sorted(sequencesSeen.begin(), sequencesSeen.end()));
}

TEST_F(ConcurrencyTest, ClearAgainstCommitsAndReadingHandlers)
{
    addCommitted({1, 2, 3});
    Archive::DatabaseCallbacks hooks;
    hooks.commitCallback = [](Archive::DatabaseId id) {
        Archive::ConstArrayIterator it = Archive::ConstArrayIterator::committed(ContentArray, id);
        while (it.next())
            (void)valueOf(it.object());
        std::this_thread::yield();
    };
    db().setCallbacks(hooks);
    std::atomic<bool> stop{false};
    runConcurrently("clear against commits",
                    {
                        [&] {
                            for (int i = 0; i < 300; ++i) {
                                EditTransaction transaction(databaseId);
                                ObjectId id = INVALID_OBJECT;
                                Archive::addObject(ContentArray, id, ObjectPtr(probe(i)), databaseId);
                                if (ConstObjectPtr first = Archive::getPendingObject(ContentArray, 0, databaseId))
                                    Archive::editObject(ContentArray, 0, databaseId);
                                commitCode(transaction);
                            }
                            stop = true;
                        },
                        [&] {
                            while (!stop) {
                                Archive::clearDatabase(databaseId);
                                std::this_thread::yield();
                            }
                        },
                        [&] {
                            while (!stop) {
                                Archive::ConstArrayIterator it =
                                    Archive::ConstArrayIterator::committed(ContentArray, databaseId);
                                try {
                                    while (it.next())
                                        (void)valueOf(it.object());
                                } catch (const Archive::archive_exception &e) {
                                    // The array was cleared under the walk.
                                    EXPECT_EQ(e.code(), Archive::FindError);
                                }
                            }
                        },
                    });
    Archive::clearDatabase(databaseId);
    EXPECT_EQ(Archive::objectCount(ContentArray, databaseId), 0u);
}

// A count that one thread raises and another waits for, bounded by the scenario's deadline.
class Progress
{
public:
    void raise()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_count;
        m_changed.notify_all();
    }
    bool waitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(DeadlineSeconds), [&] { return m_count >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

// A controller that sends through a "send lock" which a synchronisation step holds while it takes
// editLock and applies the peer's objects, as replication does. Its hooks never wait for that
// lock: they park the message when the lock is busy.
class ParkingController : public Archive::Controller
{
public:
    // The committing thread's next commit waits in beginCommit, holding the database's locks,
    // until a synchronisation step started with afterHeldCommit holds the send lock; that step
    // then waits for editLock, so the commit's message must be parked.
    void holdNextCommit() { m_holdNext = true; }

    void beginCommit(uint32_t) override
    {
        m_building.clear();
        if (!m_holdNext)
            return;
        m_holdNext = false;
        m_commitHeld.set();
        if (!m_sendLockTaken.wait(DeadlineSeconds * 1000))
            m_handshakeFailed = true;
    }
    void endCommit() override { hand(m_building); }
    void abortCommit() override { m_building.clear(); }
    void idAllocated(Archive::ArrayId, ObjectId id) override { hand("id " + std::to_string(id)); }
    void idReleased(Archive::ArrayId, ObjectId) override { }
    void objectModified(Archive::ArrayId, const ConstObjectPtr &object) override
    {
        m_building += "mod " + std::to_string(object.id()) + "/" + std::to_string(object.sequence()) + " ";
    }
    void objectAdded(Archive::ArrayId, const ConstObjectPtr &object) override
    {
        m_building += "add " + std::to_string(object.id()) + " ";
    }
    void objectRemoved(Archive::ArrayId, ObjectId, uint32_t) override { }

    // A synchronisation step: holds the send lock while it reads the slots under editLock and
    // applies a peer's records, then sends what was parked meanwhile. With afterHeldCommit it
    // first waits for the commit that holdNextCommit holds.
    void synchronise(Archive::Database &database, std::vector<Archive::EditRecord> records, bool afterHeldCommit)
    {
        if (afterHeldCommit && !m_commitHeld.wait(DeadlineSeconds * 1000))
            m_handshakeFailed = true;
        std::unique_lock<std::mutex> send(m_sendLock);
        if (afterHeldCommit)
            m_sendLockTaken.set();
        {
            std::lock_guard<RecursiveMutex> edit(database.editLock());
            std::vector<std::pair<Archive::ArrayId, uint32_t>> checksums;
            database.arrayChecksums(checksums);
        }
        database.handleRemoteEdit(std::move(records), 1);
        flushParked();
    }

    std::vector<std::string> sent()
    {
        std::lock_guard<std::mutex> send(m_sendLock);
        flushParked();
        return m_sent;
    }
    int parkedCount() const { return m_parkedCount.load(); }
    bool handshakeFailed() const { return m_handshakeFailed.load(); }

private:
    void hand(const std::string &message)
    {
        std::unique_lock<std::mutex> send(m_sendLock, std::try_to_lock);
        std::lock_guard<std::mutex> lock(m_parkedMutex);
        if (!send.owns_lock()) {
            m_parked.push_back(message);
            ++m_parkedCount;
            return;
        }
        flushParkedLocked();
        m_sent.push_back(message);
    }
    void flushParked()
    {
        std::lock_guard<std::mutex> lock(m_parkedMutex);
        flushParkedLocked();
    }
    void flushParkedLocked()
    {
        for (const std::string &message : m_parked)
            m_sent.push_back(message);
        m_parked.clear();
    }

    // Built by the committing thread only, inside its commit (under the database's writeLock).
    std::string m_building;
    std::mutex m_sendLock;
    std::mutex m_parkedMutex;
    std::deque<std::string> m_parked;
    std::vector<std::string> m_sent;
    std::atomic<int> m_parkedCount{0};
    // The committing thread's own.
    bool m_holdNext = false;
    Event m_commitHeld{false, true};
    Event m_sendLockTaken{false, true};
    std::atomic<bool> m_handshakeFailed{false};
};

TEST_F(ConcurrencyTest, SynchronisationStepAgainstCommits)
{
    const ObjectId shared = addCommitted({0})[0];
    {
        EditTransaction transaction(databaseId);
        ObjectId synchronised = 500;
        Archive::addObject(ContentArray, synchronised, ObjectPtr(probe(0)), databaseId);
        transaction.commit();
    }
    ParkingController controller;
    db().setController(&controller);
    // One synchronisation step per round, started as the round's increment starts, so that the
    // two race however the threads are scheduled and neither can run on without the other.
    // Every tenth round the increment's commit is held until the step holds the send lock: that
    // order, the one that deadlocks with a blocking controller, happens for certain.
    constexpr int Commits = 300;
    constexpr int HeldEvery = 10;
    Progress roundsStarted;
    Progress stepsDone;
    runConcurrently("synchronisation against commits",
                    {
                        [&] {
                            for (int i = 0; i < Commits; ++i) {
                                const bool held = i % HeldEvery == 0;
                                // The step of the round before must not be waiting for editLock
                                // while this commit holds it.
                                if (held && stepsDone.waitFor(i))
                                    controller.holdNextCommit();
                                roundsStarted.raise();
                                increment(databaseId, shared);
                                EditTransaction transaction(databaseId);
                                ObjectId id = INVALID_OBJECT;
                                Archive::addObject(ContentArray, id, ObjectPtr(probe(i)), databaseId);
                                commitCode(transaction);
                            }
                        },
                        [&] {
                            for (int i = 0; i < Commits; ++i) {
                                roundsStarted.waitFor(i + 1);
                                auto object = probe(-1);
                                object->setId(500);
                                const uint32_t stamp = uint32_t(i + 1);
                                controller.synchronise(db(),
                                                       {{Archive::EditRecord::Modify, ContentArray, 500,
                                                         ConstObjectPtr(object, stamp), 0, stamp}},
                                                       i % HeldEvery == 0);
                                stepsDone.raise();
                            }
                        },
                    });
    db().setController(nullptr);
    EXPECT_FALSE(controller.handshakeFailed());
    EXPECT_GE(controller.parkedCount(), Commits / HeldEvery);
    EXPECT_EQ(valueOf(Archive::getObject(ContentArray, shared, databaseId)), Commits);
    EXPECT_EQ(valueOf(Archive::getObject(ContentArray, 500, databaseId)), -1);
    // Every increment's message was sent, parked or not, in commit order.
    uint32_t lastSequence = 0;
    int increments = 0;
    for (const std::string &message : controller.sent()) {
        unsigned id = 0;
        unsigned sequence = 0;
        if (std::sscanf(message.c_str(), "mod %u/%u", &id, &sequence) == 2 && id == shared) {
            EXPECT_GT(sequence, lastSequence);
            lastSequence = sequence;
            ++increments;
        }
    }
    EXPECT_EQ(increments, Commits);
}

TEST_F(ConcurrencyTest, ReadersWalkWhileWritersAddAndRemove)
{
    addCommitted({0, 1, 2, 3, 4, 5, 6, 7});
    std::atomic<bool> stop{false};
    std::atomic<int> walks{0};
    auto reader = [&] {
        while (!stop || walks < 10) {
            Archive::ConstArrayIterator it = Archive::ConstArrayIterator::committed(ContentArray, databaseId);
            ObjectId last = INVALID_OBJECT;
            while (it.next()) {
                EXPECT_TRUE(last == INVALID_OBJECT || it.id() > last) << "ids come in ascending order";
                EXPECT_EQ(it.object()->id(), it.id());
                last = it.id();
            }
            ++walks;
        }
    };
    runConcurrently("readers and writers",
                    {
                        [&] {
                            for (int i = 0; i < 300; ++i) {
                                EditTransaction transaction(databaseId);
                                ObjectId id = INVALID_OBJECT;
                                Archive::addObject(ContentArray, id, ObjectPtr(probe(i)), databaseId);
                                if (ConstObjectPtr old = Archive::getObject(ContentArray, ObjectId(i % 8), databaseId))
                                    Archive::removeObject(ContentArray, old, databaseId);
                                commitCode(transaction);
                            }
                            stop = true;
                        },
                        reader,
                        reader,
                    });
}

TEST_F(ConcurrencyTest, TranspondersComeAndGoWhileCommitsDeliver)
{
    const std::vector<ObjectId> ids = addCommitted({0, 0, 0, 0});
    std::atomic<int> arrayDeliveries{0};
    Archive::ArrayTransponder counting(ContentArray, databaseId);
    counting.setCallback(
        [](void *count, const Archive::ArrayChangeSignal &) { ++*static_cast<std::atomic<int> *>(count); },
        &arrayDeliveries);
    std::atomic<bool> stop{false};
    constexpr int Commits = 300;
    auto churn = [&] {
        while (!stop) {
            for (ObjectId id : ids) {
                Archive::ObjectTransponder watching(ContentArray, id, databaseId);
                Archive::ArrayTransponder alsoWatching(ContentArray, databaseId);
                std::this_thread::yield();
            }
        }
    };
    runConcurrently("transponders against commits",
                    {
                        [&] {
                            for (int i = 0; i < Commits; ++i)
                                increment(databaseId, ids[size_t(i) % ids.size()]);
                            stop = true;
                        },
                        churn,
                        churn,
                    });
    EXPECT_EQ(arrayDeliveries.load(), Commits);
}

// A controller whose next beginCommit, once armed, reports that its commit holds the database's
// locks (read lock included) and goes on.
class CommitReportingController : public Archive::Controller
{
public:
    void armNextCommit() { m_armed = true; }
    bool waitForArmedCommit() { return m_committing.wait(DeadlineSeconds * 1000); }

    void beginCommit(uint32_t) override
    {
        if (m_armed.exchange(false))
            m_committing.set();
    }
    void endCommit() override { }
    void abortCommit() override { }
    void idAllocated(Archive::ArrayId, ObjectId) override { }
    void idReleased(Archive::ArrayId, ObjectId) override { }
    void objectModified(Archive::ArrayId, const ConstObjectPtr &) override { }
    void objectAdded(Archive::ArrayId, const ConstObjectPtr &) override { }
    void objectRemoved(Archive::ArrayId, ObjectId, uint32_t) override { }

private:
    std::atomic<bool> m_armed{false};
    Event m_committing{false, true};
};

// One thread delivers a commit to an array transponder whose handler reads the database while a
// second thread commits. The second commit holds the read lock while it asks whether the array
// is watched; the delivery holds the transponder list while its handler waits for the read lock.
// The handler here reads only once the second commit holds the read lock, so a commit that waits
// for the list under the read lock deadlocks for certain.
TEST_F(ConcurrencyTest, ACommitBesideADeliveryWhoseHandlerReads)
{
    const std::vector<ObjectId> ids = addCommitted({0, 0});
    CommitReportingController controller;
    db().setController(&controller);
    struct Handler
    {
        CommitReportingController &controller;
        Archive::DatabaseId databaseId;
        ObjectId read;
        std::atomic<bool> first{true};
        Event entered{false, true};
        std::atomic<int> value{-1};
        std::atomic<bool> handshakeFailed{false};
    } handler{controller, databaseId, ids[1]};
    Archive::ArrayTransponder watching(ContentArray, databaseId);
    watching.setCallback(
        [](void *data, const Archive::ArrayChangeSignal &) {
            auto &h = *static_cast<Handler *>(data);
            if (!h.first.exchange(false))
                return;
            h.controller.armNextCommit();
            h.entered.set();
            if (!h.controller.waitForArmedCommit())
                h.handshakeFailed = true;
            h.value = valueOf(Archive::getObject(ContentArray, h.read, h.databaseId));
        },
        &handler);
    runConcurrently("a commit beside a delivery whose handler reads",
                    {
                        [&] { increment(databaseId, ids[0]); },
                        [&] {
                            if (!handler.entered.wait(DeadlineSeconds * 1000))
                                handler.handshakeFailed = true;
                            increment(databaseId, ids[1]);
                        },
                    });
    db().setController(nullptr);
    EXPECT_FALSE(handler.handshakeFailed.load());
    EXPECT_GE(handler.value.load(), 0);
    EXPECT_EQ(valueOf(Archive::getObject(ContentArray, ids[0], databaseId)), 1);
    EXPECT_EQ(valueOf(Archive::getObject(ContentArray, ids[1], databaseId)), 1);
}

// Counts the queued calls that reach an object on its own thread.
class QueuedCallCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++count;
        return false;
    }
    int count = 0;
};

ManualWaitClock autoSaveClock;
std::atomic<int> autoSavesFinished{0};

TEST_F(ConcurrencyTest, ChangesOnAnotherThreadPostOneAutoSaveRequestUntilItIsHandled)
{
    // A database of this thread that auto-saves to a file 100 ms (on the test's clock) after the
    // latest change.
    Archive::DatabaseSettings settings = testSettings();
    settings.autoSaveDelayMs = 100;
    settings.clock = &autoSaveClock;
    destroyAllDatabases();
    databaseId = Archive::createDatabase(settings, testTable());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Archive::DatabaseCallbacks callbacks;
    callbacks.saveNotify = [](Archive::DatabaseId, bool starting) {
        if (!starting)
            ++autoSavesFinished;
    };
    Archive::DatabaseFileSettings file;
    file.path = dir.filePath(QStringLiteral("show.bin"));
    file.streamVersion = 502;
    file.openExisting = false;
    file.callbacks = &callbacks;
    Archive::openDatabase(file, databaseId);
    // The new file's own auto-save first, so that the timers are stopped when the test begins.
    autoSaveClock.advanceMs(100);
    QCoreApplication::processEvents();
    ASSERT_EQ(autoSavesFinished.load(), 1);
    autoSavesFinished = 0;
    QueuedCallCounter posted;
    db().installEventFilter(&posted);
    QSignalSpy requests(&db(), &Archive::Database::requestAutoSaveTimer);
    auto commitOnAnotherThread = [&](int commits) {
        std::thread([&] {
            for (int i = 0; i < commits; ++i)
                addCommitted({i});
        }).join();
    };

    commitOnAnotherThread(5);
    EXPECT_EQ(requests.count(), 5) << "every change asks for the timers";
    QCoreApplication::processEvents();
    EXPECT_EQ(posted.count, 1) << "one request waited for all five";
    autoSaveClock.advanceMs(99);
    QCoreApplication::processEvents();
    EXPECT_EQ(autoSavesFinished.load(), 0);
    autoSaveClock.advanceMs(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(autoSavesFinished.load(), 1) << "the handled request started the timers";

    // Once handled, the next change posts a request of its own.
    const int before = posted.count;
    commitOnAnotherThread(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(posted.count, before + 1);
    autoSaveClock.advanceMs(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(autoSavesFinished.load(), 2);

    // On the database's own thread the timers start at once, with nothing posted.
    const int onOwnThread = posted.count;
    addCommitted({9});
    EXPECT_EQ(posted.count, onOwnThread);
    autoSaveClock.advanceMs(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(autoSavesFinished.load(), 3);
    db().removeEventFilter(&posted);
}

} // namespace
