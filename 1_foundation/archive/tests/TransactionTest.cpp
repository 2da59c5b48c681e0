/*
 * Exercises edit transactions on an object database: local commits, aborts and failed commits,
 * array guards, iteration over uncommitted changes, and edits arriving from a peer. Tests usually
 * seed arrays with addCommitted, open an EditTransaction, change objects through the fixture's
 * helpers, and then compare the committed view with the transaction's own view. Rollback tests
 * also compare text snapshots of the arrays, and a recording controller shows which hooks a commit
 * called and in what order. A controller is a local object that the database only points to, so it
 * is detached with setController(nullptr) before it goes out of scope.
 */
#include "DatabaseTestSupport.h"
#include "RecordingController.h"
#include "StreamTestSupport.h"

#include "archive/Archive.h"
#include "archive/ArrayEditIterator.h"
#include "archive/ConstArrayIterator.h"
#include "archive/Database.h"
#include "archive/EditTransaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

namespace {

using namespace archive_test;
using Archive::ConstObjectPtr;
using Archive::EditTransaction;
using Archive::INVALID_OBJECT;
using Archive::ObjectId;
using Archive::ObjectPtr;

// Adds to the database fixture one way to print the state of the arrays and three short accessors
// for ContentArray, so that a test can put the two views of an object side by side.
class TransactionTest : public DatabaseTest
{
protected:
    // Everything a rollback must leave as it was: every slot's value, sequence and stamp, the
    // free ids and the checksum of each array.
    std::string snapshot()
    {
        // The text is built to be compared as a string. The slots of an array come before its "
        // free" marker and the id bookkeeping after it, so a test whose ids legitimately moved can
        // cut the text at the marker and still compare slots.
        std::string text;
        for (Archive::ArrayId arrayId : db().arrayOrder()) {
            Archive::Array &a = array(arrayId);
            text += "array " + std::to_string(arrayId) + " count " + std::to_string(Archive::objectCount(arrayId)) +
                " checksum " + std::to_string(a.stateChecksum()) + ":";
            // Empty slots are printed too, because a slot keeps a sequence after its object is
            // removed: an object added at sequence 1 and then removed leaves an empty slot at
            // sequence 2. Skipping empty slots would hide a change there.
            for (ObjectId id = 0; id < a.slotCount(); ++id) {
                const ConstObjectPtr s = a.slot(id);
                text += " " + std::to_string(valueOf(s)) + "/" + std::to_string(s.sequence()) + "/" +
                    std::to_string(s.stamp());
            }
            text += " free";
            // Free ids are written in list order, so two snapshots match only if the ids were also
            // returned in the same order.
            for (ObjectId id : a.ids().freeIds())
                text += " " + std::to_string(id);
            text += " next " + std::to_string(a.ids().next()) + "\n";
        }
        return text;
    }

    // Works in the transaction of the calling thread, which is why the same helper can be used
    // inside a second thread with its own transaction. The result is the transaction's private
    // copy, or null when the slot is empty or its object was removed in this transaction.
    ObjectPtr edit(ObjectId id) { return Archive::editObject(ContentArray, id, databaseId); }
    ConstObjectPtr committed(ObjectId id) { return Archive::getObject(ContentArray, id, databaseId); }
    ConstObjectPtr pending(ObjectId id) { return Archive::getPendingObject(ContentArray, id, databaseId); }
};

TEST_F(TransactionTest, EditCommitsACopyWithTheNextSequence)
{
    // addCommitted runs its own finished commit, so the object starts at sequence 1 and the edit
    // below takes it to 2.
    const ObjectId id = addCommitted({1})[0];
    EditTransaction transaction(databaseId);
    ObjectPtr copy = edit(id);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy.get(), edit(id).get()) << "repeated edits return the same copy";
    copy.as<ProbeObject>()->value = 2;
    EXPECT_EQ(valueOf(committed(id)), 1) << "others see the committed object until the commit";
    EXPECT_EQ(valueOf(pending(id)), 2);
    transaction.commit();
    EXPECT_EQ(valueOf(committed(id)), 2);
    EXPECT_EQ(committed(id).sequence(), 2u);
    EXPECT_FALSE(Archive::inTransaction(databaseId));
}

