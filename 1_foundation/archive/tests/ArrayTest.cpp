/*
 * Tests the array in memory, without files: handing out ids, walking the objects, the state
 * checksum, and applying or rolling back changes. Two parts are checked against simpler models:
 * the id allocator against a plain queue, and the block-wise checksum against one computed slot by
 * slot. The apply tests follow a fixed order, beginApply, then the changes, then endApply or
 * rollbackApply. Sequence numbers run through it all, since they decide whether a change fits the
 * slot it is meant for.
 */
#include "ProbeObject.h"
#include "StreamTestSupport.h"

#include "archive/ArchiveException.h"
#include "archive/Array.h"
#include "archive/ArrayChecksum.h"
#include "archive/IdAllocator.h"
#include "os/util/Crc32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

using Archive::Array;
using Archive::ConstObjectPtr;
using Archive::IdAllocator;
using Archive::INVALID_OBJECT;
using Archive::ObjectId;
using archive_test::codeOf;
using archive_test::probe;
using archive_test::ProbeObject;
using archive_test::valueOf;

// Stops at the first refusal, so a result shorter than the count asked for means that the
// allocator has run out of ids.
std::vector<ObjectId> allocateAll(IdAllocator &ids, int count)
{
    std::vector<ObjectId> result;
    for (int i = 0; i < count; ++i) {
        ObjectId id = INVALID_OBJECT;
        if (!ids.allocate(id))
            break;
        result.push_back(id);
    }
    return result;
}

TEST(IdAllocatorTest, FreshIdsUntilTheCapacity)
{
    IdAllocator ids(3);
    EXPECT_EQ(allocateAll(ids, 5), (std::vector<ObjectId>{0, 1, 2}));
    IdAllocator none(0);
    EXPECT_TRUE(allocateAll(none, 1).empty());
}

TEST(IdAllocatorTest, ReleasedIdsComeBackFirstInFirstOutAndOnlyWhenDue)
{
    IdAllocator ids(10);
    allocateAll(ids, 4);
    ids.release(1);
    // Nine ids are asked for, but six fresh and two released ones are all there are, so the ninth
    // request is refused.
    ids.release(3);
    // Fresh ids first while few wait: 4 .. 9, then the oldest released.
    EXPECT_EQ(allocateAll(ids, 9), (std::vector<ObjectId>{4, 5, 6, 7, 8, 9, 1, 3}));

    // More than 100 waiting: released ids come back at once, oldest first.
    IdAllocator large(1000);
    allocateAll(large, 200);
    // Releases 150 down to 48, which is 103 ids, so the order of release differs from the order of
    // the numbers.
    for (ObjectId id = 150; id > 47; --id)
        large.release(id);
    ASSERT_EQ(large.freeCount(), 103u);
    // With 103, 102 and 101 ids waiting the count is above 100, so the oldest released ones are
    // reused. That leaves exactly 100, which is no longer above the limit, and the next id is the
    // fresh 200.
    EXPECT_EQ(allocateAll(large, 3), (std::vector<ObjectId>{150, 149, 148}));
    // Back to 100 waiting: fresh ids again.
    EXPECT_EQ(allocateAll(large, 1), (std::vector<ObjectId>{200}));
}

TEST(IdAllocatorTest, ReservingSpecificIds)
{
    IdAllocator ids(10);
    allocateAll(ids, 2);
    // The next fresh id was 2, so reserving 5 puts the skipped 2, 3 and 4 on the waiting list and
    // moves the next fresh id to 6.
    EXPECT_TRUE(ids.reserve(5));
    EXPECT_EQ(ids.next(), 6u);
    EXPECT_EQ(ids.freeIds(), (std::deque<ObjectId>{2, 3, 4}));
    EXPECT_TRUE(ids.reserve(3));
    EXPECT_EQ(ids.freeIds(), (std::deque<ObjectId>{2, 4}));
    EXPECT_FALSE(ids.reserve(3)) << "3 is in use now";
    EXPECT_FALSE(ids.reserve(10)) << "beyond the capacity";
    // Skips 6, 7 and 8, which go behind the ids already waiting.
    EXPECT_TRUE(ids.reserve(9));
    EXPECT_EQ(ids.freeIds(), (std::deque<ObjectId>{2, 4, 6, 7, 8}));
}

