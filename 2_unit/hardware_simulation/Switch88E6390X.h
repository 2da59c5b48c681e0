#pragma once
// The simulated 88E6390X switch of the Brisal card: its SMI registers as the FPGA's switch MDIO
// master reaches them (ports 0-10 at SMI addresses 0-10, global 1 at 0x1B, global 2 at 0x1C), and
// the kit's calls.
//
// SMI registers: what is written reads back, except for these meanings: port register 3 is the
// switch identifier 0x0A11 (product 0xA1, revision 1); port register 0 shows the link (bit 11) and
// speed (bits 9-8); bits 1-0 of port register 4 are the port state; global 1 register 0 shows the
// initialisation and PPU done (bits 11 and 15); the busy bits of global 1 register 4 (software
// reset), global 2 register 0x18 (indirect PHY access) and port 4 register 0x1A (hidden
// registers) clear as soon as they are written, the command having run. Global 2 registers
// 0x18/0x19 reach the copper PHYs 1-8 (clause 22, paged by register 22) and, by clause 45, the
// XAUI side of port 10 (device 4), whose 4.0x1000 reset clears itself and whose status 4.0x1001
// (link bit 2, fault bit 7) and lane alignment 4.0x1018 bit 12 follow the XAUI link. While the
// reset line holds the switch in reset, reads give 0xFFFF and writes are lost.
//
// Settings of the simulation: the copper ports' links are down until a test sets them; the XAUI
// link of port 10 is up at speed 3; copper PHYs start powered down; every counter reads 0.
//
// Fault points: "kit.88E6390X.<call>" (the call's name as in Switch88E6390XKit) returns the
// injected status.

#include "hardware/Switch88E6390XKit.h"
#include "hardware_simulation/Faults.h"

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

namespace Simulation {

class Switch88E6390X : public Hardware::Switch88E6390XKit
{
public:
    static constexpr uint8_t Global1 = 0x1B;
    static constexpr uint8_t Global2 = 0x1C;
    static constexpr uint16_t ProductId = 0xA1;
    static constexpr uint8_t XauiPort = 10;

    explicit Switch88E6390X(Faults &faults);

    int loadDriver(const Hardware::Switch88E6390XLoad &load) override;
    const Hardware::Switch88E6390XDevice *findDevice(uint8_t deviceNumber) override;
    int addVtuEntry(const Hardware::Switch88E6390XDevice &device,
                    const Hardware::Switch88E6390XVtuEntry &entry) override;
    int addTcamEntry(const Hardware::Switch88E6390XDevice &device, uint32_t entryNumber,
                     const Hardware::Switch88E6390XTcamEntry &entry, uint8_t basePort) override;
    int addEgressTcamEntry(const Hardware::Switch88E6390XDevice &device, uint8_t port, uint32_t entryNumber,
                           const Hardware::Switch88E6390XEgressEntry &entry) override;
    int deleteTcamEntry(const Hardware::Switch88E6390XDevice &device, uint32_t entryNumber) override;
    int setPortPowerDown(const Hardware::Switch88E6390XDevice &device, uint8_t port, bool powerDown) override;
    int setAutonegAllowance(const Hardware::Switch88E6390XDevice &device, uint8_t port, uint16_t allowance) override;
    int setEee(const Hardware::Switch88E6390XDevice &device, uint8_t port, bool enabled) override;
    int setPortSettings(const Hardware::Switch88E6390XDevice &device, uint8_t port, uint8_t first, uint8_t second,
                        uint8_t third) override;
    int setPortState(const Hardware::Switch88E6390XDevice &device, uint8_t port, uint8_t state) override;
    int portLinkState(const Hardware::Switch88E6390XDevice &device, uint8_t port, bool &linked) override;
    int portSpeed(const Hardware::Switch88E6390XDevice &device, uint8_t port, uint16_t &speed) override;
    int portCounter(const Hardware::Switch88E6390XDevice &device, uint8_t port, uint32_t counterId,
                    uint32_t &value) override;
    const char *statusText(int status) const override;

    // The SMI view (clause 22: SMI address, register).
    uint16_t smiRead(uint8_t address, uint8_t reg);
    void smiWrite(uint8_t address, uint8_t reg, uint16_t value);
    void stickSmiBits(uint8_t address, uint8_t reg, uint16_t mask, uint16_t value);
    void unstickSmiBits(uint8_t address, uint8_t reg);

    // The reset line of the I/O card's reset expander.
    void setInReset(bool inReset);
    bool isInReset() const;

    // What a test sets.
    void setPortLink(uint8_t port, bool linked, uint16_t speed = 2);
    void setXauiLink(bool up);
    void setPortCounter(uint8_t port, uint32_t counterId, uint32_t value);

    // What the card code did.
    struct Port
    {
        bool powerDown = true;
        uint16_t autonegAllowance = 0;
        bool eee = true;
        std::array<uint8_t, 3> settings{};
        uint8_t state = Hardware::SwitchPortState::Disabled;
        bool linked = false;
        uint16_t speed = 0;
    };
    Port port(uint8_t port) const;
    std::optional<Hardware::Switch88E6390XVtuEntry> vtuEntry(uint16_t vid) const;
    std::map<uint32_t, Hardware::Switch88E6390XTcamEntry> tcamEntries() const;
    std::map<std::pair<uint8_t, uint32_t>, Hardware::Switch88E6390XEgressEntry> egressEntries() const;
    // The six bytes written through global 2 register 0x0D at pointers [first, first + 6).
    std::array<uint8_t, 6> macBytes(uint8_t firstPointer) const;
    uint16_t phyRegister(uint8_t phy, uint8_t page, uint8_t reg) const;
    uint16_t xauiRegister(uint16_t reg) const;

private:
    // 0, or the status of a failing call: an injected fault, a device not loaded, a bad port.
    int check(const char *call, const Hardware::Switch88E6390XDevice &device, int port = 0) const;
    uint16_t readLocked(uint8_t address, uint8_t reg) const;
    void runIndirectCommand(uint16_t command);
    uint16_t xauiReadLocked(uint16_t reg) const;

    Faults &m_faults;
    mutable std::mutex m_lock;
    bool m_inReset = false;
    bool m_xauiLink = true;
    std::map<std::pair<uint8_t, uint8_t>, uint16_t> m_smi;
    std::map<std::pair<uint8_t, uint8_t>, std::pair<uint16_t, uint16_t>> m_stuck;
    std::map<std::tuple<uint8_t, uint8_t, uint8_t>, uint16_t> m_phys; // phy, page, register
    std::array<uint8_t, 9> m_phyPage{};
    std::map<std::tuple<uint8_t, uint8_t, uint16_t>, uint16_t> m_clause45; // port, device, register
    uint16_t m_clause45Address = 0;
    std::array<uint8_t, 64> m_macBytes{};
    std::map<uint8_t, Hardware::Switch88E6390XDevice> m_devices;
    std::array<Port, Hardware::Switch88E6390XPortCount> m_ports;
    std::map<uint16_t, Hardware::Switch88E6390XVtuEntry> m_vtu;
    std::map<uint32_t, Hardware::Switch88E6390XTcamEntry> m_tcam;
    std::map<std::pair<uint8_t, uint32_t>, Hardware::Switch88E6390XEgressEntry> m_egress;
    std::map<std::pair<uint8_t, uint32_t>, uint32_t> m_counters;
};

} // namespace Simulation
