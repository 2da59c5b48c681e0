#pragma once
// What the parts of the Ethernet I/O card code share: the trace switch, port ids and their
// texts, and the card's I2C accesses through the coprocessor.
//
// Port ids: 0-3 the Ostrel card's copper ports A-D, 8-11 its fiber ports A-D. Link states: 0 not
// linked, 1 linked at 1 Gbit/s, 2 linked at 10 Gbit/s. Pure functions and I2C requests; any
// thread.

#include <QString>

#include <cstdint>
#include <initializer_list>

namespace Hardware {
class RegisterHandle;
}

namespace IoEth {

// Extra trace lines of the card code when non-zero.
constexpr int DebugLevel = 0;

constexpr int FirstFiberPort = 8;
constexpr int ChannelCount = 4;

// "Copper A" to "Copper D", "Fiber A" to "Fiber D"; empty for any other id.
QString portName(int portId);
// "Not linked", "Linked at 1G", "Linked at 10G"; empty for any other state.
QString linkStateText(int state);

// The card's devices sit on I2C bus 1 of the coprocessor; every transfer waits up to 1000 ms.
constexpr uint8_t CardI2cBus = 1;
constexpr uint32_t I2cTimeoutMs = 1000;
// The reset expander: register 1 its outputs (a low pin holds its device in reset), 3 its pins'
// directions.
constexpr uint8_t ResetExpanderAddress = 0x24;

// True when every byte was written.
bool i2cWriteBytes(uint8_t bus, uint8_t address, std::initializer_list<uint8_t> bytes);
// Writes the register number, then reads length bytes; true when all were read.
bool i2cReadBytes(uint8_t bus, uint8_t address, std::initializer_list<uint8_t> written, uint8_t *buffer, int length);

// A driver kit's call, or -1 where the unit has no kit.
template<typename Kit, typename Call> int callKit(Kit *kit, Call call)
{
    return kit ? call(*kit) : -1;
}

// Read-modify-write of a clause-45 register on an MDIO master: the bits of keep stay, set is ORed
// in; nothing is written after a failed read.
void mdio45Update(const Hardware::RegisterHandle &master, uint16_t port, uint16_t device, uint16_t reg, uint16_t keep,
                  uint16_t set);

} // namespace IoEth
