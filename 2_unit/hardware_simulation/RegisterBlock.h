#pragma once
// The behaviour of one FPGA block behind its address range of a BAR: every host access inside the
// range goes to its block instead of the BAR's plain store. A block answers from the meaning of
// its registers (a status bit that follows a command, a read-only identity, a self-clearing
// reset), so that a wrong write shows up as a wrong answer. Offsets are bytes from the block's base.
//
// Threads: host accesses come from any thread of the program under test, without a lock of the
// board; a block guards its own state.

#include "hardware_simulation/RegisterStore.h"

#include <cstdint>

namespace Simulation {

class RegisterBlock
{
public:
    virtual ~RegisterBlock() = default;

    virtual uint32_t read(uint64_t offset) = 0;
    virtual void write(uint64_t offset, uint32_t value) = 0;
};

// A block whose registers keep what is written, for blocks that model only a few of theirs: they
// override read or write for those and leave the rest to the store.
class StoredRegisterBlock : public RegisterBlock
{
public:
    uint32_t read(uint64_t offset) override { return m_registers.get(offset); }
    void write(uint64_t offset, uint32_t value) override { m_registers.set(offset, value); }

    RegisterStore &registers() { return m_registers; }

private:
    RegisterStore m_registers;
};

} // namespace Simulation