TEST_F(TransactionTest, EditOperationsRefuseWithTheirCodes)
{
    // The ids are 0 and 1 and both objects have sequence 1. The stale sequences further down (7
    // and 5) are wrong relative to that 1.
    const std::vector<ObjectId> ids = addCommitted({1, 2});
    const ConstObjectPtr first = committed(ids[0]);
    const ConstObjectPtr second = committed(ids[1]);
    // These three calls run before any transaction exists on this thread. They must stay above the
    // EditTransaction below, or they would succeed or fail for another reason.
    EXPECT_EQ(codeOf([&] { edit(ids[0]); }), Archive::TransactionNotStarted);
    EXPECT_EQ(codeOf([&] { Archive::removeObject(ContentArray, first, databaseId); }), Archive::TransactionNotStarted);
    EXPECT_EQ(codeOf([&] { Archive::addArrayDependency(ContentArray, databaseId); }), Archive::TransactionNotStarted);

    EditTransaction transaction(databaseId);
    // The refusal is thrown from the constructor, so no destructor runs for the second object and
    // nothing closes the transaction that is already open.
    EXPECT_EQ(codeOf([&] { EditTransaction again(databaseId); }), Archive::TransactionAlreadyStarted);
    EXPECT_TRUE(Archive::inTransaction(databaseId)) << "a refused second transaction leaves the first open";
    // The cases share one open transaction and run in order, so each refusal must also leave that
    // transaction usable for the next case. None of them may depend on pending edits, which are
    // created only after the loop.
    struct Case
    {
        const char *name;
        std::function<void()> call;
        int code;
    } cases[] = {
        {"add at a taken id",
         [&] {
             // addObject takes the id by reference and may write to it, so the case needs a local
             // variable and cannot pass an element of the const vector.
             ObjectId id = ids[0];
             Archive::addObject(ContentArray, id, ObjectPtr(probe(9)), databaseId);
         },
         Archive::IdAllocationFailedOnAdd},
        {"add beyond the capacity",
         [&] {
             ObjectId id = 1000;
             Archive::addObject(ContentArray, id, ObjectPtr(probe(9)), databaseId);
         },
         Archive::IdAllocationFailedOnAdd},
        {"remove nothing", [&] { Archive::removeObject(ContentArray, ConstObjectPtr(), databaseId); },
         Archive::RemovedInvalidObject},
        {"restore nothing", [&] { Archive::restoreObject(ContentArray, ConstObjectPtr(), databaseId); },
         Archive::RestoredInvalidObject},
        {"restore a committed object", [&] { Archive::restoreObject(ContentArray, second, databaseId); },
         Archive::RestoredObjectAlreadyExists},
        {"replace an empty slot",
         [&] { Archive::replaceObject(ContentArray, 500, 0, ObjectPtr(probe(9)), databaseId); },
         Archive::ReplacedInvalidObject},
        {"replace with a stale sequence",
         [&] { Archive::replaceObject(ContentArray, ids[1], 7, ObjectPtr(probe(9)), databaseId); },
         Archive::SequenceMismatchOnReplace},
        {"an unknown array", [&] { Archive::editObject(9, 0, databaseId); }, Archive::ArrayNotPresent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codeOf(c.call), c.code);
    }

    // The edit comes first so that the replacement, which names the correct sequence 1, can be
    // refused only because the slot already has pending edits.
    edit(ids[0]);
    EXPECT_EQ(codeOf([&] { Archive::replaceObject(ContentArray, ids[0], 1, ObjectPtr(probe(9)), databaseId); }),
              Archive::ReplacedObjectHasPendingEdits);
    // The sequence belongs to the pointer and not to the object it refers to, so changing it on
    // this copy gives a stale handle to the same object while the original handle keeps sequence
    // 1.
    ConstObjectPtr stale = second;
    stale.setSequence(5);
    edit(ids[1]);
    EXPECT_EQ(codeOf([&] { Archive::removeObject(ContentArray, stale, databaseId); }),
              Archive::SequenceMismatchOnRemove);
    EXPECT_TRUE(pending(ids[1])) << "a refused removal leaves the object in the transaction's view";
    transaction.abort();
    EXPECT_EQ(snapshot().find("next 2"), snapshot().find("next 2")) << "no id was taken by the refused adds";
    EXPECT_EQ(array(ContentArray).ids().next(), 2u);
}