TEST(IdAllocatorTest, NoIdIsEverHandedOutTwice)
{
    IdAllocator ids(8);
    allocateAll(ids, 2);
    ids.release(1);
    ids.release(1); // a second release of a waiting id
    // The next fresh id is 2, so releasing 6 first queues the skipped 2 to 5 and then 6 itself.
    // Fresh ids go on at 7, and 0 is still in use, which leaves seven ids to hand out.
    ids.release(6); // an id never handed out
    std::vector<ObjectId> all = allocateAll(ids, 20);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<ObjectId>{1, 2, 3, 4, 5, 6, 7}));

    // Undoing the latest release takes exactly that id back.
    IdAllocator undo(4);
    allocateAll(undo, 3);
    undo.release(0);
    undo.release(2);
    // Releases are taken back in reverse order, the latest first, as a rollback would do it.
    undo.unrelease(2);
    EXPECT_EQ(undo.freeIds(), (std::deque<ObjectId>{0}));
    undo.unrelease(0);
    EXPECT_TRUE(undo.freeIds().empty());
}

TEST(IdAllocatorTest, ManyReservationsFromTheMiddleKeepTheOrder)
{
    IdAllocator ids(100000);
    allocateAll(ids, 50000);
    for (ObjectId id = 0; id < 50000; ++id)
        ids.release(id);
    // Takes every second id out of the 50000 waiting ones, which cuts a long stretch into single
    // ids; the even ones must remain in their order.
    for (ObjectId id = 1; id < 50000; id += 2)
        ASSERT_TRUE(ids.reserve(id));
    ASSERT_EQ(ids.freeCount(), 25000u);
    // With 25000 ids waiting, far above the limit of 100, the released ids come before the fresh
    // ones.
    std::vector<ObjectId> next = allocateAll(ids, 3);
    EXPECT_EQ(next, (std::vector<ObjectId>{0, 2, 4}));
}

TEST(IdAllocatorTest, ReservingAHighIdLeavesTheSkippedIdsWaitingInOrder)
{
    // A peer's commit or a loaded file may name the highest id first: the ids below it wait as
    // one run, taken from its middle and handed out from its front like single ids.
    IdAllocator ids(70000);
    ASSERT_TRUE(ids.reserve(65535));
    EXPECT_EQ(ids.next(), 65536u);
    EXPECT_EQ(ids.freeCount(), 65535u);
    EXPECT_TRUE(ids.isFree(0));
    EXPECT_TRUE(ids.isFree(65534));
    EXPECT_FALSE(ids.isFree(65535));
    ASSERT_TRUE(ids.reserve(1));
    ASSERT_TRUE(ids.reserve(40000));
    EXPECT_FALSE(ids.reserve(40000)) << "in use now";
    EXPECT_FALSE(ids.isFree(1));
    // 65535 ids were waiting and two of them, 1 and 40000, have been reserved.
    EXPECT_EQ(ids.freeCount(), 65533u);
    ids.release(1);
    // Id 1 now waits at the very end, so the front goes from 0 straight to 2.
    EXPECT_EQ(allocateAll(ids, 4), (std::vector<ObjectId>{0, 2, 3, 4}));
    const std::deque<ObjectId> waiting = ids.freeIds();
    ASSERT_EQ(waiting.size(), 65530u);
    EXPECT_EQ(waiting.front(), 5u);
    // The list begins at 5, so position 39994 holds 5 + 39994 = 39999. The next position holds
    // 40001, because 40000 is in use.
    EXPECT_EQ(waiting[39994], 39999u);
    EXPECT_EQ(waiting[39995], 40001u);
    EXPECT_EQ(waiting[waiting.size() - 2], 65534u);
    EXPECT_EQ(waiting.back(), 1u) << "released after the run was made";
}

