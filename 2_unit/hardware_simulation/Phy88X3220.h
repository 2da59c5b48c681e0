#pragma once
// The two simulated 88X3220 copper PHYs of the Ostrel card (MDIO ports 0-3) behind the kit's
// calls, with their clause-45 registers for the FPGA's 88X3220 MDIO master.
//
// Settings of the simulation: the PMA identifier 1.0x0002/1.0x0003 reads 0x002B/0x09A0, which the
// load checks through the MDIO callbacks it is given on every port; the firmware reports 0.3.10.0;
// every link is down until a test sets it; the chips read 50 degrees (the low byte of 31.0xF08A
// of ports 1 and 3 is the temperature + 75, and writes keep it). An upload of an odd number of
// bytes fails on every port with 0xFFE6, one listing a port address without a PHY fails there with
// 0xFFE5 (an MDIO error); a failure on any port makes the upload fail with status 0xFFDE, the
// other ports still loaded.
//
// A port runs only what its state allows: without firmware it has no version, no answering T-unit
// and no link; in low power (until the kit takes it out) its T-unit does not answer and it has no
// link; it links only at a speed it was set up for.
//
// Self tests: every reset of a port (bit 15 written to 1.0x0000, the power-up counting as one)
// runs the built-in self-test, and the kit reports the result of the last one. Each passes unless
// a test plans other results for the coming resets; while a reset has not completed (its bit is
// stuck) the kit cannot read a result and the call fails.
//
// Fault points: "kit.88X3220.<call>" (the call's name as in Phy88X3220Kit) returns the injected
// status.

#include "hardware/Phy88X3220Kit.h"
#include "hardware_simulation/Faults.h"
#include "hardware_simulation/Mdio45Registers.h"

#include <array>
#include <deque>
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
    // results of the port's coming resets (the first for the next reset; after the last one
    // resets pass again), the T-unit's answer, the firmware version, a chip's temperature.
    void setLink(uint16_t port, uint16_t speed);
    void planSelfTests(uint16_t port, const std::vector<uint16_t> &statuses);
    // The code the port's next uploads end with (0: loaded).
    void setUploadCode(uint16_t port, uint16_t code);
    void setTUnitResponsive(uint16_t port, bool responsive);
    void setFirmwareVersion(const std::array<uint8_t, 4> &version);
    void setTemperature(unsigned chip, int degrees);

    // What the card code did.
    std::vector<uint8_t> uploadedImage() const;
    uint16_t speedMask(uint16_t port) const;
    // Resets of the port since power-up.
    int resets(uint16_t port) const;
    bool lowPowerRemoved(uint16_t port) const;
    int serdesInitialisations(uint16_t port, Hardware::Phy88X3220Unit unit) const;

private:
    struct Port
    {
        uint16_t linkSpeed = 0;
        std::deque<uint16_t> plannedSelfTests;
        uint16_t lastSelfTest = 0;
        int resets = 0;
        uint16_t uploadCode = 0;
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
