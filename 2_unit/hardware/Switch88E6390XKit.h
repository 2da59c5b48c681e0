#pragma once
// The calls that the Brisal I/O card's code makes of the Marvell 88E6390X switch driver kit: the
// switch with copper ports 1-8, ports 0 and 9, and port 10 towards the FPGA (XAUI). The kit is the
// maker's; this interface holds exactly the calls the card code makes, with records in a form of
// this program's own. Every call returns 0 on success and a kit status code otherwise (the load
// also AlreadyLoaded); statusText names a code.

#include <array>
#include <cstdint>
#include <functional>

namespace Hardware {

// Clause-22 SMI access that the kit is given at load (SMI address, register): 0 on success, 1 on
// failure.
struct Switch88E6390XSmi
{
    std::function<int(uint8_t address, uint8_t reg, uint16_t &value)> read;
    std::function<int(uint8_t address, uint8_t reg, uint16_t value)> write;
};

struct Switch88E6390XLoad
{
    uint8_t deviceNumber = 0;
    Switch88E6390XSmi smi;
};

// The kit's device record; its first field is the switch's id (0xA1 for the 88E6390X).
struct Switch88E6390XDevice
{
    uint16_t deviceId = 0;
    uint8_t deviceNumber = 0;
};

constexpr int Switch88E6390XPortCount = 11;
constexpr int Switch88E6390XAlreadyLoaded = 0x1B;

enum class SwitchMemberTag : uint8_t { Untagged = 1, Tagged = 2, NotMember = 3 };

struct Switch88E6390XVtuEntry
{
    uint16_t vid = 0;
    std::array<SwitchMemberTag, Switch88E6390XPortCount> members{};
};

// A TCAM entry: frames entering one of the source ports whose leading bytes match under the mask;
// its action may replace the VID and the destination ports (an empty vector drops the frame) and
// select an egress entry.
struct Switch88E6390XTcamEntry
{
    static constexpr int FrameBytes = 48; // from the destination address on

    uint16_t sourcePorts = 0; // bit per port
    std::array<uint8_t, FrameBytes> frame{};
    std::array<uint8_t, FrameBytes> mask{};
    bool replaceVid = false;
    uint16_t vid = 0;
    bool replaceDestination = false;
    uint16_t destinationPorts = 0;
    uint8_t egressAction = 0; // 0 none, else the egress entry number
};

// An egress TCAM entry: how frames leaving its port get their source address.
struct Switch88E6390XEgressEntry
{
    uint8_t sourceAddressMode = 0;
};

namespace SwitchPortState {
constexpr uint8_t Disabled = 0;
constexpr uint8_t Forwarding = 3;
} // namespace SwitchPortState

constexpr uint16_t SwitchXauiSpeed = 3; // the link speed the card expects on port 10

class Switch88E6390XKit
{
public:
    virtual ~Switch88E6390XKit() = default;

    virtual int loadDriver(const Switch88E6390XLoad &load) = 0;
    // The device record of a loaded device number, or null.
    virtual const Switch88E6390XDevice *findDevice(uint8_t deviceNumber) = 0;

    virtual int addVtuEntry(const Switch88E6390XDevice &device, const Switch88E6390XVtuEntry &entry) = 0;
    virtual int addTcamEntry(const Switch88E6390XDevice &device, uint32_t entryNumber,
                             const Switch88E6390XTcamEntry &entry, uint8_t basePort) = 0;
    virtual int addEgressTcamEntry(const Switch88E6390XDevice &device, uint8_t port, uint32_t entryNumber,
                                   const Switch88E6390XEgressEntry &entry) = 0;
    virtual int deleteTcamEntry(const Switch88E6390XDevice &device, uint32_t entryNumber) = 0;

    // Per port.
    virtual int setPortPowerDown(const Switch88E6390XDevice &device, uint8_t port, bool powerDown) = 0;
    // allowance: the card code passes 6.
    virtual int setAutonegAllowance(const Switch88E6390XDevice &device, uint8_t port, uint16_t allowance) = 0;
    virtual int setEee(const Switch88E6390XDevice &device, uint8_t port, bool enabled) = 0;
    // The kit's three further port settings; the card code passes 2, 1 and 0.
    virtual int setPortSettings(const Switch88E6390XDevice &device, uint8_t port, uint8_t first, uint8_t second,
                                uint8_t third) = 0;
    // A SwitchPortState value.
    virtual int setPortState(const Switch88E6390XDevice &device, uint8_t port, uint8_t state) = 0;
    virtual int portLinkState(const Switch88E6390XDevice &device, uint8_t port, bool &linked) = 0;
    virtual int portSpeed(const Switch88E6390XDevice &device, uint8_t port, uint16_t &speed) = 0;
    virtual int portCounter(const Switch88E6390XDevice &device, uint8_t port, uint32_t counterId, uint32_t &value) = 0;

    virtual const char *statusText(int status) const = 0;
};

} // namespace Hardware
