#pragma once
// The two simulated 88X3220 copper PHYs of the Ostrel card (MDIO ports 0-3) behind the kit's
// calls, with their clause-45 registers for the FPGA's 88X3220 MDIO master.
//
// Settings of the simulation: the PMA identifier 1.0x0002/1.0x0003 reads 0x002B/0x09A0, which the
// load checks through the MDIO callbacks it is given on every port; the firmware reports 0.3.10.0;
// each port's self-test passes and its T-unit answers; every link is down until a test sets it;
// the chips read 50 degrees (the low byte of 31.0xF08A of ports 1 and 3 is the temperature + 75,
// and writes keep it). An upload of an odd number of bytes fails on every port with 0xFFE6.
//
// Fault points: "kit.88X3220.<call>" (the call's name as in Phy88X3220Kit) returns the injected
// status.

#include "hardware/Phy88X3220Kit.h"
#include "hardware/simulation/Faults.h"
#include "hardware/simulation/Mdio45Registers.h"

#include <array>
#include <map>
#include <mutex>
#include <vector>

namespace Simulation {

class Phy88X3220 : public Hardware::Phy88X3220Kit
{
public:
    static constexpr uint16_t PortCount = 4;
    static constexpr uint16_t IdentifierHigh = 0x002B;
    static constexpr uint16_t IdentifierLow = 0x09A0;

    explicit Phy88X3220(Faults &faults);

    int loadDriver(Hardware::Phy88X3220Device &device, const Hardware::Phy88X3220Mdio &mdio,
                   uint16_t loadMode) override;
    int uploadFirmware(Hardware::Phy88X3220Device &device, const std::vector<uint16_t> &ports, const uint8_t *image,
                       uint32_t imageBytes, std::array<uint16_t, 4> &portCodes, uint16_t &status) override;
    int selfTestStatus(Hardware::Phy88X3220Device &device, uint16_t port, uint16_t &status) override;
    int firmwareVersion(Hardware::Phy88X3220Device &device, uint16_t port, std::array<uint8_t, 4> &version) override;
    int setSpeeds(Hardware::Phy88X3220Device &device, uint16_t port, uint16_t speedMask, uint16_t restart) override;
    int removeLowPower(Hardware::Phy88X3220Device &device, uint16_t port) override;
    int tUnitResponsive(Hardware::Phy88X3220Device &device, uint16_t port, uint16_t &responsive) override;
    int reinitialiseSerdes(Hardware::Phy88X3220Device &device, uint16_t port, Hardware::Phy88X3220Unit unit) override;
    int linkStatus(Hardware::Phy88X3220Device &device, uint16_t port, uint16_t &speed, uint16_t &linked) override;

    // The MDIO master's view: false for a port address without a PHY (it reads 0xFFFF).
    bool mdioRead(uint16_t port, uint16_t device, uint16_t reg, uint16_t &value) const;
    bool mdioWrite(uint16_t port, uint16_t device, uint16_t reg, uint16_t value);
    Mdio45Registers &registers() { return m_registers; }

    // What a test sets: the link (speed 0: down, else a Phy88X3220Speed value), the self-test
    // status of the next resets, the T-unit's answer, the firmware version, a chip's temperature.
    void setLink(uint16_t port, uint16_t speed);
    void setSelfTestStatus(uint16_t port, uint16_t status);
    void setTUnitResponsive(uint16_t port, bool responsive);
    void setFirmwareVersion(const std::array<uint8_t, 4> &version);
    void setTemperature(unsigned chip, int degrees);

    // What the card code did.
    std::vector<uint8_t> uploadedImage() const;
    uint16_t speedMask(uint16_t port) const;
    bool lowPowerRemoved(uint16_t port) const;
    int serdesInitialisations(uint16_t port, Hardware::Phy88X3220Unit unit) const;

private:
    struct Port
    {
        uint16_t linkSpeed = 0;
        uint16_t selfTest = 0;
        bool tUnit = true;
        uint16_t speeds = 0;
        bool lowPowerRemoved = false;
        std::map<uint16_t, int> serdesInits;
        bool firmware = false;
    };

    // 0, or the status of a failing call: an injected fault, a device not loaded, a bad port.
    int check(const char *call, const Hardware::Phy88X3220Device &device, uint16_t port) const;

    Faults &m_faults;
    Mdio45Registers m_registers;
    mutable std::mutex m_lock;
    std::array<Port, PortCount> m_ports;
    std::array<uint8_t, 4> m_version{{0, 3, 10, 0}};
    std::vector<uint8_t> m_image;
};

} // namespace Simulation
