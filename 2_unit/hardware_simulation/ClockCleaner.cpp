#include "hardware_simulation/ClockCleaner.h"

namespace Simulation {

namespace {

// The registers of a frequency plan that must be set before the calibration can lock: the
// control registers 0-11 and the dividers (N1_HS 25, NC1_LS 31-33, N2 40-42, N31 and N32 43-48).
bool planComplete(const std::array<bool, 256> &written)
{
    for (int reg = 0; reg <= 48; reg++) {
        const bool needed = reg <= 11 || reg == 25 || (reg >= 31 && reg <= 33) || reg >= 40;
        if (needed && !written[size_t(reg)])
            return false;
    }
    return true;
}

} // namespace

ClockCleaner::ClockCleaner()
{
    m_registers[134] = PartNumberHigh;
    m_registers[135] = PartNumberLow;
    m_registers[LossOfLockRegister] = LossOfLockBit;
}

bool ClockCleaner::transfer(const std::vector<uint8_t> &written, size_t readLength, std::vector<uint8_t> &read)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_powered)
        return false;
    if (!written.empty())
        m_pointer = written[0];
    if (written.size() > 1) {
        const uint8_t value = written[1];
        m_writes.emplace_back(m_pointer, value);
        m_written[m_pointer] = true;
        // The part number and the status registers are read-only.
        if (m_pointer != 134 && m_pointer != 135 && m_pointer != LossOfLockRegister)
            m_registers[m_pointer] = value;
        if (m_pointer == 136 && (value & 0x40)) {
            m_locked = m_locks && planComplete(m_written);
            m_registers[LossOfLockRegister] = m_locked ? 0 : LossOfLockBit;
        }
    }
    read.assign(readLength, m_registers[m_pointer]);
    return true;
}

void ClockCleaner::setPowered(bool powered)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (powered == m_powered)
        return;
    m_powered = powered;
    if (!powered) {
        // Reset: the plan is lost.
        m_registers.fill(0);
        m_registers[134] = PartNumberHigh;
        m_registers[135] = PartNumberLow;
        m_registers[LossOfLockRegister] = LossOfLockBit;
        m_written.fill(false);
        m_locked = false;
        m_pointer = 0;
    }
}

void ClockCleaner::setLocks(bool locks)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_locks = locks;
}

std::vector<std::pair<uint8_t, uint8_t>> ClockCleaner::writes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_writes;
}

bool ClockCleaner::isLocked() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_locked;
}

} // namespace Simulation
