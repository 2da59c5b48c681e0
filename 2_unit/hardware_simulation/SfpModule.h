#pragma once
// An SFP+ module in a cage of the Ostrel card: its two SFF-8472 pages, A0h (identity, read-only)
// and A2h (diagnostics; the user area 0x80-0xF7 is writable).
//
// Settings of the simulation: a 10GBASE-SR module (identifier 0x03, LC connector) of vendor
// "CORVANE SIM", 35 degrees, 0.5 mW transmit and receive power, programmed by the maker (the
// user area begins with the maker's marker).

#include <array>
#include <cstdint>
#include <mutex>

namespace Simulation {

class SfpModule
{
public:
    SfpModule();

    // False for a device address that is not one of the module's pages, or a read-only byte.
    bool read(uint8_t deviceAddress, uint8_t reg, uint8_t &value) const;
    bool write(uint8_t deviceAddress, uint8_t reg, uint8_t value);

    // A test makes a module the maker has not programmed, or sets any byte.
    void setByte(uint8_t deviceAddress, uint8_t reg, uint8_t value);
    void setTemperature(int degrees);

private:
    mutable std::mutex m_lock;
    std::array<uint8_t, 256> m_identity{};
    std::array<uint8_t, 256> m_diagnostics{};
};

} // namespace Simulation