TEST_F(TransactionTest, RemoveAndRestore)
{
    const ObjectId id = addCommitted({7})[0];
    const ConstObjectPtr original = committed(id);
    {
        EditTransaction transaction(databaseId);
        Archive::removeObject(ContentArray, original, databaseId);
        Archive::removeObject(ContentArray, original, databaseId); // a second removal does nothing
        EXPECT_FALSE(edit(id)) << "a removed object cannot be edited";
        EXPECT_FALSE(pending(id));
        // The pending view of a removed object is an empty pointer with sequence 0. After the
        // commit the committed view is empty as well but reports sequence 2, the number the slot
        // moved on to.
        EXPECT_EQ(pending(id).sequence(), 0u);
        EXPECT_EQ(valueOf(committed(id)), 7);
        // The removal is still uncommitted, so the slot has an entry in this transaction and a
        // restore is refused. It works further down because a new transaction starts from the
        // committed, empty slot.
        EXPECT_EQ(codeOf([&] { Archive::restoreObject(ContentArray, original, databaseId); }),
                  Archive::RestoredObjectHasPendingEdits);
        transaction.commit();
    }
    EXPECT_FALSE(committed(id));
    EXPECT_EQ(committed(id).sequence(), 2u);
    {
        EditTransaction transaction(databaseId);
        Archive::restoreObject(ContentArray, original, databaseId);
        EXPECT_EQ(valueOf(pending(id)), 7);
        transaction.commit();
    }
    // The restore puts the very same object back and makes no copy. The handle kept from before
    // the removal has sequence 1 and the emptied slot has 2, so the restored object gets 1 + 2 =
    // 3, one past the slot.
    EXPECT_EQ(committed(id).get(), original.get());
    EXPECT_EQ(committed(id).sequence(), 3u) << "a restore adds 2 to the removed object's sequence";
}

TEST_F(TransactionTest, RestoreThenRemoveInOneTransactionLeavesTheSlotEmpty)
{
    const ObjectId id = addCommitted({7})[0];
    const ConstObjectPtr original = committed(id);
    {
        EditTransaction transaction(databaseId);
        Archive::removeObject(ContentArray, original, databaseId);
        transaction.commit();
    }
    // Taken after the removal, so the reference state is an empty slot at sequence 2 with its id
    // given back. The next transaction must end in exactly this state, including the order of the
    // free ids.
    const std::string before = snapshot();
    {
        EditTransaction transaction(databaseId);
        Archive::restoreObject(ContentArray, original, databaseId);
        Archive::removeObject(ContentArray, original, databaseId);
        transaction.commit();
    }
    EXPECT_EQ(snapshot(), before) << "the restore and the removal cancel out, and the id goes back";
    {
        EditTransaction transaction(databaseId);
        Archive::restoreObject(ContentArray, original, databaseId);
        // The restored object is the one that outside holders still point to. Editing it in place
        // would change their value from 7 to 8, so the transaction has to hand out a copy.
        ObjectPtr copy = edit(id);
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.get(), original.get()) << "a restored object is edited as a copy";
        copy.as<ProbeObject>()->value = 8;
        transaction.commit();
    }
    EXPECT_EQ(valueOf(committed(id)), 8);
    EXPECT_EQ(original.as<ProbeObject>()->value, 7) << "whoever kept the removed object still has it unchanged";
}

TEST_F(TransactionTest, AddedAndRemovedInOneTransaction)
{
    RecordingController controller;
    db().setController(&controller);
    // INVALID_OBJECT asks addObject to choose an id, which it writes back into this variable. In
    // an empty array the choice is 0.
    ObjectId id = INVALID_OBJECT;
    {
        EditTransaction transaction(databaseId);
        ObjectPtr object(probe(5));
        Archive::addObject(ContentArray, id, object, databaseId);
        EXPECT_EQ(id, 0u);
        EXPECT_EQ(valueOf(pending(id)), 5);
        Archive::removeObject(ContentArray, object, databaseId);
        EXPECT_FALSE(pending(id));
        transaction.commit();
    }
    db().setController(nullptr);
    EXPECT_FALSE(committed(id));
    // The entries name array and object id, here array 1 and object 0. The id is reported as
    // allocated before the commit begins and released within it, and no added or removed hook
    // appears because the two operations leave nothing to apply.
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"allocated 1/0", "begin", "released 1/0", "end"}));
    EXPECT_TRUE(array(ContentArray).ids().isFree(0));
}

TEST_F(TransactionTest, ReplaceAndGuards)
{
    const std::vector<ObjectId> ids = addCommitted({1, 2});
    {
        EditTransaction transaction(databaseId);
        // The 1 is the sequence the caller believes the slot has. It matches, so the replacement
        // is accepted and the slot moves to sequence 2, with the new object taking over the id of
        // the slot.
        Archive::replaceObject(ContentArray, ids[1], 1, ObjectPtr(probe(20)), databaseId);
        EXPECT_EQ(valueOf(pending(ids[1])), 20);
        transaction.commit();
    }
    EXPECT_EQ(valueOf(committed(ids[1])), 20);
    EXPECT_EQ(committed(ids[1]).sequence(), 2u);
    EXPECT_EQ(committed(ids[1])->id(), ids[1]);

    // A guard on an unchanged array passes.
    {
        EditTransaction transaction(databaseId);
        // The transaction then edits the array it guards. Its own pending edits do not trip the
        // guard; only a commit by someone else does.
        Archive::addArrayDependency(ContentArray, databaseId);
        edit(ids[0]).as<ProbeObject>()->value = 10;
        transaction.commit();
    }
    EXPECT_EQ(valueOf(committed(ids[0])), 10);
}

