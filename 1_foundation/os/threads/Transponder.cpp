/*
 * Links observers to a list in both directions: attach and detach keep the transponder's list
 * pointer and the list's set in step. notify walks the set with the recursive mutex held and
 * registers its position in m_walks, through which remove keeps the walk valid.
 */
#include "os/threads/Transponder.h"

#include <mutex>

Transponder::~Transponder()
{
    detach();
}

void Transponder::receive(const Signal &) { }

void Transponder::attach(TransponderList &list)
{
    m_list = &list;
    list.add(this);
}

void Transponder::detach()
{
    if (!m_list)
        return;
    m_list->remove(this);
    m_list = nullptr;
}

TransponderList::TransponderList(const TransponderList &other)
{
    std::lock_guard<RecursiveMutex> lock(other.m_mutex);
    m_transponders = other.m_transponders;
    m_count = m_transponders.size();
}

TransponderList &TransponderList::operator=(const TransponderList &other)
{
    if (this == &other)
        return *this;
    std::lock_guard<RecursiveMutex> lockThis(m_mutex);
    std::lock_guard<RecursiveMutex> lockOther(other.m_mutex);
    m_transponders = other.m_transponders;
    m_count = m_transponders.size();
    return *this;
}

void TransponderList::add(Transponder *transponder)
{
    std::lock_guard<RecursiveMutex> lock(m_mutex);
    m_transponders.insert(transponder);
    m_count.store(m_transponders.size(), std::memory_order_release);
}

void TransponderList::remove(Transponder *transponder)
{
    std::lock_guard<RecursiveMutex> lock(m_mutex);
    auto found = m_transponders.find(transponder);
    if (found == m_transponders.end())
        return;
    // Erasing invalidates only iterators to the erased element, so just the walks standing on it
    // move on. If a receiver detaches B while B is next, the walk goes on with C.
    for (Set::iterator *next : m_walks) {
        if (*next == found)
            ++*next;
    }
    m_transponders.erase(found);
    m_count.store(m_transponders.size(), std::memory_order_release);
}

void TransponderList::notify(const Transponder::Signal &signal)
{
    std::lock_guard<RecursiveMutex> lock(m_mutex);
    Set::iterator next = m_transponders.begin();
    m_walks.push_back(&next);
    struct WalkGuard
    {
        std::vector<Set::iterator *> &walks;
        // Nested deliveries end in reverse order, so the last entry is this walk's own. It is also
        // removed when a receiver throws; otherwise a pointer to a dead local would remain.
        ~WalkGuard() { walks.pop_back(); }
    } guard{m_walks};
    while (next != m_transponders.end()) {
        Transponder *current = *next;
        // Moved on before the call, so that a receiver may detach itself.
        ++next;
        current->receive(signal);
    }
}

bool TransponderList::contains(Transponder *transponder) const
{
    std::lock_guard<RecursiveMutex> lock(m_mutex);
    return m_transponders.count(transponder) != 0;
}
