#include "hardware_simulation/Mdio45Registers.h"

namespace Simulation {

uint16_t Mdio45Registers::read(uint16_t port, uint16_t device, uint16_t reg) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const Key key{port, device, reg};
    auto found = m_values.find(key);
    uint16_t value = found == m_values.end() ? 0 : found->second;
    auto stuck = m_stuck.find(key);
    if (stuck != m_stuck.end())
        value = uint16_t((value & ~stuck->second.first) | (stuck->second.second & stuck->second.first));
    return value;
}

void Mdio45Registers::write(uint16_t port, uint16_t device, uint16_t reg, uint16_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const Key key{port, device, reg};
    ++m_writes[key];
    m_values[key] = reg == 0 ? uint16_t(value & 0x7FFF) : value;
}

void Mdio45Registers::set(uint16_t port, uint16_t device, uint16_t reg, uint16_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_values[Key{port, device, reg}] = value;
}

void Mdio45Registers::stickBits(uint16_t port, uint16_t device, uint16_t reg, uint16_t mask, uint16_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_stuck[Key{port, device, reg}] = {mask, value};
}

void Mdio45Registers::unstickBits(uint16_t port, uint16_t device, uint16_t reg)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_stuck.erase(Key{port, device, reg});
}

int Mdio45Registers::writes(uint16_t port, uint16_t device, uint16_t reg) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_writes.find(Key{port, device, reg});
    return found == m_writes.end() ? 0 : found->second;
}

} // namespace Simulation
