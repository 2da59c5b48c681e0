#pragma once
// The two simulated 88X2222 dual PHYs of the Ostrel card (PHY A at MDIO base port 4, PHY B at 12)
// behind the kit's calls, each with the SFP+ cages of its ports 0 and 2: cage 0 = PHY A port 0,
// 1 = PHY A port 2, 2 = PHY B port 0, 3 = PHY B port 2 (the card's fiber ports 8-11). Their
// clause-45 registers, by MDIO port address, serve the FPGA's 88X2222 MDIO master.
//
// Settings of the simulation: the PMA identifier 1.0x0002/1.0x0003 reads 0x0141/0x0F90, which the
// load checks through the MDIO callbacks on the device's first port; the kit's device id is
// 0x0F90; every cage holds a module its maker programmed; every fiber link is down until a test
// sets it, and a port reports linked (all four flags 1) when it was set to 10G mode, its cage
// holds a module and its link is up, whatever the XFI power; the SERDES calibration bits (bit 6 of 30.0xB110
// and 30.0xB510) read 0 (calibrated).
//
// Fault points: "kit.88X2222.<call>" (the call's name as in Phy88X2222Kit) returns the injected
// status.

#include "hardware/Phy88X2222Kit.h"
#include "hardware_simulation/Faults.h"
#include "hardware_simulation/Mdio45Registers.h"
#include "hardware_simulation/SfpModule.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Simulation {

class Phy88X2222 : public Hardware::Phy88X2222Kit
{
public:
    static constexpr uint16_t IdentifierHigh = 0x0141;
    static constexpr uint16_t IdentifierLow = 0x0F90;
    static constexpr uint16_t BaseAddresses[2] = {4, 12};
    static constexpr int CageCount = 4;

    explicit Phy88X2222(Faults &faults);

    int loadDriver(Hardware::Phy88X2222Device &device, uint16_t baseAddress, uint16_t loadMode,
                   const Hardware::Phy88X2222Mdio &mdio) override;
    int setPortMode10g(Hardware::Phy88X2222Device &device, uint16_t port) override;
    int setXfiPower(Hardware::Phy88X2222Device &device, uint16_t port, bool powerDown) override;
    int setTransmitTaps(Hardware::Phy88X2222Device &device, uint16_t port, Hardware::Phy88X2222Side side,
                        const Hardware::Phy88X2222Taps &taps) override;
    int configureLed(Hardware::Phy88X2222Device &device, uint16_t port, const Hardware::Phy88X2222Led &led) override;
    int twsiStatus(Hardware::Phy88X2222Device &device, uint16_t port, std::array<uint8_t, 2> &status) override;
    int twsiRead(Hardware::Phy88X2222Device &device, uint16_t port, const Hardware::Phy88X2222TwsiRequest &request,
                 uint8_t &data, uint8_t &status) override;
    int twsiWrite(Hardware::Phy88X2222Device &device, uint16_t port, const Hardware::Phy88X2222TwsiRequest &request,
                  uint8_t value, uint8_t &status) override;
    int linkStatus(Hardware::Phy88X2222Device &device, uint16_t port, std::array<uint16_t, 4> &flags) override;
    int softwareReset(Hardware::Phy88X2222Device &device, uint16_t port) override;
    int configureLanes(Hardware::Phy88X2222Device &device, const Hardware::Phy88X2222Lanes &first,
                       const Hardware::Phy88X2222Lanes &second) override;

    // The MDIO master's view, by MDIO port address: false where no PHY answers (reads 0xFFFF).
    bool mdioRead(uint16_t port, uint16_t device, uint16_t reg, uint16_t &value) const;
    bool mdioWrite(uint16_t port, uint16_t device, uint16_t reg, uint16_t value);
    Mdio45Registers &registers() { return m_registers; }

    // A cage's module (null: an empty cage) and its link.
    void setModule(int cage, std::shared_ptr<SfpModule> module);
    std::shared_ptr<SfpModule> module(int cage) const;
    void setLink(int cage, bool up);

    // What the card code did, per cage.
    bool xfiPoweredDown(int cage) const;
    bool portMode10g(int cage) const;
    Hardware::Phy88X2222Taps taps(int cage, Hardware::Phy88X2222Side side) const;
    std::vector<Hardware::Phy88X2222Led> leds(int cage) const;
    int softwareResets(int device, uint16_t port) const;

private:
    struct Cage
    {
        std::shared_ptr<SfpModule> module;
        bool link = false;
        bool xfiDown = false;
        bool mode10g = false;
        std::map<Hardware::Phy88X2222Side, Hardware::Phy88X2222Taps> taps;
        std::vector<Hardware::Phy88X2222Led> leds;
    };

    static int deviceIndex(uint16_t baseAddress);
    // 0 with the cage of a device's port, or the status of a failing call.
    int cageOf(const char *call, const Hardware::Phy88X2222Device &device, uint16_t port, int &cage) const;

    Faults &m_faults;
    Mdio45Registers m_registers;
    mutable std::mutex m_lock;
    std::array<Cage, CageCount> m_cages;
    std::map<std::pair<int, uint16_t>, int> m_resets;
};

} // namespace Simulation
