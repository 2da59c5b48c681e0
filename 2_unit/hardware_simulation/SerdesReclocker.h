#pragma once
// The serdes reclockers of the Ostrel card (second revision on) at 0x16 on I2C bus 1: 16-bit
// registers, big-endian on the bus. The first byte written selects a register; two more bytes
// write it (high byte first); a read returns it, two bytes at a time. Per channel j (0-3) the
// seven registers from 0x80 + 7j are its settings, all bits set at power-up (0 elsewhere);
// register 0x84 + 7j is its status, read-only, whose bits 8-7 report a fault (0 when the channel
// is well, as a test may change). The device does not acknowledge while its reset pin is low.
// Thread-safe.

#include "hardware_simulation/I2cDevice.h"

#include <array>
#include <mutex>
#include <tuple>

namespace Simulation {

class SerdesReclocker : public I2cDevice
{
public:
    bool transfer(const std::vector<uint8_t> &written, size_t readLength, std::vector<uint8_t> &read) override;

    void setPowered(bool powered);
    static constexpr int ChannelCount = 4;
    static constexpr uint8_t statusRegister(int channel) { return uint8_t(0x84 + 7 * channel); }

    // What the channel's status register reads (kept across resets).
    void setChannelStatus(int channel, uint16_t status);
    uint16_t value(uint8_t reg) const;
    // The (register, value) writes in order since power-up.
    std::vector<std::pair<uint8_t, uint16_t>> writes() const;

private:
    mutable std::mutex m_lock;
    bool m_powered = false;
    uint8_t m_pointer = 0;
    void powerUp(); // the caller holds m_lock

    std::array<uint16_t, 256> m_registers{};
    std::array<uint16_t, ChannelCount> m_status{};
    std::vector<std::pair<uint8_t, uint16_t>> m_writes;
};

} // namespace Simulation
