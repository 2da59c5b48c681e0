/*
 * Keeps a bounded queue of board events in the order they were recorded, dropping the oldest once
 * the capacity is passed. One lock guards the queue and its settings, and readers get copies, so a
 * result stays unchanged while recording goes on.
 */
#include "hardware_simulation/BoardLog.h"

namespace Simulation {

void BoardLog::record(const BoardEvent &event)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Reads are filtered on entry, so switching them on later does not bring back earlier ones.
    if (event.kind == BoardEvent::Kind::RegisterRead && !m_recordReads)
        return;
    m_events.push_back(event);
    while (m_events.size() > m_capacity)
        m_events.pop_front();
}

std::vector<BoardEvent> BoardLog::events() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return std::vector<BoardEvent>(m_events.begin(), m_events.end());
}

std::vector<BoardEvent> BoardLog::registerWrites(unsigned bar, uint64_t from, uint64_t to) const
{
    std::vector<BoardEvent> writes;
    std::lock_guard<std::mutex> lock(m_lock);
    for (const BoardEvent &event : m_events) {
        if (event.kind == BoardEvent::Kind::RegisterWrite && event.bar == bar && event.address >= from &&
            event.address < to)
            writes.push_back(event);
    }
    return writes;
}

void BoardLog::clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_events.clear();
}

void BoardLog::setCapacity(size_t entries)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_capacity = entries;
    // Shrinking takes effect at once and keeps the newest entries.
    while (m_events.size() > m_capacity)
        m_events.pop_front();
}

void BoardLog::setRecordReads(bool record)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_recordReads = record;
}

bool BoardLog::recordsReads() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_recordReads;
}

} // namespace Simulation
