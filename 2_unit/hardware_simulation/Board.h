#pragma once
// The simulated FPGA board behind the driver: the register space of its BARs, the FPGA's DMA
// address space, what feeds its push engines, and the log of what the host did.
//
// Registers: each BAR has a plain store (an offset reads what was last written, 0 before), and
// each FPGA block attaches its behaviour to its address range (RegisterBlock); one file per block
// under blocks/, attached by attachStandardBlocks(). A test can stick bits of any register (the
// value read always shows them), so that every wait on a bit can be seen to time out.
//
// Threads: any thread may call. Block lookups happen under the board's lock; the block itself is
// called without it.

#include "hardware_simulation/BoardLog.h"
#include "hardware_simulation/BoardProfile.h"
#include "hardware_simulation/DmaSpace.h"
#include "hardware_simulation/PushTransfer.h"
#include "hardware_simulation/RegisterBlock.h"
#include "hardware_simulation/RegisterStore.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Simulation {

class Board
{
public:
    explicit Board(const BoardProfile &profile);
    Board(const Board &) = delete;
    Board &operator=(const Board &) = delete;

    const BoardProfile &profile() const { return m_profile; }

    // The host's 32-bit accesses (through a register window of the device node): logged, routed
    // to the block of the range or to the BAR's store, with stuck bits applied to reads.
    uint32_t read(unsigned bar, uint64_t offset);
    void write(unsigned bar, uint64_t offset, uint32_t value);

    // The plain store of a BAR (registers outside every block).
    RegisterStore &registers(unsigned bar);

    // Attaches a block to [offset, offset + bytes) of a BAR; false when the range leaves the BAR
    // or overlaps another block.
    bool attach(unsigned bar, uint64_t offset, uint64_t bytes, std::shared_ptr<RegisterBlock> block);
    // The ranges [offset, offset + bytes) of the blocks attached to a BAR, in address order.
    std::vector<std::pair<uint64_t, uint64_t>> blockRanges(unsigned bar) const;
    // The block whose range holds the offset, or null.
    std::shared_ptr<RegisterBlock> blockAt(unsigned bar, uint64_t offset) const;
    template<typename T> std::shared_ptr<T> blockAt(unsigned bar, uint64_t offset) const
    {
        return std::dynamic_pointer_cast<T>(blockAt(bar, offset));
    }

    // Reads of the register show value in the bits of mask, whatever the block or store holds.
    void stickBits(unsigned bar, uint64_t offset, uint32_t mask, uint32_t value);
    void unstickBits(unsigned bar, uint64_t offset);

    DmaSpace &dma() { return m_dma; }

    void setPushSource(unsigned slot, std::shared_ptr<PushSource> source);
    std::shared_ptr<PushSource> pushSource(unsigned slot) const;

    BoardLog &log() { return m_log; }

private:
    struct Range
    {
        uint64_t bytes = 0;
        std::shared_ptr<RegisterBlock> block;
    };
    struct Stuck
    {
        uint32_t mask = 0;
        uint32_t value = 0;
    };

    // The block of the offset and the block's base; the caller holds m_lock.
    std::shared_ptr<RegisterBlock> findBlock(unsigned bar, uint64_t offset, uint64_t &base) const;

    const BoardProfile m_profile;
    std::array<RegisterStore, NERIN_BAR_COUNT> m_registers;
    DmaSpace m_dma;
    BoardLog m_log;

    mutable std::mutex m_lock; // the ranges, stuck bits and push sources
    std::array<std::map<uint64_t, Range>, NERIN_BAR_COUNT> m_ranges; // by base offset
    std::map<std::pair<unsigned, uint64_t>, Stuck> m_stuck;
    std::array<std::shared_ptr<PushSource>, NERIN_PUSH_SLOT_COUNT> m_pushSources;
};

} // namespace Simulation
