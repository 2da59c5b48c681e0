/*
 * Simulates a switch whose source register has no effect until a commit, which copies it to the
 * routed source and raises the interrupt until the host clears it.
 */
#include "hardware_simulation/blocks/VideoSwitchBlock.h"

namespace Simulation {

uint32_t VideoSwitchBlock::routedSource() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_routed;
}

int VideoSwitchBlock::commits() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_commits;
}

uint32_t VideoSwitchBlock::read(uint64_t offset)
{
    if (offset != Interrupt)
        return StoredRegisterBlock::read(offset);
    std::lock_guard<std::mutex> lock(m_lock);
    return m_done ? 1 : 0;
}

void VideoSwitchBlock::write(uint64_t offset, uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (offset == Interrupt) {
        if (value == 0)
            m_done = false;
        // Returns before the store, so a nonzero write neither raises nor clears the interrupt.
        return;
    }
    if (offset == Commit && value == 1) {
        m_routed = registers().get(Source);
        m_done = true;
        ++m_commits;
    }
    registers().set(offset, value);
}

} // namespace Simulation
