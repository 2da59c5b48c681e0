#include "hardware_simulation/SerdesReclocker.h"

namespace Simulation {

bool SerdesReclocker::transfer(const std::vector<uint8_t> &written, size_t readLength, std::vector<uint8_t> &read)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_powered)
        return false;
    if (!written.empty())
        m_pointer = written[0];
    if (written.size() >= 3) {
        const uint16_t value = uint16_t(written[1] << 8 | written[2]);
        m_writes.emplace_back(m_pointer, value);
        m_registers[m_pointer] = value;
    }
    for (int channel = 0; channel < ChannelCount; channel++)
        m_registers[statusRegister(channel)] = m_status[size_t(channel)];
    read.clear();
    for (size_t i = 0; i < readLength; i++) {
        const uint16_t word = m_registers[uint8_t(m_pointer + i / 2)];
        read.push_back(uint8_t(i % 2 == 0 ? word >> 8 : word));
    }
    return true;
}

void SerdesReclocker::setPowered(bool powered)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (powered == m_powered)
        return;
    m_powered = powered;
    if (powered)
        powerUp();
}

void SerdesReclocker::powerUp()
{
    m_registers.fill(0);
    for (int reg = 0x80; reg < 0x80 + 7 * ChannelCount; reg++)
        m_registers[size_t(reg)] = 0xFFFF;
    m_pointer = 0;
}

void SerdesReclocker::setChannelStatus(int channel, uint16_t status)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (channel >= 0 && channel < ChannelCount)
        m_status[size_t(channel)] = status;
}

uint16_t SerdesReclocker::value(uint8_t reg) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_registers[reg];
}

std::vector<std::pair<uint8_t, uint16_t>> SerdesReclocker::writes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_writes;
}

} // namespace Simulation