// The free list as the allocator documents it, one id at a time: the model the allocator's runs
// must behave like.
class ReferenceIds
{
public:
    explicit ReferenceIds(uint64_t capacity) : m_capacity(capacity) { }

    bool allocate(ObjectId &id)
    {
        // Exactly 100 waiting ids still give a fresh one. Reuse starts above that, or as soon as
        // the fresh ids have run out.
        if (m_queue.size() <= IdAllocator::DefaultReuseThreshold && m_next < m_capacity) {
            id = m_next++;
            return true;
        }
        if (m_queue.empty())
            return false;
        id = m_queue.front();
        m_queue.pop_front();
        return true;
    }
    bool reserve(ObjectId id)
    {
        if (id >= m_capacity)
            return false;
        if (id >= m_next) {
            // The skipped ids join the queue in ascending order, so no id below m_next is lost:
            // each is either in use or waiting.
            for (ObjectId skipped = m_next; skipped < id; ++skipped)
                m_queue.push_back(skipped);
            m_next = id + 1;
            return true;
        }
        // An id below m_next that is not waiting is in use, so reserving it is refused.
        const auto found = std::find(m_queue.begin(), m_queue.end(), id);
        if (found == m_queue.end())
            return false;
        m_queue.erase(found);
        return true;
    }
    void release(ObjectId id)
    {
        // Ignores an id that is already waiting, and one outside the capacity. An id not yet
        // reached is reserved first, which queues the ids below it ahead of it.
        if (isFree(id) || (id >= m_next && !reserve(id)))
            return;
        m_queue.push_back(id);
    }
    void unrelease(ObjectId id)
    {
        // Takes the id back only when it is the latest one in the queue; otherwise nothing
        // changes.
        if (!m_queue.empty() && m_queue.back() == id)
            m_queue.pop_back();
    }
    bool isFree(ObjectId id) const { return std::find(m_queue.begin(), m_queue.end(), id) != m_queue.end(); }
    const std::deque<ObjectId> &freeIds() const { return m_queue; }

private:
    uint64_t m_capacity;
    // The lowest id never handed out, reserved or skipped; the queue holds only ids below it.
    ObjectId m_next = 0;
    // The oldest waiting id is at the front, the latest at the back.
    std::deque<ObjectId> m_queue;
};

TEST(IdAllocatorTest, BehavesAsTheOneIdAtATimeFreeList)
{
    // The fixed seed makes the steps the same in each run, so a failing step number can be
    // reproduced.
    std::mt19937 random(24);
    for (int round = 0; round < 20; ++round) {
        // Gives 50 to 449 ids, so some rounds can pass the reuse limit of 100 waiting ids and the
        // smallest ones cannot.
        const uint64_t capacity = 50 + random() % 400;
        IdAllocator ids(capacity);
        ReferenceIds reference(capacity);
        for (int step = 0; step < 3000; ++step) {
            // Reaches up to nine past the capacity, so refusals of ids out of range are compared
            // as well.
            const ObjectId id = ObjectId(random() % (capacity + 10));
            switch (random() % 5) {
            case 0:
            case 1: {
                ObjectId got = INVALID_OBJECT;
                ObjectId expected = INVALID_OBJECT;
                ASSERT_EQ(ids.allocate(got), reference.allocate(expected)) << "step " << step;
                ASSERT_EQ(got, expected) << "step " << step;
                break;
            }
            case 2:
                ASSERT_EQ(ids.reserve(id), reference.reserve(id)) << "step " << step << " id " << id;
                break;
            case 3:
                ids.release(id);
                reference.release(id);
                break;
            default:
                ids.unrelease(id);
                reference.unrelease(id);
                break;
            }
            ASSERT_EQ(ids.freeCount(), reference.freeIds().size()) << "step " << step;
            ASSERT_EQ(ids.isFree(id), reference.isFree(id)) << "step " << step << " id " << id;
            // A copy (the undo of a commit) goes on the same way.
            if (step % 500 == 499) {
                // The whole order is compared at every 500th step, six times a round; the steps
                // between compare the count and a single id, which is much cheaper.
                ASSERT_EQ(ids.freeIds(), reference.freeIds()) << "step " << step;
                const IdAllocator copy = ids;
                ASSERT_EQ(copy.freeIds(), reference.freeIds());
            }
        }
    }
}

