#include "hardware_simulation/RegisterStore.h"

namespace Simulation {

uint32_t RegisterStore::get(uint64_t offset) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_words.find(offset);
    return found == m_words.end() ? 0 : found->second;
}

void RegisterStore::set(uint64_t offset, uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_words[offset] = value;
}

void RegisterStore::setBits(uint64_t offset, uint32_t mask, uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    uint32_t &word = m_words[offset];
    word = (word & ~mask) | (value & mask);
}

void RegisterStore::clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_words.clear();
}

} // namespace Simulation
