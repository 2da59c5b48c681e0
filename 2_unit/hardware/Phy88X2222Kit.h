#pragma once
// The calls that the fiber-port code of the Ostrel I/O card makes of the Marvell 88X2222 driver
// kit: two dual PHYs (PHY A at MDIO base port 4, PHY B at 12) with kit ports 0 and 2, each in front
// of an SFP+ cage. The kit is the maker's; this interface holds exactly the calls the card code
// makes. Every call returns 0 on success and a kit status code otherwise. The card code serialises
// all calls, and its SFP+ accesses, with its 88X2222 mutex.

#include <array>
#include <cstdint>
#include <functional>

namespace Hardware {

// Clause-45 MDIO access that the kit is given at load (kit port, device, register); the card
// code adds the device's base port address. 1 on success, 0 on failure: this kit's convention.
struct Phy88X2222Mdio
{
    std::function<int(uint16_t port, uint16_t device, uint16_t reg, uint16_t &value)> read;
    std::function<int(uint16_t port, uint16_t device, uint16_t reg, uint16_t value)> write;
};

// The kit's device record, filled by the load.
struct Phy88X2222Device
{
    uint16_t baseAddress = 0;
    uint16_t deviceId = 0;
    bool loaded = false;
};

enum class Phy88X2222Side { Host, Line };

// A transmit tap record {pre, main, post}; the card code passes {0, main, post}.
struct Phy88X2222Taps
{
    uint8_t pre = 0;
    uint8_t main = 0;
    uint8_t post = 0;
};

struct Phy88X2222Led
{
    uint8_t led = 0;
    std::array<uint8_t, 4> settings{};
};

// Four nibbles of a lane configuration record.
struct Phy88X2222Lanes
{
    std::array<uint8_t, 4> nibbles{};
};

// A TWSI access of the module behind a port: its 7-bit device address (0x50 for the A0h page,
// 0x51 for A2h) and the register.
struct Phy88X2222TwsiRequest
{
    uint8_t deviceAddress = 0;
    uint8_t reg = 0;
};

constexpr uint8_t Phy88X2222TwsiNoModule = 0x01; // bit of status byte 0
constexpr uint8_t Phy88X2222TwsiSuccess = 1; // status of a read or write

class Phy88X2222Kit
{
public:
    virtual ~Phy88X2222Kit() = default;

    // loadMode: the card code passes 1.
    virtual int loadDriver(Phy88X2222Device &device, uint16_t baseAddress, uint16_t loadMode,
                           const Phy88X2222Mdio &mdio) = 0;
    // Per port (0 or 2).
    virtual int setPortMode10g(Phy88X2222Device &device, uint16_t port) = 0;
    virtual int setXfiPower(Phy88X2222Device &device, uint16_t port, bool powerDown) = 0;
    virtual int setTransmitTaps(Phy88X2222Device &device, uint16_t port, Phy88X2222Side side,
                                const Phy88X2222Taps &taps) = 0;
    virtual int configureLed(Phy88X2222Device &device, uint16_t port, const Phy88X2222Led &led) = 0;
    // status byte 0, bit Phy88X2222TwsiNoModule: the cage is empty.
    virtual int twsiStatus(Phy88X2222Device &device, uint16_t port, std::array<uint8_t, 2> &status) = 0;
    // status: Phy88X2222TwsiSuccess when the module answered.
    virtual int twsiRead(Phy88X2222Device &device, uint16_t port, const Phy88X2222TwsiRequest &request, uint8_t &data,
                         uint8_t &status) = 0;
    virtual int twsiWrite(Phy88X2222Device &device, uint16_t port, const Phy88X2222TwsiRequest &request, uint8_t value,
                          uint8_t &status) = 0;
    // Four flags, all 1 when the port is linked at 10 Gbit/s.
    virtual int linkStatus(Phy88X2222Device &device, uint16_t port, std::array<uint16_t, 4> &flags) = 0;
    // Per device (ports 0-3).
    virtual int softwareReset(Phy88X2222Device &device, uint16_t port) = 0;
    virtual int configureLanes(Phy88X2222Device &device, const Phy88X2222Lanes &first,
                               const Phy88X2222Lanes &second) = 0;
};

} // namespace Hardware