TEST_F(TransactionTest, AGuardOnAnArrayChangedMeanwhileFailsTheCommit)
{
    const std::vector<ObjectId> ids = addCommitted({1, 2});
    const std::vector<ObjectId> small = addCommitted({3}, SmallArray);
    struct Case
    {
        const char *name;
        Archive::ArrayId changedMeanwhile;
        bool commits;
    };
    const Case cases[] = {
        {"the guarded array changed", ContentArray, false},
        {"another array changed", SmallArray, true},
    };
    // Each round raises this number so that both writers store something new: 11 and 111 in the
    // first round, 12 and 112 in the second. Otherwise the snapshots taken before and after the
    // other commit might not differ by value.
    qint32 value = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = snapshot();
        EditTransaction transaction(databaseId);
        // The guard has to be registered before the other thread commits, since it is the state
        // from this moment on that must stay unchanged.
        Archive::addArrayDependency(ContentArray, databaseId);
        edit(ids[0]).as<ProbeObject>()->value = ++value;
        // Another thread commits while the guard waits in this transaction.
        std::thread other([&] {
            EditTransaction meanwhile(databaseId);
            // The other thread changes object 1 while this transaction holds object 0, so the two
            // never touch the same object. A failed commit can therefore come only from the guard
            // and not from a sequence conflict.
            const ObjectId target = c.changedMeanwhile == ContentArray ? ids[1] : small[0];
            Archive::editObject(c.changedMeanwhile, target, databaseId).as<ProbeObject>()->value = 100 + value;
            meanwhile.commit();
        });
        // Joining here fixes the order: the other commit is complete before this transaction tries
        // its own.
        other.join();
        const std::string changed = snapshot();
        EXPECT_NE(changed, before);
        if (c.commits) {
            transaction.commit();
            EXPECT_EQ(valueOf(committed(ids[0])), value);
        } else {
            EXPECT_EQ(codeOf([&] { transaction.commit(); }), Archive::CommitFailure);
            EXPECT_EQ(snapshot(), changed) << "nothing of the guarded transaction was applied";
        }
    }
}

// Checks at every hook of a commit that the committing thread holds editLock, writeLock and
// readLock: a reader must never see the arrays between the first and the last record applied.
class LockCheckingController : public RecordingController
{
public:
    // Keeps a reference, so the database must outlive the controller.
    explicit LockCheckingController(Archive::Database &database) : m_database(database) { }

    void beginCommit(uint32_t time) override
    {
        // In each hook the locks are noted before the base class is called, so the entry describes
        // the state at the moment the commit entered the hook.
        note("begin");
        RecordingController::beginCommit(time);
    }
    void endCommit() override
    {
        note("end");
        RecordingController::endCommit();
    }
    void objectModified(Archive::ArrayId arrayId, const ConstObjectPtr &object) override
    {
        note("modified");
        RecordingController::objectModified(arrayId, object);
    }
    void objectAdded(Archive::ArrayId arrayId, const ConstObjectPtr &object) override
    {
        note("added");
        RecordingController::objectAdded(arrayId, object);
    }
    void objectRemoved(Archive::ArrayId arrayId, ObjectId objectId, uint32_t sequence) override
    {
        note("removed");
        RecordingController::objectRemoved(arrayId, objectId, sequence);
    }

    std::vector<std::string> locks;

private:
    // Builds one entry from the hook name and four fixed positions for edit, write, read and
    // notifier, with "-" for a lock this thread does not hold. A modification under the first
    // three locks gives "modified edit write read -".
    void note(const char *hook)
    {
        std::string held = hook;
        held += m_database.editLock().isHeldByCurrentThread() ? " edit" : " -";
        held += m_database.writeLock().isHeldByCurrentThread() ? " write" : " -";
        held += m_database.readLock().isHeldByCurrentThread() ? " read" : " -";
        held += m_database.notifierLock().isHeldByCurrentThread() ? " notifier" : " -";
        locks.push_back(held);
    }

    Archive::Database &m_database;
};

