/*
 * Simulates the scaler's handshake for loading coefficients: the host clears go, polls the status
 * until it is idle, writes the taps, then commits them to a phase. A commit copies the stored taps
 * into the table of its direction, so both directions and all phases share one set of tap
 * registers. Tests read the tables and counters back under the same lock.
 */
#include "hardware_simulation/blocks/VideoScalerBlock.h"

namespace Simulation {

void VideoScalerBlock::setBusyReads(int reads)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_busyReads = reads < 0 ? 0 : reads;
}

VideoScalerBlock::Table VideoScalerBlock::coefficients(int direction) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_tables[direction & 1];
}

int VideoScalerBlock::phaseCommits(int direction) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_commits[direction & 1];
}

int VideoScalerBlock::commitsWhileRunning() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_commitsWhileRunning;
}

uint32_t VideoScalerBlock::read(uint64_t offset)
{
    if (offset != Status)
        return StoredRegisterBlock::read(offset);
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_busyLeft > 0) {
        --m_busyLeft;
        return 1;
    }
    return 0;
}

void VideoScalerBlock::write(uint64_t offset, uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (offset == Control) {
        const bool wasRunning = registers().get(Control) & 1;
        // Only a change from running to stopped starts the countdown; clearing go again does not
        // extend it.
        if (wasRunning && !(value & 1))
            m_busyLeft = m_busyReads;
        if (value & 1)
            m_busyLeft = 0;
    } else if (offset == HorizontalCommit || offset == VerticalCommit) {
        const int direction = offset == HorizontalCommit ? 0 : 1;
        if ((registers().get(Control) & 1) || m_busyLeft > 0)
            ++m_commitsWhileRunning;
        // A phase of 16 or more leaves the tables alone, yet the commit is still counted.
        if (value < uint32_t(Phases)) {
            for (int tap = 0; tap < Taps; ++tap)
                m_tables[direction][value][tap] = int32_t(registers().get(FirstTap + 4 * tap));
        }
        ++m_commits[direction];
    }
    registers().set(offset, value);
}

} // namespace Simulation
