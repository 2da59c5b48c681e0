/*
 * Hands out object ids from two sources: a counter of fresh ids and a queue of released ones.
 * m_free decides which ids wait, while m_queue only gives their order and may hold outdated
 * entries. An entry counts only while its ticket equals the one in m_free, so taking an id from
 * the middle needs no search of the queue. Code that changes one container must keep the other in
 * step.
 */
#include "archive/IdAllocator.h"

#include <algorithm>

namespace Archive {

IdAllocator::IdAllocator(uint64_t capacity) : m_capacity(std::min<uint64_t>(capacity, INVALID_OBJECT)) { }

bool IdAllocator::allocate(ObjectId &id)
{
    // With 100 ids waiting a fresh one is still given; with 101 the oldest waiting id is reused,
    // or sooner once m_next reaches the capacity.
    if (m_free.size() <= m_reuseThreshold && m_next < m_capacity) {
        id = m_next++;
        return true;
    }
    dropStaleFront();
    if (m_queue.empty())
        return false;
    id = m_queue.front().id;
    m_queue.pop_front();
    m_free.erase(id);
    dropStaleFront();
    return true;
}

bool IdAllocator::canReserve(ObjectId id) const
{
    if (id >= m_capacity)
        return false;
    return isFresh(id) || isFree(id);
}

bool IdAllocator::reserve(ObjectId id)
{
    if (!canReserve(id))
        return false;
    if (isFresh(id)) {
        // With m_next at 2, reserving 5 queues 2, 3 and 4 and leaves m_next at 6.
        for (ObjectId skipped = m_next; skipped < id; ++skipped)
            pushFree(skipped);
        m_next = id + 1;
        return true;
    }
    m_free.erase(id);
    dropStaleFront();
    // Entries left behind by ids taken from the middle are dropped once they outnumber the
    // waiting ids, so the queue stays proportional to the free list.
    if (m_queue.size() > 2 * m_free.size() + 64)
        compact();
    return true;
}

void IdAllocator::release(ObjectId id)
{
    if (isFree(id))
        return;
    // An id beyond the capacity fails to reserve and is ignored, so it never enters the free list.
    if (isFresh(id) && !reserve(id))
        return;
    pushFree(id);
}

void IdAllocator::unrelease(ObjectId id)
{
    if (m_queue.empty() || m_queue.back().id != id || !isLive(m_queue.back()))
        return;
    m_free.erase(id);
    m_queue.pop_back();
}

void IdAllocator::reset()
{
    m_queue.clear();
    m_free.clear();
    m_next = 0;
}

std::deque<ObjectId> IdAllocator::freeIds() const
{
    std::deque<ObjectId> ids;
    for (const Waiting &waiting : m_queue) {
        if (isLive(waiting))
            ids.push_back(waiting.id);
    }
    return ids;
}

void IdAllocator::pushFree(ObjectId id)
{
    // An id reserved and later released again gets a new ticket, so its old entry stays stale and
    // cannot bring it back at its former place.
    const uint64_t ticket = m_nextTicket++;
    m_queue.push_back(Waiting{id, ticket});
    m_free[id] = ticket;
}

bool IdAllocator::isLive(const Waiting &waiting) const
{
    const auto found = m_free.find(waiting.id);
    return found != m_free.end() && found->second == waiting.ticket;
}

void IdAllocator::compact()
{
    std::deque<Waiting> live;
    for (const Waiting &waiting : m_queue) {
        if (isLive(waiting))
            live.push_back(waiting);
    }
    m_queue.swap(live);
}

void IdAllocator::dropStaleFront()
{
    while (!m_queue.empty() && !isLive(m_queue.front()))
        m_queue.pop_front();
}

} // namespace Archive
