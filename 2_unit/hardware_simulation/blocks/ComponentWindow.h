#pragma once
// The component window of the FPGA's second I/O card variant (BAR 2 at 0x1400000, 0x13F0000
// bytes): component n at n << 17. Bit 15 of the register at a component's base is its reset: a
// write with the bit starts a reset, and the bit reads 1 while the reset runs; the other bits keep
// what is written. Every other register keeps what is written.
//
// Settings of the simulation: a reset runs for two reads of the register (a test can change the
// count); a test makes a reset never end by sticking the bit (Board::stickBits).

#include "hardware_simulation/RegisterBlock.h"

#include <map>
#include <mutex>

namespace Simulation {

class ComponentWindow : public StoredRegisterBlock
{
public:
    static constexpr unsigned Bar = 2;
    static constexpr uint64_t Offset = 0x1400000;
    static constexpr uint64_t Bytes = 0x13F0000;
    static constexpr unsigned ComponentShift = 17;
    static constexpr uint32_t ResetBit = 1u << 15;

    void setResetReads(int reads);
    // Resets started on component n.
    int resets(unsigned component) const;

    uint32_t read(uint64_t offset) override;
    void write(uint64_t offset, uint32_t value) override;

private:
    static bool isBase(uint64_t offset) { return (offset & ((1u << ComponentShift) - 1)) == 0; }

    mutable std::mutex m_lock;
    int m_resetReads = 2;
    std::map<uint64_t, int> m_readsLeft; // by base offset, resets running
    std::map<unsigned, int> m_resets;
};

} // namespace Simulation