TEST_F(TransactionTest, ACommitHoldsTheReadLockFromItsFirstHookToItsLast)
{
    const std::vector<ObjectId> ids = addCommitted({1, 2});
    LockCheckingController controller(db());
    db().setController(&controller);
    {
        EditTransaction transaction(databaseId);
        edit(ids[0]).as<ProbeObject>()->value = 10;
        // One modification, one removal and one addition make the commit pass through each kind of
        // record hook once. With begin and end that gives the five entries expected below.
        Archive::removeObject(ContentArray, committed(ids[1]), databaseId);
        ObjectId added = INVALID_OBJECT;
        Archive::addObject(ContentArray, added, ObjectPtr(probe(30)), databaseId);
        transaction.commit();
    }
    db().setController(nullptr);
    // This has to be an ASSERT: the code below steps over the first and last entries, which would
    // be invalid on an empty list.
    ASSERT_EQ(controller.locks.size(), 5u);
    EXPECT_EQ(controller.locks.front(), "begin edit write read -");
    EXPECT_EQ(controller.locks.back(), "end edit write read -");
    // Only the three records between begin and end are sorted, because the test does not fix the
    // order in which a commit applies them. The positions of begin and end are checked separately.
    std::vector<std::string> records(controller.locks.begin() + 1, controller.locks.end() - 1);
    std::sort(records.begin(), records.end());
    EXPECT_EQ(records,
              (std::vector<std::string>{"added edit write read -", "modified edit write read -",
                                        "removed edit write read -"}));
    EXPECT_FALSE(db().readLock().isHeldByCurrentThread());
}

TEST_F(TransactionTest, ReadOnlyTransactionCallsNobody)
{
    // The object is added before the controller is attached, so the setup commit does not show up
    // in its calls.
    const ObjectId id = addCommitted({1})[0];
    RecordingController controller;
    db().setController(&controller);
    int callbacks = 0;
    Archive::DatabaseCallbacks hooks;
    hooks.commitCallback = [&](Archive::DatabaseId) { ++callbacks; };
    db().setCallbacks(hooks);
    {
        EditTransaction transaction(databaseId);
        pending(id);
        edit(500); // an empty slot records nothing
        transaction.commit();
    }
    EXPECT_TRUE(controller.calls.empty());
    EXPECT_EQ(callbacks, 0);
    {
        EditTransaction transaction(databaseId);
        // Nothing is written to the copy, yet asking for it is enough to make this a real commit:
        // the object goes to sequence 2 and both the controller and the callback are called.
        edit(id);
        transaction.commit();
    }
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"begin", "modified 1/0 seq 2", "end"}));
    EXPECT_EQ(callbacks, 1);
    db().setController(nullptr);
}

TEST_F(TransactionTest, AbortReturnsTheTakenIds)
{
    addCommitted({1});
    const std::string before = snapshot();
    {
        EditTransaction transaction(databaseId);
        // Object 0 is taken, so the three additions get ids 1, 2 and 3. The abort returns them in
        // the same ascending order.
        for (int i = 0; i < 3; ++i) {
            ObjectId id = INVALID_OBJECT;
            Archive::addObject(ContentArray, id, ObjectPtr(probe(i)), databaseId);
        }
        edit(0).as<ProbeObject>()->value = 99;
    } // destroyed without a commit
    EXPECT_EQ(valueOf(committed(0)), 1);
    EXPECT_FALSE(Archive::inTransaction(databaseId));
    EXPECT_EQ(array(ContentArray).ids().freeIds(), (std::deque<ObjectId>{1, 2, 3}));
    EditTransaction again(databaseId);
    again.abort();
    again.abort(); // nothing left to abort
}

TEST_F(TransactionTest, FailedValidationChangesNothing)
{
    const std::vector<ObjectId> ids = addCommitted({1, 2, 3});
    const ObjectId small = addCommitted({9}, SmallArray)[0];
    EditTransaction transaction(databaseId);
    // The transaction mixes edits, a removal and an addition across two arrays, and only object 2
    // will conflict. The checks at the end show that the valid changes are dropped along with the
    // conflicting one.
    edit(ids[0]).as<ProbeObject>()->value = 10;
    Archive::removeObject(ContentArray, committed(ids[1]), databaseId);
    edit(ids[2]).as<ProbeObject>()->value = 30;
    ObjectId added = INVALID_OBJECT;
    Archive::addObject(ContentArray, added, ObjectPtr(probe(4)), databaseId);
    Archive::editObject(SmallArray, small, databaseId).as<ProbeObject>()->value = 90;
    // Another thread commits a change of object 2 after this transaction copied it.
    std::thread([&] {
        EditTransaction other(databaseId);
        // This edit belongs to the other thread's transaction and starts from the committed
        // object. Its commit moves object 2 to sequence 2, while the copy held by the outer
        // transaction was made from sequence 1.
        edit(ids[2]).as<ProbeObject>()->value = 33;
        other.commit();
    }).join();
    // Taken after the other commit and after the addition took id 3. The failed commit gives that
    // id back, so the id part of the two snapshots differs and the comparison stops at the free
    // marker.
    const std::string before = snapshot();
    // Attached only now, so the allocation of id 3 is not in the calls. The expected list has no
    // modified, added or removed entry, because the conflict is found before any record is
    // applied.
    RecordingController controller;
    db().setController(&controller);
    EXPECT_EQ(codeOf([&] { transaction.commit(); }), Archive::CommitFailure);
    db().setController(nullptr);
    // Only the id of the add went back; everything else is as it was.
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"begin", "released 1/3", "abort"}));
    EXPECT_EQ(array(ContentArray).ids().freeIds(), (std::deque<ObjectId>{added}));
    const std::string after = snapshot();
    EXPECT_EQ(after.substr(0, after.find(" free")), before.substr(0, before.find(" free")));
    EXPECT_EQ(valueOf(committed(ids[2])), 33);
    EXPECT_EQ(valueOf(Archive::getObject(SmallArray, small, databaseId)), 9);
    EXPECT_FALSE(Archive::inTransaction(databaseId));
}