TEST(ArrayTest, AllocationReportsAndRefusals)
{
    Array array(7, 10);
    ObjectId id = INVALID_OBJECT;
    ASSERT_TRUE(array.allocateId(id));
    EXPECT_EQ(id, 0u);
    array.setLoadedSlot(3, probe(1), 1, 0);
    ObjectId occupied = 3;
    // The id of a slot that holds an object can be neither allocated nor released; both would let
    // two objects claim the same slot.
    EXPECT_FALSE(array.allocateId(occupied));
    EXPECT_EQ(codeOf([&] { array.releaseId(3); }), Archive::RecoverIdFailed);
    array.releaseId(0);
    EXPECT_TRUE(array.ids().isFree(0));
}

TEST(ArrayTest, CommittedIteration)
{
    Array empty(1, 10);
    // INVALID_OBJECT as the starting point asks for the first object, or for the last one when
    // walking backwards.
    EXPECT_FALSE(empty.nextObject(INVALID_OBJECT));
    EXPECT_FALSE(empty.previousObject(INVALID_OBJECT));
    EXPECT_EQ(codeOf([&] { empty.nextObject(0); }), Archive::FindError);

    Array array(1, 10);
    array.setLoadedSlot(1, probe(1), 1, 0);
    array.setLoadedSlot(4, probe(4), 1, 0);
    // An empty slot with a history: the walk passes over it and it is not counted as an object,
    // but its sequence can still be read.
    array.setLoadedSlot(5, nullptr, 3, 0);
    EXPECT_EQ(array.nextObject(INVALID_OBJECT).id(), 1u);
    EXPECT_EQ(array.nextObject(1).id(), 4u);
    EXPECT_FALSE(array.nextObject(4));
    EXPECT_EQ(array.previousObject(INVALID_OBJECT).id(), 4u);
    EXPECT_EQ(array.previousObject(4).id(), 1u);
    EXPECT_FALSE(array.previousObject(1));
    // There are six slots, 0 to 5, so 6 is not a valid place to continue from. Asking for the
    // object at an unknown id, as below, gives null instead of an error.
    EXPECT_EQ(codeOf([&] { array.nextObject(6); }), Archive::FindError);
    EXPECT_EQ(array.objectCount(), 2u);
    EXPECT_EQ(array.sequenceOf(5), 3u);
    EXPECT_FALSE(array.object(INVALID_OBJECT));
    EXPECT_FALSE(array.object(99));
}

