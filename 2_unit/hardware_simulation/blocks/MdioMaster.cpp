/*
 * Runs one MDIO transaction at a time, paced by the host's own polling rather than by a clock. A
 * write to 0x0 latches the command and loads a countdown; status reads count it down, and the one
 * that reaches zero carries the transaction out. The data register serves both directions, so the
 * host writes it before a write command and reads it after a read has ended. One lock covers all
 * of this, device calls included.
 */
#include "hardware_simulation/blocks/MdioMaster.h"

namespace Simulation {

uint16_t MdioMaster::clause22(uint8_t phy, uint8_t reg) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_clause22.find({phy, reg});
    return found == m_clause22.end() ? 0 : found->second;
}

void MdioMaster::setClause22(uint8_t phy, uint8_t reg, uint16_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_clause22[{phy, reg}] = value;
}

void MdioMaster::setBusyReads(int reads)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Takes effect with the next command; a running transaction keeps its countdown. 0 completes a
    // command inside its own write.
    m_busyReads = reads < 0 ? 0 : reads;
}

void MdioMaster::connect(MdioBus bus)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_bus = std::move(bus);
}

int MdioMaster::lostCommands() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lost;
}

void MdioMaster::finish()
{
    const bool isRead = m_command & 0x2;
    const bool clause45 = m_command & 0x4;
    const uint16_t reg = uint16_t(m_command >> 16);
    const uint16_t device = (m_command >> 6) & 0x1F;
    if (clause45) {
        const uint16_t port = (m_command >> 11) & 0x1F;
        // Each direction is chosen separately, so a bus with only read45 still sends writes to the
        // master's own registers.
        if (isRead && m_bus.read45)
            m_data = m_bus.read45(port, device, reg);
        else if (isRead)
            m_data = m_clause45.read(port, device, reg);
        else if (m_bus.write45)
            m_bus.write45(port, device, reg, uint16_t(m_data));
        else
            m_clause45.write(port, device, reg, uint16_t(m_data));
    } else {
        // Clause 22 has 32 registers, so only the low five bits count: 0x21 addresses register 1.
        const std::pair<uint8_t, uint8_t> key{uint8_t(device), uint8_t(reg & 0x1F)};
        if (isRead && m_bus.read22) {
            m_data = m_bus.read22(key.first, key.second);
        } else if (!isRead && m_bus.write22) {
            m_bus.write22(key.first, key.second, uint16_t(m_data));
        } else if (isRead) {
            const auto found = m_clause22.find(key);
            m_data = found == m_clause22.end() ? 0 : found->second;
        } else {
            m_clause22[key] = uint16_t(m_data);
        }
    }
}

uint32_t MdioMaster::read(uint64_t offset)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (offset == 0x0) {
        // With a count of 2, the first read returns bit 0 set; the second finishes the transaction
        // and returns it clear, with the data ready.
        if (m_readsLeft > 0 && --m_readsLeft == 0)
            finish();
        return (m_command & ~1u) | (m_readsLeft > 0 ? 1u : 0u);
    }
    if (offset == 0x4)
        return m_data;
    return 0;
}

void MdioMaster::write(uint64_t offset, uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (offset == 0x4) {
        m_data = value;
        return;
    }
    if (offset != 0x0 || !(value & 1))
        return;
    if (m_readsLeft > 0) {
        m_lost++;
        return;
    }
    m_command = value;
    m_readsLeft = m_busyReads;
    if (m_readsLeft == 0)
        finish();
}

} // namespace Simulation