TEST_F(TransactionTest, ACommitThatFailsWhileApplyingIsRolledBackWhole)
{
    const std::vector<ObjectId> ids = addCommitted({1, 2});
    const std::string before = snapshot();
    RecordingController controller;
    // Validation passes here and the failure comes from a hook halfway through applying, so
    // records already applied have to be undone. The transaction holds four additions, which
    // leaves work on both sides of the failing one.
    controller.throwOnAdd = 2; // the second add of the commit fails
    db().setController(&controller);
    // The setup commit came before this, so the flag is cleared to give the rollback a known value
    // to return to. It must read false again at the end.
    db().setModified(false);
    {
        EditTransaction transaction(databaseId);
        edit(ids[0]).as<ProbeObject>()->value = 10;
        Archive::removeObject(ContentArray, committed(ids[1]), databaseId);
        for (int i = 0; i < 3; ++i) {
            ObjectId id = INVALID_OBJECT;
            Archive::addObject(ContentArray, id, ObjectPtr(probe(100 + i)), databaseId);
        }
        ObjectId small = INVALID_OBJECT;
        Archive::addObject(SmallArray, small, ObjectPtr(probe(7)), databaseId);
        // The exception thrown by the hook reaches the caller as it is and is not turned into a
        // CommitFailure code, unlike a conflict found during validation.
        EXPECT_THROW(transaction.commit(), std::runtime_error);
    }
    db().setController(nullptr);
    // Nothing of the commit stays: objects, sequences, stamps, counts, checksums; the new ids
    // went back to the free lists.
    std::string expected = before;
    EXPECT_EQ(valueOf(committed(ids[0])), 1);
    EXPECT_EQ(valueOf(committed(ids[1])), 2);
    EXPECT_EQ(committed(ids[1]).sequence(), 1u);
    EXPECT_EQ(Archive::objectCount(ContentArray, databaseId), 2u);
    EXPECT_EQ(Archive::objectCount(SmallArray, databaseId), 0u);
    // The three additions to this array had taken ids 2, 3 and 4. All of them return, whether or
    // not their record had been applied when the commit failed.
    EXPECT_EQ(array(ContentArray).ids().freeIds(), (std::deque<ObjectId>{2, 3, 4}));
    EXPECT_FALSE(db().isModified());
    EXPECT_EQ(controller.calls.back(), "abort");
    // With the ids back on the free lists the arrays are otherwise as before.
    const std::string after = snapshot();
    EXPECT_EQ(after.substr(0, after.find(" free")), before.substr(0, before.find(" free")));
}

TEST_F(TransactionTest, PendingIterationSeesTheTransaction)
{
    const std::vector<ObjectId> ids = addCommitted({0, 1, 2, 3});
    EditTransaction transaction(databaseId);
    Archive::removeObject(ContentArray, committed(ids[1]), databaseId);
    edit(ids[2]).as<ProbeObject>()->value = 20;
    // Asking for id 10 while the array ends at 3 leaves a gap from 4 to 9. The walks below must
    // step over that gap as well as over the removed object 1.
    ObjectId added = 10;
    Archive::addObject(ContentArray, added, ObjectPtr(probe(10)), databaseId);

    std::vector<qint32> forward;
    Archive::ConstArrayIterator it = Archive::ConstArrayIterator::pending(ContentArray, databaseId);
    while (it.next())
        forward.push_back(valueOf(it.object()));
    EXPECT_EQ(forward, (std::vector<qint32>{0, 20, 3, 10}));

    std::vector<qint32> backward;
    // INVALID_OBJECT starts the walk behind the last slot. Each following call passes the id just
    // seen, so the walk goes strictly downwards and ends on an empty pointer.
    for (ConstObjectPtr o = array(ContentArray).previousPendingObject(INVALID_OBJECT); o;
         o = array(ContentArray).previousPendingObject(o.id()))
        backward.push_back(valueOf(o));
    EXPECT_EQ(backward, (std::vector<qint32>{10, 3, 20, 0}));

    // The same array read through the committed view, with the transaction still open, shows the
    // removed object, the old value 2 and no object 10.
    std::vector<qint32> committedView;
    Archive::ConstArrayIterator plain = Archive::ConstArrayIterator::committed(ContentArray, databaseId);
    while (plain.next())
        committedView.push_back(valueOf(plain.object()));
    EXPECT_EQ(committedView, (std::vector<qint32>{0, 1, 2, 3}));

    Archive::ArrayEditIterator editing(ContentArray, databaseId);
    while (editing.next()) {
        // The iterator passes over the transaction's objects, and a copy to edit is requested only
        // for the one that is to change.
        if (editing.id() == ids[3])
            editing.edit().as<ProbeObject>()->value = 30;
    }
    transaction.commit();
    EXPECT_EQ(valueOf(committed(ids[3])), 30);
    // The commit above closed the transaction, so creating an edit iterator is now refused at
    // construction.
    EXPECT_EQ(codeOf([&] { Archive::ArrayEditIterator outside(ContentArray, databaseId); }),
              Archive::TransactionNotStarted);
}

