#include "hardware/simulation/blocks/SchedulerTable.h"

namespace Simulation {

std::vector<SchedulerTable::Table> SchedulerTable::commits() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_commits;
}

int SchedulerTable::wordsWrittenSinceCommit() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sinceCommit;
}

std::vector<uint8_t> SchedulerTable::modes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_modes;
}

void SchedulerTable::write(uint64_t offset, uint32_t value)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (offset % 4 == 0 && offset / 4 < Words) {
            m_words[offset / 4] = value;
            ++m_sinceCommit;
        } else if (offset == ModeRegister) {
            m_modes.push_back(uint8_t(value));
        } else if (offset == CommitRegister && value == 1) {
            m_commits.push_back(m_words);
            m_sinceCommit = 0;
        }
    }
    StoredRegisterBlock::write(offset, value);
}

} // namespace Simulation
