/*
 * Word writes gather in one working table, and a commit copies that table whole into a bounded
 * history that tests read back as copies.
 */
#include "hardware_simulation/blocks/SchedulerTable.h"

namespace Simulation {
namespace {

// The oldest entry goes first: with 64 kept, the 65th pushes out the first.
template<class Entry> void keepLatest(std::deque<Entry> &entries, const Entry &entry)
{
    entries.push_back(entry);
    while (entries.size() > SchedulerTable::KeptEntries)
        entries.pop_front();
}

} // namespace

std::vector<SchedulerTable::Table> SchedulerTable::commits() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return std::vector<Table>(m_commits.begin(), m_commits.end());
}

int SchedulerTable::wordsWrittenSinceCommit() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sinceCommit;
}

std::vector<uint8_t> SchedulerTable::modes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return std::vector<uint8_t>(m_modes.begin(), m_modes.end());
}

void SchedulerTable::write(uint64_t offset, uint32_t value)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (offset % 4 == 0 && offset / 4 < Words) {
            m_words[offset / 4] = value;
            // Counts writes, not distinct words: writing one word twice adds 2.
            ++m_sinceCommit;
        } else if (offset == ModeRegister) {
            keepLatest(m_modes, uint8_t(value));
        } else if (offset == CommitRegister && value == 1) {
            // The working table is not cleared, so a word left unwritten before the next commit
            // carries its old value into it.
            keepLatest(m_commits, m_words);
            m_sinceCommit = 0;
        }
    }
    StoredRegisterBlock::write(offset, value);
}

} // namespace Simulation