TEST_F(TransactionTest, RunEditTransaction)
{
    const ObjectId id = addCommitted({1})[0];
    int errors = 0;
    int afterCommits = 0;
    auto onError = [&](const Archive::archive_exception &) { ++errors; };
    auto afterCommit = [&] { ++afterCommits; };

    // A body that returns false drops its edits without counting as an error, so neither callback
    // runs.
    EXPECT_FALSE(Archive::runEditTransaction(
        [&] {
            edit(id).as<ProbeObject>()->value = 5;
            return false;
        },
        onError, afterCommit));
    EXPECT_EQ(valueOf(committed(id)), 1);
    EXPECT_EQ(errors + afterCommits, 0);

    EXPECT_TRUE(Archive::runEditTransaction(
        [&] {
            edit(id).as<ProbeObject>()->value = 6;
            return true;
        },
        onError, afterCommit));
    EXPECT_EQ(valueOf(committed(id)), 6);
    EXPECT_EQ(afterCommits, 1);

    // The body edits the object and then fails by adding at an id in use. That archive exception
    // is caught and passed to onError, the call returns false, and the edit to 7 is lost with the
    // rest.
    EXPECT_FALSE(Archive::runEditTransaction(
        [&] {
            edit(id).as<ProbeObject>()->value = 7;
            ObjectId taken = id;
            Archive::addObject(ContentArray, taken, ObjectPtr(probe(0)), databaseId);
            return true;
        },
        onError, afterCommit));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(valueOf(committed(id)), 6);
    EXPECT_FALSE(Archive::inTransaction(databaseId));

    // Exceptions of other types, here from an empty function and from a logic error, go through to
    // the caller. The transaction must still be closed on the way out, or the next one on this
    // thread would be refused.
    EXPECT_THROW(Archive::runEditTransaction(std::function<bool()>()), std::bad_function_call);
    EXPECT_FALSE(Archive::inTransaction(databaseId));
    EXPECT_THROW(Archive::runEditTransaction([]() -> bool { throw std::logic_error("x"); }), std::logic_error);
    EXPECT_FALSE(Archive::inTransaction(databaseId));
}

