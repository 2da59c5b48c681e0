/*
 * Register access to the scheduler combines three kinds of state under one lock: a countdown
 * behind the tables register, the period maxima a test sets, and the plain store of the base class
 * for the rest. An announcement starts the countdown, and host reads alone move it on.
 */
#include "hardware_simulation/blocks/SchedulerControl.h"

namespace Simulation {

SchedulerControl::SchedulerControl(std::shared_ptr<PanelDescriptorDecoder> tables) : m_tables(std::move(tables)) { }

void SchedulerControl::setAcceptReads(int reads)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_acceptReads = reads < 1 ? 1 : reads;
}

void SchedulerControl::setPortPeriodMax(unsigned port, uint32_t nanoseconds)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (port < m_periodMax.size())
        m_periodMax[port] = nanoseconds;
}

int SchedulerControl::announcements() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_announcements;
}

uint32_t SchedulerControl::written(uint64_t offset)
{
    return StoredRegisterBlock::read(offset);
}

uint32_t SchedulerControl::read(uint64_t offset)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (offset == TablesRegister) {
        if (m_readsUntilAccepted == 0)
            return 1;
        // The read that brings the count to zero already shows 1: with a count of 2, the first
        // read gives 0 and the second 1.
        return --m_readsUntilAccepted == 0 ? 1 : 0;
    }
    if (offset >= FirstPeriodRegister && offset < FirstPeriodRegister + 4 * m_periodMax.size() && offset % 4 == 0)
        return m_periodMax[(offset - FirstPeriodRegister) / 4];
    return StoredRegisterBlock::read(offset);
}

void SchedulerControl::write(uint64_t offset, uint32_t value)
{
    if (offset == TablesRegister) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (value == 1) {
            m_announcements++;
            // A further announcement during the wait starts the full count again.
            m_readsUntilAccepted = m_acceptReads;
        }
    }
    StoredRegisterBlock::write(offset, value);
    // Told after m_lock is released, so the decoder's code does not run under this block's lock.
    if (offset == TablesRegister && m_tables && (value == 0 || value == 1))
        m_tables->announced(value == 1);
}

} // namespace Simulation
