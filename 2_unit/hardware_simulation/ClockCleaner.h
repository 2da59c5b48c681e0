#pragma once
// An SI5326 clock cleaner of the Ostrel card (first revision) on I2C bus 1: A at 0x6C, B at 0x6D.
// Byte registers: the first byte written selects one, a second byte is written to it, a read
// returns it. Registers 134 and 135 hold the part number 0x01A in their bits 7-0 and 7-4 (134 =
// 0x01, 135 = 0xA2 with revision 2 in the low bits). Register 129 bit 1 (loss of the input clock,
// seen by the card as "not locked") reads 1 until the frequency plan is complete: once register
// 136 gets its calibration bit (bit 6) after the control registers 0-11 and the divider registers
// (25, 31-33, 40-48) have been written, the device locks, unless a test keeps it from locking.
// It does not acknowledge while its reset pin is low. Thread-safe.

#include "hardware_simulation/I2cDevice.h"

#include <array>
#include <mutex>
#include <utility>

namespace Simulation {

class ClockCleaner : public I2cDevice
{
public:
    static constexpr uint8_t PartNumberHigh = 0x01; // register 134
    static constexpr uint8_t PartNumberLow = 0xA2; // register 135
    static constexpr uint8_t LossOfLockRegister = 129;
    static constexpr uint8_t LossOfLockBit = 0x02;

    ClockCleaner();

    bool transfer(const std::vector<uint8_t> &written, size_t readLength, std::vector<uint8_t> &read) override;

    void setPowered(bool powered);
    // A device that never locks, whatever is written.
    void setLocks(bool locks);

    // The (register, value) writes in order since power-up.
    std::vector<std::pair<uint8_t, uint8_t>> writes() const;
    bool isLocked() const;

private:
    mutable std::mutex m_lock;
    bool m_powered = false;
    bool m_locks = true;
    bool m_locked = false;
    uint8_t m_pointer = 0;
    std::array<uint8_t, 256> m_registers{};
    std::array<bool, 256> m_written{};
    std::vector<std::pair<uint8_t, uint8_t>> m_writes;
};

} // namespace Simulation