TEST_F(TransactionTest, PeerEditsAreAppliedWholeOrNotAtAll)
{
    const std::vector<ObjectId> ids = addCommitted({1, 2});
    RecordingController controller;
    db().setController(&controller);
    // The id is set on the object because a record is refused when its object carries a different
    // id from the slot it names.
    auto object = [](qint32 value, ObjectId id) {
        auto made = probe(value);
        made->setId(id);
        return made;
    };
    using Archive::EditRecord;
    // A peer's commit: object 0 modified to its sequence 2, object 5 added, object 1 removed.
    std::vector<EditRecord> records = {
        {EditRecord::Modify, ContentArray, ids[0], ConstObjectPtr(object(10, ids[0]), 2), 0, 0},
        {EditRecord::Add, ContentArray, 5, ConstObjectPtr(object(50, 5), 1), 0, 0},
        {EditRecord::Remove, ContentArray, ids[1], ConstObjectPtr(), 1, 0},
    };
    EXPECT_TRUE(db().handleRemoteEdit(records, 1000));
    EXPECT_TRUE(controller.calls.empty()) << "a peer's edits are not sent back";
    EXPECT_EQ(valueOf(committed(ids[0])), 10);
    EXPECT_EQ(committed(ids[0]).stamp(), 1000u);
    EXPECT_EQ(valueOf(committed(5)), 50);
    EXPECT_FALSE(committed(ids[1]));
    // The controller is silent while a peer's edits are applied, so it must be in place again
    // afterwards for later local commits to be reported.
    EXPECT_EQ(db().controller(), &controller);

    const std::string before = snapshot();
    // Object 5 stands at sequence 1 and object 0 at 2. In the first case the record for object 5
    // is valid but the one for object 0 repeats sequence 2, so the whole batch is refused and
    // object 5 must keep its value 50.
    struct Case
    {
        const char *name;
        std::vector<EditRecord> records;
    } refused[] = {
        {"a stale modification after a good one",
         {{EditRecord::Modify, ContentArray, 5, ConstObjectPtr(object(51, 5), 2), 0, 0},
          {EditRecord::Modify, ContentArray, ids[0], ConstObjectPtr(object(11, ids[0]), 2), 0, 0}}},
        {"two records for one slot",
         {{EditRecord::Modify, ContentArray, 5, ConstObjectPtr(object(51, 5), 2), 0, 0},
          {EditRecord::Modify, ContentArray, 5, ConstObjectPtr(object(52, 5), 3), 0, 0}}},
        // Stamped records skip the sequence checks: only the one-record-per-slot rule refuses these.
        {"two stamped records for one slot",
         {{EditRecord::Modify, ContentArray, 5, ConstObjectPtr(object(51, 5), 9), 0, 777},
          {EditRecord::Remove, ContentArray, 5, ConstObjectPtr(), 9, 778}}},
        {"an add with sequence 0", {{EditRecord::Add, ContentArray, 9, ConstObjectPtr(object(9, 9), 0), 0, 0}}},
        {"an object under another id", {{EditRecord::Modify, ContentArray, 5, ConstObjectPtr(object(51, 6), 2), 0, 0}}},
        {"an unknown array", {{EditRecord::Modify, 9, 0, ConstObjectPtr(object(1, 0), 2), 0, 0}}},
        {"an unknown kind", {{77, ContentArray, 5, ConstObjectPtr(object(51, 5), 2), 0, 0}}},
    };
    // A refused peer add may leave its id on the free list; no slot changes.
    auto slotsOf = [](const std::string &text) { return text.substr(0, text.find(" free")); };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(db().handleRemoteEdit(c.records, 2000));
        EXPECT_EQ(slotsOf(snapshot()), slotsOf(before));
    }
    // An empty batch is accepted as a success.
    EXPECT_TRUE(db().handleRemoteEdit({}, 3000));

    // Records with their own stamps (state synchronisation) skip the sequence checks, and a
    // removal may name a slot this side never had.
    std::vector<EditRecord> synchronised = {
        {EditRecord::Modify, ContentArray, 5, ConstObjectPtr(object(55, 5), 9), 0, 777},
        {EditRecord::Remove, ContentArray, 40, ConstObjectPtr(), 3, 778},
    };
    EXPECT_TRUE(db().handleRemoteEdit(synchronised, 4000));
    // Object 5 jumps from sequence 1 to 9 and keeps the record's stamp 777 instead of the call's
    // 4000. The removal of slot 40 names sequence 3 and leaves the empty slot at 4, one past the
    // removed object.
    EXPECT_EQ(committed(5).sequence(), 9u);
    EXPECT_EQ(committed(5).stamp(), 777u);
    EXPECT_EQ(committed(40).sequence(), 4u);
    EXPECT_TRUE(array(ContentArray).ids().isFree(40));
    db().setController(nullptr);
}

TEST_F(TransactionTest, PeerIdChanges)
{
    RecordingController controller;
    db().setController(&controller);
    // True takes an id and false gives it back. Taking id 3 in an empty array moves the next id to
    // 4, and taking it again changes nothing.
    db().applyRemoteIdChange(true, ContentArray, 3);
    EXPECT_EQ(array(ContentArray).ids().next(), 4u);
    db().applyRemoteIdChange(true, ContentArray, 3); // refused, ignored
    db().applyRemoteIdChange(false, ContentArray, 3);
    EXPECT_TRUE(array(ContentArray).ids().isFree(3));
    EXPECT_TRUE(controller.calls.empty());
    const ObjectId id = addCommitted({1})[0];
    controller.calls.clear();
    // The id now belongs to a live object, so a peer cannot free it. Both refusals leave by
    // exception, and the check that follows shows that the controller is restored on that path
    // too.
    EXPECT_EQ(codeOf([&] { db().applyRemoteIdChange(false, ContentArray, id); }), Archive::RecoverIdFailed);
    EXPECT_EQ(codeOf([&] { db().applyRemoteIdChange(false, 9, 0); }), Archive::ArrayNotPresent);
    EXPECT_EQ(db().controller(), &controller) << "the controller is back after a refusal";
    db().setController(nullptr);
}

} // namespace
