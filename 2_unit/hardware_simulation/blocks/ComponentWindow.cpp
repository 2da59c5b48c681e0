/*
 * Keeps register words in the base class and lays a simulated reset over bit 15 of each
 * component's base register. A write with the bit arms a countdown for that offset, and reads of
 * the same offset, not time, run it down. The stored word keeps the bit as written, so base reads
 * mask it and take it from the countdown alone.
 */
#include "hardware_simulation/blocks/ComponentWindow.h"

namespace Simulation {

void ComponentWindow::setResetReads(int reads)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_resetReads = reads < 0 ? 0 : reads;
}

int ComponentWindow::resets(unsigned component) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_resets.find(component);
    return found == m_resets.end() ? 0 : found->second;
}

uint32_t ComponentWindow::read(uint64_t offset)
{
    const uint32_t value = StoredRegisterBlock::read(offset) & ~ResetBit;
    if (!isBase(offset))
        return StoredRegisterBlock::read(offset);
    std::lock_guard<std::mutex> lock(m_lock);
    const auto running = m_readsLeft.find(offset);
    if (running == m_readsLeft.end())
        return value;
    // With the default of 2 a write stores 3: two reads leave 2 and 1 and show the bit, the third
    // reaches 0 and shows it clear.
    if (--running->second <= 0) {
        m_readsLeft.erase(running);
        return value;
    }
    return value | ResetBit;
}

void ComponentWindow::write(uint64_t offset, uint32_t value)
{
    StoredRegisterBlock::write(offset, value);
    if (!isBase(offset) || !(value & ResetBit))
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    m_resets[unsigned(offset >> ComponentShift)]++;
    // A new reset write during a running one starts the count again; a write without the bit does
    // not end it.
    if (m_resetReads > 0)
        m_readsLeft[offset] = m_resetReads + 1; // the bit shows for m_resetReads reads
}

} // namespace Simulation