// The state checksum covers the object count and every slot's index, sequence and stamp: two
// arrays that differ in any one of them alone differ in their checksums, and the value is the CRC
// of exactly these words.
TEST(ArrayTest, StateChecksumCoversEveryField)
{
    using Slots = std::vector<ConstObjectPtr>;
    // Makes a list that is empty except for its last slot, which has no object: the checksum
    // depends on the sequence and stamp, not on the object's content.
    auto slotsWith = [](size_t index, uint32_t sequence, uint32_t stamp) {
        Slots slotList(index + 1);
        slotList[index] = ConstObjectPtr(nullptr, sequence, stamp);
        return slotList;
    };
    const uint32_t base = Archive::ArrayChecksum::computeDirectly(1, slotsWith(2, 5, 7));
    // Count 1; slotList 0 and 1 empty; slot 2 with sequence 5 and stamp 7.
    const uint8_t words[] = {
        0, 0, 0, 1, // object count
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // slot 0: index, sequence, stamp
        0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, // slot 1
        0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 7, // slot 2
    };
    // The expected value is a CRC over big-endian 32-bit words: the object count, then three words
    // per slot, with empty slots included.
    EXPECT_EQ(base, crc32Update(words, sizeof words, 0));
    struct Case
    {
        const char *field;
        uint32_t count;
        Slots slotList;
    };
    // The cases differ from the base in one field each, apart from the index case, which moves the
    // slot from 2 to 3 and so also makes the list one slot longer.
    const Case cases[] = {
        {"count", 2, slotsWith(2, 5, 7)},
        {"index", 1, slotsWith(3, 5, 7)},
        {"sequence", 1, slotsWith(2, 6, 7)},
        {"stamp", 1, slotsWith(2, 5, 8)},
    };
    for (const Case &c : cases) {
        EXPECT_NE(Archive::ArrayChecksum::computeDirectly(c.count, c.slotList), base) << c.field;
        Archive::ArrayChecksum blocks;
        EXPECT_NE(blocks.compute(c.count, c.slotList), base) << c.field << ", block-wise";
    }
}

TEST(ArrayTest, StateChecksum)
{
    Array array(1, 100000);
    // An array without slots has the checksum 0.
    EXPECT_EQ(array.stateChecksum(), 0u);
    array.setLoadedSlot(0, probe(0), 1, 0);
    EXPECT_EQ(array.stateChecksum(), 0xA1A93188u);

    // The block-wise value equals the slot-by-slot one through growth, changes and rollbacks.
    std::mt19937 random(7);
    std::vector<ConstObjectPtr> mirror;
    Archive::ArrayChecksum blocks;
    for (int round = 0; round < 300; ++round) {
        const size_t index = random() % 2000;
        if (index >= mirror.size()) {
            const size_t before = mirror.size();
            mirror.resize(index + 1);
            // The new empty slots count as well, so growth has to be reported; a block that is not
            // marked keeps the hash computed earlier.
            blocks.markRangeChanged(before, mirror.size());
        }
        mirror[index] = ConstObjectPtr(nullptr, uint32_t(random()), uint32_t(random()));
        blocks.markChanged(index);
        // Computing in only every seventh round lets several marks pile up between two
        // computations.
        if (round % 7 == 0) {
            const uint32_t count = uint32_t(random());
            ASSERT_EQ(blocks.compute(count, mirror), Archive::ArrayChecksum::computeDirectly(count, mirror))
                << "round " << round;
        }
        if (round % 50 == 49) {
            mirror.resize(mirror.size() / 2);
            // Halving rounds down, so the end is doubled plus one to cover the old size: 1001
            // slots shrink to 500, and the range up to 1001 includes the last one removed.
            blocks.markRangeChanged(mirror.size(), mirror.size() * 2 + 1);
        }
    }
}

