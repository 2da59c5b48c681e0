#pragma once
// A bound board whose diagnostics blocks answer from the simulated unit's models
// (hardware_simulation/blocks): every register access of the driver inside a block's range goes
// to the block, and the board's log records it, reads included.

#include "DriverFixture.h"
#include "hardware_simulation/Board.h"

#include <memory>
#include <string>
#include <vector>

// The text of a one-shot read, up to its terminating zero.
inline std::string diagText(const std::string &read)
{
    return read.substr(0, read.find('\0'));
}

class DiagnosticsTest : public DriverTest
{
protected:
    void TearDown() override;

    // Plugs a board of the device id with the simulated blocks behind its BARs: the probe's result.
    int plugSimulated(uint16_t device, const fake::PciBoard &base = fake::PciBoard());
    Simulation::Board &board() { return *simulated; }
    template<typename T> std::shared_ptr<T> block(unsigned bar, uint64_t offset)
    {
        return simulated->blockAt<T>(bar, offset);
    }

    // Register accesses of the board's log since the last clear, as "r 2 0x300008" and
    // "w 2 0x30007c 0x1".
    std::vector<std::string> accesses() const;
    // The offsets that reads of one BAR reached, in order.
    std::vector<uint64_t> readOffsets(unsigned bar) const;

    std::unique_ptr<Simulation::Board> simulated;
};
