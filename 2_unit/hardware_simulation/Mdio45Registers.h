#pragma once
// The clause-45 MDIO registers of a PHY, by port address, device and register: what was written
// reads back, 0 before, except that bit 15 of register 0 of a device (its reset) clears itself as
// the reset completes, which in the simulation is at once. A test can stick bits, so that a wait
// on one times out. Thread-safe.

#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>

namespace Simulation {

class Mdio45Registers
{
public:
    uint16_t read(uint16_t port, uint16_t device, uint16_t reg) const;
    void write(uint16_t port, uint16_t device, uint16_t reg, uint16_t value);
    // Sets a value without the meaning of a write (a register the PHY itself fills).
    void set(uint16_t port, uint16_t device, uint16_t reg, uint16_t value);
    void stickBits(uint16_t port, uint16_t device, uint16_t reg, uint16_t mask, uint16_t value);
    void unstickBits(uint16_t port, uint16_t device, uint16_t reg);
    // Writes seen per register.
    int writes(uint16_t port, uint16_t device, uint16_t reg) const;

private:
    using Key = std::tuple<uint16_t, uint16_t, uint16_t>;

    mutable std::mutex m_lock;
    std::map<Key, uint16_t> m_values;
    std::map<Key, std::pair<uint16_t, uint16_t>> m_stuck;
    std::map<Key, int> m_writes;
};

} // namespace Simulation
