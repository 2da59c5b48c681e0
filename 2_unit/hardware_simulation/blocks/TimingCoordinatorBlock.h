#pragma once
// The FPGA's timing coordinator (BAR 0 at 0x4C000, 0x100 bytes), which times the output frames
// against one of four sources (0 the internal generator, 1 HDMI, 2 SDI, 3 the reference input).
// Its registers keep what is written, in the BAR's store, so that a test sets a source's status
// (register 4s) and measured period (4s + 3) there as the hardware would report them; register
// 34, the rate the output runs at (16.16, the multiplier included), is the block's own:
// - the rate register (4s + 1) of the selected source s (register 32), when s is the internal
//   generator, or s has a measured period and the host has programmed its rate (not 0);
// - else the internal generator's rate register (1): with its reference absent the coordinator
//   runs the output free at the rate the host programmed.
// The lock state in 4s is not consulted: the host's expected period, written to 4s, shares the
// store with it.
// Writes to register 34 change nothing.
//
// Threads: any thread may call.

#include "hardware_simulation/RegisterBlock.h"
#include "hardware_simulation/RegisterStore.h"

#include <cstdint>

namespace Simulation {

class TimingCoordinatorBlock : public RegisterBlock
{
public:
    static constexpr unsigned Bar = 0;
    static constexpr uint64_t Offset = 0x4C000;
    static constexpr uint64_t Bytes = 0x100;
    static constexpr unsigned Sources = 4;
    static constexpr uint64_t SelectedSource = 4 * 32;
    static constexpr uint64_t OutputRate = 4 * 34;

    // bar0 is the store of BAR 0, where the coordinator's registers live.
    explicit TimingCoordinatorBlock(RegisterStore &bar0) : m_bar0(bar0) { }

    uint32_t read(uint64_t offset) override;
    void write(uint64_t offset, uint32_t value) override;

private:
    uint32_t outputRate() const;

    RegisterStore &m_bar0;
};

} // namespace Simulation
