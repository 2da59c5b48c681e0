#pragma once
// Hands out and takes back the object ids of one array. Fresh ids come in ascending order from
// `next`; released ids wait in a first-in first-out list and are handed out again only once more
// than `reuseThreshold` (100) of them wait or the fresh range is used up, oldest first.
//
// Every id below `next` is either in use or waiting in the free list, never both and never
// twice; ids from `next` up have never been handed out. No lock: the array's owner serialises.

#include "archive/ArchiveTypes.h"

#include <cstdint>
#include <deque>
#include <unordered_map>

namespace Archive {

class IdAllocator
{
public:
    static constexpr uint64_t DefaultReuseThreshold = 100;

    // Ids 0 to capacity - 1 (never INVALID_OBJECT).
    explicit IdAllocator(uint64_t capacity);

    // The next fresh id while at most reuseThreshold ids wait, else the oldest waiting one;
    // false when there is none.
    bool allocate(ObjectId &id);
    // Takes exactly that id: a waiting one leaves the free list; one at or above `next` moves
    // `next` past it and puts the skipped ids on the free list in ascending order. False when the
    // id is beyond the capacity or in use.
    bool reserve(ObjectId id);
    // Whether reserve(id) would succeed.
    bool canReserve(ObjectId id) const;
    // Puts an id on the free list. An id already waiting stays where it is; an id never handed
    // out is first reserved, so that it cannot be handed out twice.
    void release(ObjectId id);
    // Takes back the id released last, when it is that one (undoing a release).
    void unrelease(ObjectId id);
    // No free ids, `next` 0.
    void reset();

    ObjectId next() const { return m_next; }
    uint64_t maxId() const { return m_capacity ? m_capacity - 1 : 0; }
    uint64_t capacity() const { return m_capacity; }
    uint64_t reuseThreshold() const { return m_reuseThreshold; }
    size_t freeCount() const { return m_free.size(); }
    bool isFree(ObjectId id) const { return m_free.count(id) != 0; }
    // The waiting ids, oldest first.
    std::deque<ObjectId> freeIds() const;

private:
    struct Waiting
    {
        ObjectId id;
        uint64_t ticket;
    };

    bool isFresh(ObjectId id) const { return id >= m_next; }
    void pushFree(ObjectId id);
    // Drops queue entries whose id was taken out of the middle of the list.
    bool isLive(const Waiting &waiting) const;
    void dropStaleFront();
    void compact();

    ObjectId m_next = 0;
    uint64_t m_capacity;
    uint64_t m_reuseThreshold = DefaultReuseThreshold;
    // The free list in release order. An id taken out of the middle by reserve leaves a stale
    // entry behind, recognised by its ticket no longer matching m_free; so every operation is
    // constant time however long the list grows.
    std::deque<Waiting> m_queue;
    std::unordered_map<ObjectId, uint64_t> m_free;
    uint64_t m_nextTicket = 0;
};

} // namespace Archive
