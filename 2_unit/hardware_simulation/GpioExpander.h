#pragma once
// An 8-bit I2C GPIO expander of the PCA9534 kind, as the I/O cards carry two of them (the ID
// expander at 0x26, whose input pins are strapped to the card's ID byte, and the reset expander at
// 0x24, whose outputs hold the card's devices in reset). The first byte written selects a
// register (0 input port, 1 output port, 2 polarity inversion, 3 configuration: 1 = input); further
// bytes are written to it; reads read it. The input port shows the strapped level of an input pin
// and the driven level of an output pin, inverted where the polarity says so. At power-up every
// pin is an input and the outputs are 1. Thread-safe.

#include "hardware_simulation/I2cDevice.h"

#include <functional>
#include <mutex>

namespace Simulation {

class GpioExpander : public I2cDevice
{
public:
    explicit GpioExpander(uint8_t strapped = 0xFF);

    bool transfer(const std::vector<uint8_t> &written, size_t readLength, std::vector<uint8_t> &read) override;

    // The pins' levels: what an output drives, what is strapped at an input.
    uint8_t pins() const;
    uint8_t outputs() const;
    uint8_t configuration() const;
    void setStrapped(uint8_t levels);
    // Called after every write with the pins that outputs drive high (what a device held in reset
    // by its pin sees); outside the expander's lock.
    void onDrivenHigh(std::function<void(uint8_t pins)> callback);
    uint8_t drivenHigh() const;

private:
    uint8_t registerValue(uint8_t index) const;
    void transferLocked(const std::vector<uint8_t> &written, size_t readLength, std::vector<uint8_t> &read);

    mutable std::mutex m_lock;
    uint8_t m_strapped;
    uint8_t m_pointer = 0;
    uint8_t m_output = 0xFF;
    uint8_t m_polarity = 0;
    uint8_t m_configuration = 0xFF;
    std::function<void(uint8_t)> m_onDrivenHigh;
};

} // namespace Simulation
