#include "archive/IdAllocator.h"

#include <algorithm>

namespace Archive {

IdAllocator::IdAllocator(uint64_t capacity) : m_capacity(std::min<uint64_t>(capacity, INVALID_OBJECT)) { }

bool IdAllocator::allocate(ObjectId &id)
{
    if (m_freeCount <= m_reuseThreshold && m_next < m_capacity) {
        id = m_next++;
        return true;
    }
    dropStaleFront();
    if (m_queue.empty())
        return false;
    Waiting &front = m_queue.front();
    id = front.first;
    takeFree(m_free.find(id), id);
    if (id == front.last)
        m_queue.pop_front();
    else
        front.first = id + 1;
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
        if (id > m_next)
            pushFree(m_next, id - 1);
        m_next = id + 1;
        return true;
    }
    takeFree(spanHolding(id), id);
    dropStaleFront();
    // Entries left behind by ids taken from the middle are dropped once they outnumber the
    // waiting spans, so the queue stays proportional to the free list.
    if (m_queue.size() > 2 * m_free.size() + 64)
        compact();
    return true;
}

void IdAllocator::release(ObjectId id)
{
    if (isFree(id))
        return;
    if (isFresh(id) && !reserve(id))
        return;
    pushFree(id, id);
}

void IdAllocator::unrelease(ObjectId id)
{
    if (m_queue.empty())
        return;
    const Waiting &back = m_queue.back();
    if (back.first != id || back.last != id)
        return;
    const auto span = m_free.find(id);
    if (span == m_free.end() || span->second.ticket != back.ticket)
        return;
    takeFree(span, id);
    m_queue.pop_back();
}

void IdAllocator::reset()
{
    m_queue.clear();
    m_free.clear();
    m_freeCount = 0;
    m_next = 0;
}

std::deque<ObjectId> IdAllocator::freeIds() const
{
    std::deque<ObjectId> ids;
    for (const Waiting &waiting : m_queue) {
        for (auto span = m_free.lower_bound(waiting.first); span != m_free.end() && span->first <= waiting.last;
             ++span) {
            if (span->second.ticket != waiting.ticket)
                continue;
            for (uint64_t id = span->first; id <= span->second.last; ++id)
                ids.push_back(ObjectId(id));
        }
    }
    return ids;
}

IdAllocator::Spans::const_iterator IdAllocator::spanHolding(ObjectId id) const
{
    auto span = m_free.upper_bound(id);
    if (span == m_free.begin())
        return m_free.end();
    --span;
    return id <= span->second.last ? span : m_free.end();
}

IdAllocator::Spans::const_iterator IdAllocator::firstSpanOf(const Waiting &waiting) const
{
    // The spans of an entry's run lie inside it; spans of later entries may lie between them
    // (ids taken from the run and released again).
    for (auto span = m_free.lower_bound(waiting.first); span != m_free.end() && span->first <= waiting.last; ++span) {
        if (span->second.ticket == waiting.ticket)
            return span;
    }
    return m_free.end();
}

void IdAllocator::pushFree(ObjectId first, ObjectId last)
{
    const uint64_t ticket = m_nextTicket++;
    m_queue.push_back(Waiting{first, last, ticket});
    m_free.emplace(first, Span{last, ticket});
    m_freeCount += uint64_t(last) - first + 1;
}

void IdAllocator::takeFree(Spans::const_iterator span, ObjectId id)
{
    const ObjectId first = span->first;
    const Span whole = span->second;
    m_free.erase(span);
    if (first < id)
        m_free.emplace(first, Span{id - 1, whole.ticket});
    if (id < whole.last)
        m_free.emplace(id + 1, Span{whole.last, whole.ticket});
    --m_freeCount;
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
    while (!m_queue.empty()) {
        const auto span = firstSpanOf(m_queue.front());
        if (span != m_free.end()) {
            m_queue.front().first = span->first;
            return;
        }
        m_queue.pop_front();
    }
}

} // namespace Archive
