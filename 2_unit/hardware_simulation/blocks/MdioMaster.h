#pragma once
// An MDIO master of the FPGA's Ethernet blocks (BAR 2: the 88X3220 PHYs' at 0x900000, the 88X2222
// PHYs' at 0x900100, the 88E6390X switch's at 0x900800), with the registers of the devices on its
// bus.
//
// 0x0 command and status: a write with bit 0 (go) starts a transaction: bit 1 read (1) or write
// (0), bit 2 clause 45 (1) or clause 22 (0), bits 10-6 the device type (clause 45) or PHY address
// (clause 22), bits 15-11 the port address (clause 45), bits 31-16 the register (clause 22: bits
// 20-16). Bit 0 reads 1 while the transaction runs. 0x4 data: the value a write transaction takes;
// a read transaction leaves the register's value there when it ends. A command written while a
// transaction runs is lost.
//
// Settings of the simulation: a transaction runs for one status read (a test can change the
// count); clause-45 registers behave as Mdio45Registers, clause-22 registers keep what is written.
// A unit connects the master to the devices on its bus (its PHYs or its switch), which then
// answer every transaction in place of those registers.

#include "hardware_simulation/Mdio45Registers.h"
#include "hardware_simulation/RegisterBlock.h"

#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace Simulation {

// The devices on a master's bus; a missing function leaves that clause to the master's own
// registers. Called under the master's lock, so a device never calls back into its master.
struct MdioBus
{
    std::function<uint16_t(uint16_t port, uint16_t device, uint16_t reg)> read45;
    std::function<void(uint16_t port, uint16_t device, uint16_t reg, uint16_t value)> write45;
    std::function<uint16_t(uint8_t address, uint8_t reg)> read22;
    std::function<void(uint8_t address, uint8_t reg, uint16_t value)> write22;
};

class MdioMaster : public RegisterBlock
{
public:
    static constexpr unsigned Bar = 2;
    static constexpr uint64_t CopperOffset = 0x900000;
    static constexpr uint64_t FiberOffset = 0x900100;
    static constexpr uint64_t SwitchOffset = 0x900800;
    static constexpr uint64_t Bytes = 0x100;

    Mdio45Registers &clause45() { return m_clause45; }
    uint16_t clause22(uint8_t phy, uint8_t reg) const;
    void setClause22(uint8_t phy, uint8_t reg, uint16_t value);
    void setBusyReads(int reads);
    void connect(MdioBus bus);
    int lostCommands() const;

    uint32_t read(uint64_t offset) override;
    void write(uint64_t offset, uint32_t value) override;

private:
    void finish(); // the caller holds m_lock

    mutable std::mutex m_lock;
    Mdio45Registers m_clause45;
    std::map<std::pair<uint8_t, uint8_t>, uint16_t> m_clause22;
    MdioBus m_bus;
    uint32_t m_command = 0;
    uint32_t m_data = 0;
    int m_busyReads = 1;
    int m_readsLeft = 0; // of the running transaction; 0 when idle
    int m_lost = 0;
};

} // namespace Simulation