// A range marked changed, and nothing else, rehashes every block it touches: ranges that start
// and end on either side of a block boundary, on it, and past the last full block.
TEST(ArrayTest, StateChecksumOfAChangedRangeCoversItsLastBlock)
{
    constexpr size_t Block = Archive::ArrayChecksum::SlotsPerBlock;
    struct Case
    {
        size_t first;
        size_t last;
    };
    // The ranges are half-open, so {0, Block} ends with the last slot of the first block, and {0,
    // Block + 1} also touches the first slot of the second.
    const Case cases[] = {
        {0, 1},
        {0, Block - 1},
        {0, Block},
        {0, Block + 1},
        {Block - 1, Block},
        {Block - 1, Block + 1},
        {Block, Block + 1},
        {Block, 2 * Block},
        {Block + 1, 2 * Block - 1},
        {Block + 1, 2 * Block},
        {2 * Block - 1, 2 * Block},
        {0, 3 * Block},
        {2 * Block, 3 * Block},
        {3 * Block - 1, 3 * Block + 5},
    };
    // Three full blocks and ten slots of a fourth, so the last range, which ends at 3 * Block + 5,
    // reaches into a partly filled block.
    const size_t slotCount = 3 * Block + 10;
    for (const Case &c : cases) {
        SCOPED_TRACE("slots [" + std::to_string(c.first) + ", " + std::to_string(c.last) + ")");
        std::vector<ConstObjectPtr> slotList(slotCount);
        for (size_t i = 0; i < slotCount; ++i)
            slotList[i] = ConstObjectPtr(nullptr, uint32_t(i + 1), 1000);
        Archive::ArrayChecksum blocks;
        // The first computation stores a hash for each block. Without it there would be no old
        // hashes, and a block missed by the marking below would go unnoticed.
        ASSERT_EQ(blocks.compute(7, slotList), Archive::ArrayChecksum::computeDirectly(7, slotList));
        // Changes the stamps from 1000 to 2000 behind the checksum's back; the one call to
        // markRangeChanged is all it learns of it.
        for (size_t i = c.first; i < c.last; ++i)
            slotList[i] = ConstObjectPtr(nullptr, uint32_t(i + 1), 2000);
        blocks.markRangeChanged(c.first, c.last);
        EXPECT_EQ(blocks.compute(7, slotList), Archive::ArrayChecksum::computeDirectly(7, slotList));
    }
}

TEST(ArrayTest, SequenceNumbersOfRemoveAddAndRestore)
{
    Array array(1, 10);
    array.setLoadedSlot(2, probe(2), 5, 100);
    const ConstObjectPtr removed = array.slot(2);

    array.beginApply();
    // A remove names the sequence the object has now, 5, and leaves the empty slot with the next
    // one, 6, so that a later add can be told from one that knew nothing of the removal.
    array.applyRemove(2, 5, 200, false);
    array.endApply();
    EXPECT_FALSE(array.slot(2));
    EXPECT_EQ(array.sequenceOf(2), 6u);
    EXPECT_EQ(array.slot(2).stamp(), 200u);
    EXPECT_TRUE(array.ids().isFree(2));

    // An add there must carry 7; a restore of the removed object gives it 7 as well.
    EXPECT_FALSE(array.validateAdd(2, 6, false));
    EXPECT_TRUE(array.validateAdd(2, 7, false));
    // A restore is checked against the sequence the object had when it was removed, 5, which is
    // one below that of the empty slot.
    EXPECT_FALSE(array.validateRestore(2, 4));
    EXPECT_TRUE(array.validateRestore(2, 5));
    ObjectId reserved = 2;
    // The removal put id 2 on the waiting list; it has to be taken off again before the object
    // returns, or it could be handed out a second time.
    ASSERT_TRUE(array.allocateId(reserved));
    array.beginApply();
    array.applyRestore(2, removed, 300);
    array.endApply();
    // The removal raised 5 to 6 and the restore raises it to 7, although the object itself is the
    // same one as before.
    EXPECT_EQ(array.sequenceOf(2), 7u);
    EXPECT_EQ(array.slot(2).get(), removed.get());

    // A slot that never existed takes an add with sequence 1 only.
    EXPECT_TRUE(array.validateAdd(8, 1, false));
    EXPECT_FALSE(array.validateAdd(8, 0, false));
    // The last argument lifts the sequence check, so 0 passes here. It does not lift the check for
    // an occupied slot, as a case of the next test shows.
    EXPECT_TRUE(array.validateAdd(8, 0, true));
}

