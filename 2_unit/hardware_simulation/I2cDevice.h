#pragma once
// A device on one of the coprocessor's I2C buses, as the coprocessor's I2C transfer reaches it:
// the bytes written, then (with a repeated start) the bytes read back. Called on the thread that
// writes the request; a device guards its own state.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Simulation {

class I2cDevice
{
public:
    virtual ~I2cDevice() = default;
    // False when the device does not acknowledge; otherwise read holds readLength bytes.
    virtual bool transfer(const std::vector<uint8_t> &written, size_t readLength, std::vector<uint8_t> &read) = 0;
};

} // namespace Simulation
