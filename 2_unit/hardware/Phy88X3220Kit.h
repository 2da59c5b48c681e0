#pragma once
// The calls that the copper-port code of the Ostrel I/O card makes of the Marvell 88X3220 driver
// kit: two dual-port 10GBASE-T PHYs whose kit ports 0-3 are their MDIO port addresses. The kit is
// the maker's; this interface holds exactly the calls the card code makes, so that the kit layer
// of the unit and the simulated PHYs stand behind the same calls. Every call returns 0 on success
// and a kit status code otherwise. The card code serialises all calls with its 88X3220 mutex.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace Hardware {

// Clause-45 MDIO access that the kit is given at load (on the FPGA's 88X3220 MDIO master): 0 on
// success, 1 on failure.
struct Phy88X3220Mdio
{
    std::function<int(uint16_t port, uint16_t device, uint16_t reg, uint16_t &value)> read;
    std::function<int(uint16_t port, uint16_t device, uint16_t reg, uint16_t value)> write;
};

// The kit's device record, filled by the load. The card code clears the two host fields before.
struct Phy88X3220Device
{
    uint64_t hostContext = 0;
    uint32_t hostFlags = 0;
    bool loaded = false;
};

namespace Phy88X3220Speed {
constexpr uint16_t Speed1G = 0x20;
constexpr uint16_t Speed10G = 0x40;
} // namespace Phy88X3220Speed

// Serdes units of a port that can be initialised again.
enum class Phy88X3220Unit : uint16_t { XUnit = 3, HUnit = 4 };

// Status of the firmware upload when one or more ports failed; the per-port codes say which.
constexpr uint16_t Phy88X3220SomePortsFailed = 0xFFDE;

class Phy88X3220Kit
{
public:
    virtual ~Phy88X3220Kit() = default;

    // loadMode: the card code passes 1. The kit's optional load arguments (images loaded at load
    // time, host hooks) are never passed by this program.
    virtual int loadDriver(Phy88X3220Device &device, const Phy88X3220Mdio &mdio, uint16_t loadMode) = 0;
    // One image to the listed ports; portCodes gets a code per listed port (0 = loaded), status the
    // upload's own code.
    virtual int uploadFirmware(Phy88X3220Device &device, const std::vector<uint16_t> &ports, const uint8_t *image,
                               uint32_t imageBytes, std::array<uint16_t, 4> &portCodes, uint16_t &status) = 0;
    // Built-in self-test of the port's last reset: status 0 = passed.
    virtual int selfTestStatus(Phy88X3220Device &device, uint16_t port, uint16_t &status) = 0;
    // Major, minor, increment, test.
    virtual int firmwareVersion(Phy88X3220Device &device, uint16_t port, std::array<uint8_t, 4> &version) = 0;
    // speedMask: Phy88X3220Speed bits; restart: the card code passes 1.
    virtual int setSpeeds(Phy88X3220Device &device, uint16_t port, uint16_t speedMask, uint16_t restart) = 0;
    virtual int removeLowPower(Phy88X3220Device &device, uint16_t port) = 0;
    // responsive: 1 when the port's T-unit answers.
    virtual int tUnitResponsive(Phy88X3220Device &device, uint16_t port, uint16_t &responsive) = 0;
    virtual int reinitialiseSerdes(Phy88X3220Device &device, uint16_t port, Phy88X3220Unit unit) = 0;
    // speed: a Phy88X3220Speed value; linked: 1 when the link is up.
    virtual int linkStatus(Phy88X3220Device &device, uint16_t port, uint16_t &speed, uint16_t &linked) = 0;
};

} // namespace Hardware