TEST(ArrayTest, ApplyChecksMatchValidation)
{
    struct Case
    {
        const char *name;
        std::function<bool(Array &)> validate;
        std::function<void(Array &)> apply;
        int code;
    } cases[] = {
        {"modify of an empty slot", [](Array &a) { return a.validateModify(4, 1, false); },
         [](Array &a) { a.applyModify(4, ConstObjectPtr(probe(0), 1), 0, false); }, Archive::SwapError},
        {"modify with a stale sequence", [](Array &a) { return a.validateModify(1, 3, false); },
         [](Array &a) {
             // The object's id fits the slot, so the stale sequence is the reason left for the
             // refusal: the slot has 3, and a modify must carry 4.
             auto object = probe(0);
             object->setId(1);
             a.applyModify(1, ConstObjectPtr(object, 3), 0, false);
         },
         Archive::SwapError},
        {"add onto an object", [](Array &a) { return a.validateAdd(1, 4, true); },
         [](Array &a) { a.applyAdd(1, ConstObjectPtr(probe(0), 4), 0, true); }, Archive::AddedObjectAlreadyExists},
        {"add with a wrong sequence", [](Array &a) { return a.validateAdd(2, 5, false); },
         [](Array &a) { a.applyAdd(2, ConstObjectPtr(probe(0), 5), 0, false); }, Archive::SequenceMismatchOnAdd},
        {"remove with a wrong sequence", [](Array &a) { return a.validateRemove(1, 2, false); },
         [](Array &a) { a.applyRemove(1, 2, 0, false); }, Archive::SequenceMismatchOnRemove},
        {"remove of an empty slot", [](Array &a) { return a.validateRemove(2, 2, false); },
         [](Array &a) { a.applyRemove(2, 2, 0, false); }, Archive::SequenceMismatchOnRemove},
        {"restore onto an object", [](Array &a) { return a.validateRestore(1, 2); },
         [](Array &a) { a.applyRestore(1, ConstObjectPtr(probe(0), 2), 0); }, Archive::RestoredObjectAlreadyExists},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same state: slot 1 holds an object and slot 2 is empty, both
        // with sequence 3. An add at slot 2 would therefore need 4 and a remove of slot 1 would
        // need 3.
        Array array(1, 10);
        array.setLoadedSlot(1, probe(1), 3, 0);
        array.setLoadedSlot(2, nullptr, 3, 0);
        EXPECT_FALSE(c.validate(array));
        array.beginApply();
        EXPECT_EQ(codeOf([&] { c.apply(array); }), c.code);
        // After a refused change the caller still has to roll back, since beginApply has opened
        // the round.
        array.rollbackApply();
        EXPECT_EQ(valueOf(array.slot(1)), 1);
        EXPECT_EQ(array.sequenceOf(1), 3u);
        // The refused modify named slot 4, so a count still at 3 shows that no extra slots are
        // left behind.
        EXPECT_EQ(array.slotCount(), 3u);
    }
}

TEST(ArrayTest, RollbackPutsEverythingBack)
{
    Array array(1, 100);
    array.configure(QStringLiteral("a"), 0x80000000u, nullptr);
    array.setLoadedSlot(0, probe(10), 4, 40);
    array.setLoadedSlot(1, probe(11), 2, 20);
    array.setLoadedSlot(2, nullptr, 6, 60);
    // Taking the checksum now also stores the block hashes, so the comparison at the end fails if
    // the rollback does not refresh the blocks it touched.
    const uint32_t checksumBefore = array.stateChecksum();
    const std::deque<ObjectId> freeBefore = array.ids().freeIds();
    const uint32_t countBefore = array.objectCount();

    auto modified = probe(100);
    modified->setId(0);
    auto added = probe(50);
    added->setId(50);
    // One round with each kind of effect: a new object in a slot, a slot emptied, and two changes
    // that make the array longer.
    array.beginApply();
    array.applyModify(0, ConstObjectPtr(modified, 5), 99, false);
    array.applyRemove(1, 2, 99, false);
    array.applyAdd(50, ConstObjectPtr(added, 1), 99, false);
    array.applyRemove(70, 0, 99, true); // a peer's removal of a slot this side never had
    // The removal at 70 is the highest index used, so there are 71 slots even though no object
    // lies there.
    EXPECT_EQ(array.slotCount(), 71u);
    array.rollbackApply();

    EXPECT_EQ(valueOf(array.slot(0)), 10);
    EXPECT_EQ(array.slot(0).sequence(), 4u);
    EXPECT_EQ(array.slot(0).stamp(), 40u);
    EXPECT_EQ(valueOf(array.slot(1)), 11);
    EXPECT_EQ(array.sequenceOf(2), 6u);
    EXPECT_EQ(array.slotCount(), 3u);
    EXPECT_EQ(array.objectCount(), countBefore);
    EXPECT_EQ(array.ids().freeIds(), freeBefore);
    EXPECT_EQ(array.stateChecksum(), checksumBefore);
    // Loading a slot does not mark it as changed, so after the rollback slot 0 must be unmarked
    // again.
    EXPECT_FALSE(array.changed().test(0));
    EXPECT_FALSE(array.changed().test(50));
}

