#pragma once
// Hands out and takes back the object ids of one array. Fresh ids come in ascending order from
// `next`; released ids wait in a first-in first-out list and are handed out again only once more
// than `reuseThreshold` (100) of them wait or the fresh range is used up, oldest first.
//
// Every id below `next` is either in use or waiting in the free list, never both and never
// twice; ids from `next` up have never been handed out. The ids a reservation skips wait as one
// range, so reserving a high id (a peer's commit or a loaded file names any id up to the
// capacity) costs the same as reserving the next one. No lock: the array's owner serialises.

#include "archive/ArchiveTypes.h"

#include <cstdint>
#include <deque>
#include <map>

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
    size_t freeCount() const { return size_t(m_freeCount); }
    bool isFree(ObjectId id) const { return spanHolding(id) != m_free.end(); }
    // The waiting ids, oldest first.
    std::deque<ObjectId> freeIds() const;

private:
    // A run of ids put on the free list at once (one, or the ids a reservation skipped), in
    // ascending order; `first` moves up as its ids are handed out.
    struct Waiting
    {
        ObjectId first;
        ObjectId last;
        uint64_t ticket;
    };
    // Waiting ids first to last; a run split by ids taken from its middle keeps its ticket.
    struct Span
    {
        ObjectId last;
        uint64_t ticket;
    };
    using Spans = std::map<ObjectId, Span>;

    bool isFresh(ObjectId id) const { return id >= m_next; }
    Spans::const_iterator spanHolding(ObjectId id) const;
    // The first span of the entry's run that still carries its ticket; end() when none does.
    Spans::const_iterator firstSpanOf(const Waiting &waiting) const;
    void pushFree(ObjectId first, ObjectId last);
    // Takes one waiting id off the free list.
    void takeFree(Spans::const_iterator span, ObjectId id);
    bool isLive(const Waiting &waiting) const { return firstSpanOf(waiting) != m_free.end(); }
    // Drops spent entries from the front and moves the front's `first` to its first waiting id.
    void dropStaleFront();
    void compact();

    ObjectId m_next = 0;
    uint64_t m_capacity;
    uint64_t m_reuseThreshold = DefaultReuseThreshold;
    // The free list in release order. An id taken out of the middle leaves its entry's run with
    // a gap, or spent, which is recognised by the spans no longer carrying its ticket; so every
    // operation takes logarithmic time however long the list grows.
    std::deque<Waiting> m_queue;
    Spans m_free;
    uint64_t m_freeCount = 0;
    uint64_t m_nextTicket = 0;
};

} // namespace Archive