TEST(ArrayTest, ChangesKeepTheFirstRecordOfAnId)
{
    Array array(1, 10);
    array.setLoadedSlot(1, probe(1), 1, 0);
    const ConstObjectPtr original = array.slot(1);
    auto first = probe(2);
    first->setId(1);
    auto second = probe(3);
    second->setId(1);
    array.beginApply();
    array.applyModify(1, ConstObjectPtr(first, 2), 0, false);
    array.applyModify(1, ConstObjectPtr(second, 3), 0, false);
    array.endApply();
    Archive::ArrayChangeSet changes;
    array.takeChanges(changes);
    // Both modifies are for id 1, so they give a single record. It holds the object from before
    // the first one and the new object of the first, value 2; the second modify, value 3, adds
    // nothing to it.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.begin()->oldObject.get(), original.get());
    EXPECT_EQ(valueOf(changes.begin()->newObject), 2);
    Archive::ArrayChangeSet empty;
    // Taking the changes empties the array's own list, so a second call gets nothing.
    array.takeChanges(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(ArrayTest, LoadedSlotsAreCheckedAndReserved)
{
    Array array(1, 10);
    array.setLoadedSlot(4, probe(4), 2, 0);
    EXPECT_EQ(array.slot(4)->id(), 4u);
    // Loading slot 4 first reserves its id, which leaves the skipped ids 0 to 3 waiting for later
    // adds.
    EXPECT_EQ(array.ids().freeIds(), (std::deque<ObjectId>{0, 1, 2, 3}));
    EXPECT_EQ(codeOf([&] { array.setLoadedSlot(4, probe(5), 2, 0); }), Archive::ArrayLoadError);
    EXPECT_EQ(codeOf([&] { array.setLoadedSlot(10, probe(5), 2, 0); }), Archive::ArrayLoadError)
        << "an index beyond the capacity must not size the slots";
    // The range check holds for an empty slot too, which has no object but would still need room.
    EXPECT_EQ(codeOf([&] { array.setLoadedSlot(0xFFFFFFF0u, nullptr, 2, 0); }), Archive::ArrayLoadError);
}

TEST(ArrayTest, FormatWord)
{
    Array array(1, 10);
    EXPECT_EQ(array.format(), 0x80000000u);
    array.configure(QStringLiteral("panel"), 0x80000064u, nullptr);
    // 0x64 in the low bits is 100.
    EXPECT_EQ(array.chunkSize(), 100u);
    // setBinary returns the setting from before the call, true here and false in the second call.
    // It swaps the two top bits and leaves the chunk size alone, so 0x80000064 becomes 0x40000064.
    EXPECT_TRUE(array.setBinary(false));
    EXPECT_EQ(array.format(), 0x40000064u);
    EXPECT_FALSE(array.setBinary(true));
    EXPECT_EQ(array.format(), 0x80000064u);
    EXPECT_TRUE(array.isPersisted());
    // With neither the binary nor the text bit set, the array counts as not persisted, whatever
    // the low bits say.
    array.configure(QStringLiteral("state"), 0x3FFFFFFFu, nullptr);
    EXPECT_FALSE(array.isPersisted());
}

} // namespace
